#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/module_scanner.h"
#include "tests/support/fixtures.h"

// The table each format's test file fills (tests/formats/*_format_test.cpp): a file and the
// modules the whole-file search must find in it. The test that runs them is format_scan_test.cpp.
namespace zendrow::test {

struct ExpectedModule {
    ModuleKind kind;
    std::uint64_t offset;
    std::uint64_t length;
    std::uint64_t missing = 0;
    std::string title{};
    bool missingAtLeast = false; ///< the cut hides headers: 0 < found missing <= missing
};

struct FormatScanCase {
    std::string description;
    Bytes file;
    std::vector<ExpectedModule> modules;
};

inline void PrintTo(const FormatScanCase& c, std::ostream* os) {
    *os << c.description;
}

class FormatScanTest : public testing::TestWithParam<FormatScanCase> {};

inline std::string formatCaseName(const testing::TestParamInfo<FormatScanCase>& info) {
    return std::to_string(info.index) + "_" + caseName(info.param.description);
}

} // namespace zendrow::test

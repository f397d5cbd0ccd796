#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/module_scanner.h"
#include "tests/support/fixtures.h"

// The shape of the formats' tables: a file, and the modules the whole-file search must find in it.
namespace zendrow::test {

struct ExpectedModule {
    ModuleKind kind{};
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::uint64_t missing = 0;
    std::string title{};
    bool missingAtLeast = false; ///< the cut hides structures: 0 < found missing <= missing
};

struct FormatCase {
    std::string description;
    Bytes file;
    std::vector<ExpectedModule> modules;
};

inline void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.description;
}

/// The search over file in memory; fails the test when it fails or reads past the file's end.
std::vector<FoundModule> scanAll(const Bytes& file);

/// Checks that found holds exactly the modules expected, in order.
void expectModules(const std::vector<FoundModule>& found, const std::vector<ExpectedModule>& expected);

/// A GoogleTest name for a table's row.
std::string formatCaseName(std::size_t index, const FormatCase& c);

} // namespace zendrow::test

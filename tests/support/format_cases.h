#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/module_scanner.h"
#include "tests/support/fixtures.h"

// The table every format's test runs through the whole-file search: a file and the modules it must
// give, with makers for the rows that each format has (whole, cut, gone, among others).
namespace zendrow::test {

struct ExpectedModule {
    ModuleKind kind{};
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    std::uint64_t missing = 0;
    std::string title{};
    bool missingAtLeast = false; ///< the cut hides headers: 0 < found missing <= missing
};

struct FormatCase {
    std::string description;
    Bytes file;
    std::vector<ExpectedModule> modules;
};

inline void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.description;
}

/// The module alone, and again at an odd offset with junk around it.
void addWhole(std::vector<FormatCase>& cases, const std::string& description, ModuleKind kind, const Bytes& module,
              const std::string& title);

/// The module's first keep bytes after junk: a module with the rest missing.
void addCut(std::vector<FormatCase>& cases, const std::string& description, ModuleKind kind, const Bytes& module,
            std::size_t keep, const std::string& title, bool missingAtLeast = false);

/// The module's first keep bytes after junk: a header is cut, so no module.
void addGone(std::vector<FormatCase>& cases, const std::string& description, const Bytes& module, std::size_t keep);

/// A field of a module set to a value its format does not allow: width bytes (1, 2 or 4, little-endian)
/// at at.
struct Spoilt {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    int width = 1;
};

/// module with each field spoilt in turn, after junk: "turned down: <what>", no module.
void addSpoilt(std::vector<FormatCase>& cases, const Bytes& module, std::span<const Spoilt> fields);

/// first and second, modules of kind, among a plain module of every other format, each 501 bytes of
/// junk from the next: the case of a format's modules beside those of other formats.
FormatCase besideOtherFormats(ModuleKind kind, const Bytes& first, const std::string& firstTitle, const Bytes& second,
                              const std::string& secondTitle);

/// What a search over a file gave.
struct ScanResult {
    bool ok = false;
    std::string error;
    std::vector<FoundModule> modules;
    std::uint64_t steps = 0; ///< ModuleScanner::steps()
};

/// The search over the first size bytes of file.
ScanResult scanFile(InputFile& file, std::uint64_t size);

/// The search over file in memory; fails the test when it fails, reads past the file's end or reads
/// more than 2 MiB at once.
std::vector<FoundModule> scanAll(const Bytes& file);

/// Checks that found holds exactly the modules expected, in order.
void expectModules(const std::vector<FoundModule>& found, const std::vector<ExpectedModule>& expected);

/// Scans the case's file whole and checks that exactly the expected modules are found.
void expectScan(const FormatCase& c);

/// A GoogleTest name for a table's row.
std::string formatCaseName(const testing::TestParamInfo<FormatCase>& info);

/// Each format's table is an instance of this test (tests/formats/format_scan_test.cpp runs it):
/// INSTANTIATE_TEST_SUITE_P(Far, FormatTableTest, testing::ValuesIn(farCases()), formatCaseName).
class FormatTableTest : public testing::TestWithParam<FormatCase> {};

} // namespace zendrow::test

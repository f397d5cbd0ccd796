// FM Tracker modules in the whole-file search: rows skipped or stored one by one, cuts, and
// patches or delays that are not FM Tracker's.
#include <gtest/gtest.h>

#include "tests/support/fmt_builder.h"
#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> fmtCases() {
    const ModuleKind fmt = ModuleKind::FMT;
    // The header (218 bytes), 2 orders and their delays, 2 pattern numbers: the patterns at 224.
    const Bytes full = test::buildFmt(
        {.title = "Full FMT", .rows = 16, .orders = {0, 1}, .delays = {6, 3}, .patternNumbers = {0, 1}});
    const std::size_t delaysAt = 220;
    const std::size_t patternsAt = 224;
    const Bytes rows = test::buildFmt({.title = "Rows", .rows = 8, .skipRows = false});

    std::vector<FormatCase> cases;
    test::addWhole(cases, "rows skipped", fmt, full, "Full FMT");
    test::addWhole(cases, "rows stored one by one", fmt, rows, "Rows");
    test::addWhole(cases, "patterns of one row",
                   fmt, test::buildFmt({.title = "One", .rows = 1, .patternNumbers = {3, 0, 1}}), "One");
    test::addWhole(cases, "256 orders", fmt,
                   test::buildFmt({.title = "Long", .orders = std::vector<std::uint8_t>(256, 0)}), "Long");
    cases.push_back({"the title fills its field",
                     test::buildFmt({.title = std::string(32, 'T') + "XY"}),
                     {{fmt, 0, test::buildFmt({}).size(), 0, std::string(32, 'T')}}});
    // Where a cut pattern would have ended cannot be known: one byte at least is missing.
    test::addCut(cases, "cut in its patterns", fmt, full, patternsAt + 5, "Full FMT", true);
    test::addCut(cases, "cut before its patterns", fmt, full, patternsAt, "Full FMT", true);
    test::addGone(cases, "cut in its delays", full, delaysAt + 1);
    test::addGone(cases, "cut in its header", full, 100);
    cases.push_back({"the tag in junk", Bytes("FMTracker\x01\x01") + test::junk(400, 5), {}});

    const test::Spoilt spoilt[] = {
        {"a wave select above 3", 63 + 8 + 8, 4},
        {"a carrier's wave select above 3", 63 + 19 * 7 + 8 + 9, 0x80},
        {"a feedback byte above 15", 63 + 19 * 3 + 8 + 10, 0x10},
        {"a delay of 0", delaysAt, 0},
        {"a delay of 9", delaysAt + 1, 9},
    };
    test::addSpoilt(cases, full, spoilt);

    cases.push_back(test::besideOtherFormats(fmt, full, "Full FMT", rows, "Rows"));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fmt, FormatTableTest, testing::ValuesIn(fmtCases()), test::formatCaseName);

} // namespace
} // namespace zendrow

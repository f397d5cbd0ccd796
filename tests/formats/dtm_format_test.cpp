// Digital Tracker modules in the whole-file search: chunks in any order, long titles, cuts, and
// headers or chunks that are not sane.
#include <gtest/gtest.h>

#include "tests/support/dtm_builder.h"
#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> dtmCases() {
    const ModuleKind dtm = ModuleKind::DTM;
    // The header and its 8-byte title (30 bytes), "S.Q." (18), "PATT" (16), "INST" (160), two
    // "DAPT" (1040 each), then three "DAIT" (510, 10, 110).
    const Bytes full = test::buildDtm({.title = "Full DTM", .orders = {0, 1}, .patterns = 2, .sampleBytes = {500, 0, 100}});
    const std::size_t sequenceAt = 30;
    const std::size_t pattAt = 48;
    const std::size_t instAt = 64;
    const std::size_t patternsAt = 224;
    const Bytes reordered = test::buildDtm(
        {.title = "Reordered", .patternFormat = "2.06", .chunkOrder = {"TEXT", "DAIT", "INST", "DAPT", "PATT", "S.Q."}});

    std::vector<FormatCase> cases;
    test::addWhole(cases, "chunks as the tracker stores them", dtm, full, "Full DTM");
    test::addWhole(cases, "chunks in another order", dtm, reordered, "Reordered");
    test::addWhole(cases, "no samples", dtm,
                   test::buildDtm({.title = "Bare", .sampleBytes = {}, .chunkOrder = {"S.Q.", "PATT", "DAPT"}}), "Bare");
    test::addWhole(cases, "a long title", dtm, test::buildDtm({.title = std::string(200, 'L')}), std::string(200, 'L'));
    test::addCut(cases, "cut in its last sample's data", dtm, full, full.size() - 50, "Full DTM");
    // A cut in an earlier chunk hides the chunks after it: some of the rest is missing.
    test::addCut(cases, "cut in its patterns", dtm, full, patternsAt + 1000, "Full DTM", true);
    test::addGone(cases, "cut before its pattern settings", full, pattAt - 8);
    test::addGone(cases, "cut in its header", full, 20);
    cases.push_back({"the tag in junk", "D.T." + test::junk(300, 5), {}});
    cases.push_back({"the module ends at another chunk's id",
                     full + "FORM" + test::junk(100, 6),
                     {{dtm, 0, full.size(), 0, "Full DTM"}}});

    const test::Spoilt spoilt[] = {
        {"a header shorter than 14 bytes", 7, 13},
        {"a header longer than 256 bytes", 6, 0x02},
        {"a type other than a module", 9, 1},
        {"an unknown first chunk", sequenceAt, 'X'},
        {"an order list shorter than 8 bytes", sequenceAt + 7, 7},
        {"no pattern settings", pattAt, 'X'},
        {"no channels", pattAt + 9, 0},
        {"33 channels", pattAt + 9, 33},
        {"an unknown pattern format", pattAt + 12, '3'},
        {"more sample headers than the chunk holds", instAt + 9, 4},
    };
    test::addSpoilt(cases, full, spoilt);

    cases.push_back(test::besideOtherFormats(dtm, full, "Full DTM", reordered, "Reordered"));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Dtm, FormatTableTest, testing::ValuesIn(dtmCases()), test::formatCaseName);

} // namespace
} // namespace zendrow

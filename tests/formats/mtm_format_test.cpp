// MultiTracker modules in the whole-file search: found whole or cut, turned down when their header
// or pattern table is not sane, and found beside modules of other formats.
#include <gtest/gtest.h>

#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"
#include "tests/support/mtm_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

Bytes fullMtm(const std::string& title) {
    return test::buildMtm(
        {.title = title,
         .channels = 8,
         .patterns = 3,
         .spareTracks = 2,
         .samples = {{.length = 1000, .fill = "mtm"}, {.length = 0}, {.length = 600, .sixteenBit = true}},
         .comment = Bytes(80, 'c')});
}

std::vector<FormatCase> mtmCases() {
    const ModuleKind mtm = ModuleKind::MTM;
    const Bytes full = fullMtm("Full MTM");
    const Bytes bare = test::buildMtm({.title = "Bare", .channels = 1});
    const Bytes commentLast = test::buildMtm({.title = "Words last", .comment = Bytes(120, 'w')});
    // The header, 3 sample headers, the orders and 5 tracks: the pattern table starts here.
    const std::size_t tableAt = 66 + 3 * 37 + 128 + 5 * 192;

    std::vector<FormatCase> cases = {
        {"whole, alone", full, {{mtm, 0, full.size(), 0, "Full MTM"}}},
        {"whole, at an odd offset in junk",
         test::junk(1001, 1) + full + test::junk(333, 2),
         {{mtm, 1001, full.size(), 0, "Full MTM"}}},
        {"one channel, no samples, no comment", bare, {{mtm, 0, bare.size(), 0, "Bare"}}},
        {"the title fills its field",
         test::buildMtm({.title = "Twenty characters!!!XY"}),
         {{mtm, 0, test::buildMtm({}).size(), 0, "Twenty characters!!!"}}},
        {"cut in its last sample's data",
         test::junk(21, 3) + full.substr(0, full.size() - 100),
         {{mtm, 21, full.size() - 100, 100, "Full MTM"}}},
        {"cut in its comment",
         commentLast.substr(0, commentLast.size() - 50),
         {{mtm, 0, commentLast.size() - 50, 50, "Words last"}}},
        {"cut in its pattern table", test::junk(21, 4) + full.substr(0, tableAt + 100), {}},
        {"cut in its sample headers", full.substr(0, 66 + 40), {}},
        {"cut in its header", full.substr(0, 65), {}},
        {"the signature in junk", test::junk(50, 5) + "MTM" + test::junk(500, 6), {}},
    };

    // Each field that makes the header insane, and a pattern table that names a track not saved.
    const test::Spoilt spoilt[] = {
        {"a version of 0x20", 3, 0x20},
        {"no channels", 33, 0},
        {"33 channels", 33, 33},
        {"65 rows a track", 32, 65},
        {"a last order of 128", 27, 128},
        {"a sample volume of 65", 66 + 37 + 35, 65},
        {"a track beyond those saved", tableAt + 2, 6, 2},
    };
    test::addSpoilt(cases, full, spoilt);

    // Beside the other formats, with junk between and back to back.
    cases.push_back(test::besideOtherFormats(mtm, full, "Full MTM", bare, "Bare"));
    const Bytes mod = test::buildMod({.title = "MOD"});
    cases.push_back({"back to back",
                     full + bare + mod,
                     {{mtm, 0, full.size(), 0, "Full MTM"},
                      {mtm, full.size(), bare.size(), 0, "Bare"},
                      {ModuleKind::MOD, full.size() + bare.size(), mod.size(), 0, "MOD"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Mtm, FormatTableTest, testing::ValuesIn(mtmCases()), test::formatCaseName);

} // namespace
} // namespace zendrow

// Soundtracker 2.6 and Ice Tracker modules in the whole-file search: tracks shared by orders, a
// track number equal to the count, cuts, and headers that are not sane.
#include <gtest/gtest.h>

#include "tests/support/format_cases.h"
#include "tests/support/mod_builder.h"
#include "tests/support/module_builder.h"
#include "tests/support/st26_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> st26Cases() {
    const ModuleKind st26 = ModuleKind::ST26;
    // The two orders share tracks 0, 1 and 3 between them.
    const Bytes full = test::buildSt26({.title = "Full ST26",
                                        .orders = {{0, 1, 2, 3}, {3, 3, 0, 1}},
                                        .tracks = 4,
                                        .sampleWords = {500, 0, 150}});
    const Bytes ice = test::buildSt26({.title = "Ice", .tag = "IT10"});
    // Tracks begin at 1468, after the 4-byte tag at 1464, and take 256 bytes each, so the samples'
    // data starts at 1468 + 1024 = 2492.
    const std::size_t tracksAt = 1468;
    const std::size_t samplesAt = tracksAt + 4 * 256;

    std::vector<FormatCase> cases;
    test::addWhole(cases, "Soundtracker 2.6", st26, full, "Full ST26");
    test::addWhole(cases, "Ice Tracker", st26, ice, "Ice");
    // The player takes a track number equal to the count, whose rows lie in the samples' data.
    test::addWhole(cases, "a track number equal to the count", st26,
                   test::buildSt26({.title = "Edge", .orders = {{0, 2, 0, 2}}, .tracks = 2}), "Edge");
    test::addWhole(cases, "no tracks and no samples", st26,
                   test::buildSt26({.title = "Empty", .orders = {{0, 0, 0, 0}}, .tracks = 0, .sampleWords = {}}),
                   "Empty");
    // The title field holds 20 characters; the extra XY is dropped.
    cases.push_back({"the title fills its field",
                     test::buildSt26({.title = std::string(20, 'T') + "XY"}),
                     {{st26, 0, test::buildSt26({}).size(), 0, std::string(20, 'T')}}});
    test::addCut(cases, "cut in its samples' data", st26, full, samplesAt + 700, "Full ST26");
    test::addCut(cases, "cut in its tracks", st26, full, tracksAt + 300, "Full ST26");
    // 1466 falls in the middle of the tag.
    test::addGone(cases, "cut before its tag", full, 1466);
    cases.push_back({"the tag in junk", test::junk(1464, 4) + "IT10" + test::junk(150, 5), {}});

    // 31 sample headers of 30 bytes start at 20, so the order count is at 950 and 128 orders of 4
    // track numbers run from 952 to the tag at 1464. The last entry is in the 128th order, past
    // the song's 2, and 5 is above the count of 4, which itself is allowed.
    const test::Spoilt spoilt[] = {
        {"a finetune of 16", 20 + 24, 16},
        {"a volume of 65", 20 + 30 * 30 + 25, 65},
        {"no orders", 950, 0},
        {"129 orders", 950, 129},
        {"a track number above the count", 952 + 4 * 127 + 3, 5},
    };
    test::addSpoilt(cases, full, spoilt);

    cases.push_back(test::besideOtherFormats(st26, full, "Full ST26", ice, "Ice"));
    const Bytes mod = test::buildMod({.title = "MOD"});
    cases.push_back({"back to back with a MOD",
                     full + mod + ice,
                     {{st26, 0, full.size(), 0, "Full ST26"},
                      {ModuleKind::MOD, full.size(), mod.size(), 0, "MOD"},
                      {st26, full.size() + mod.size(), ice.size(), 0, "Ice"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(St26, FormatTableTest, testing::ValuesIn(st26Cases()), test::formatCaseName);

} // namespace
} // namespace zendrow

// SoundFX 1.x and SoundFX 2.0 / MultiMedia Sound modules in the whole-file search: the sample
// lengths before the tag, patterns shared by orders, cuts, and headers that are not sane.
#include <gtest/gtest.h>

#include "tests/support/format_cases.h"
#include "tests/support/mod_builder.h"
#include "tests/support/module_builder.h"
#include "tests/support/sfx_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> sfxCases() {
    const ModuleKind sfx = ModuleKind::SFX;
    const Bytes full = test::buildSfx({.orders = {0, 3, 1, 3}, .sampleLengths = {700, 0, 151}});
    const Bytes sfx2 = test::buildSfx({.samples = 31, .orders = {1, 0}, .sampleLengths = {10, 20}});
    const std::size_t songAt = 60 + 20 + 15 * 30;
    const std::size_t patternsAt = songAt + 130;
    const std::size_t samplesAt = patternsAt + 4 * 1024;

    std::vector<FormatCase> cases;
    test::addWhole(cases, "SoundFX 1.x", sfx, full, "");
    test::addWhole(cases, "SoundFX 2.0, 4 bytes after its song", sfx, sfx2, "");
    test::addWhole(cases, "the longest samples and the slowest tempo", sfx,
                   test::buildSfx({.orders = {0}, .sampleLengths = std::vector<std::uint32_t>(15, 131072), .timer = 178}),
                   "");
    // Only the song's orders count: the rest of the 128 may name any pattern.
    Bytes unplayed = test::buildSfx({.orders = {0}});
    unplayed[songAt + 2 + 100] = '\x7F';
    test::addWhole(cases, "an order past the song's end", sfx, unplayed, "");
    test::addCut(cases, "cut in its samples' data", sfx, full, samplesAt + 500, "");
    test::addCut(cases, "cut in its patterns", sfx, full, patternsAt + 1500, "");
    test::addGone(cases, "cut in its song", full, songAt + 100);
    test::addGone(cases, "cut in its sample lengths", sfx2, 130);
    cases.push_back({"the tag in junk", test::junk(60, 4) + "SONG" + test::junk(700, 5), {}});
    cases.push_back({"the 2.0 tag after zeros", Bytes(124, '\0') + "SO31" + test::junk(1100, 5), {}});

    // Sample names may hold a few control characters, not 128 of them.
    Bytes garbled = full;
    for (std::size_t c = 0; c < 127; ++c)
        garbled[80 + 30 * (c / 9) + c % 9] = '\x01';
    test::addWhole(cases, "127 control characters in its sample names", sfx, garbled, "");
    garbled[80 + 30 * 14 + 20] = '\x1F';
    cases.push_back({"turned down: 128 control characters in its sample names", garbled, {}});

    // The fields are big-endian: the values are written little-endian, so their bytes are swapped.
    const test::Spoilt spoilt[] = {
        {"a sample of 128 KiB + 1", 8, 0x01000200, 4},
        {"a timer value of 177", 64, 0xB100, 2},
        {"a finetune of 16", 80 + 24, 16},
        {"a volume of 65", 80 + 30 * 14 + 25, 65},
        {"no orders", songAt, 0},
        {"129 orders", songAt, 129},
    };
    test::addSpoilt(cases, full, spoilt);

    cases.push_back(test::besideOtherFormats(sfx, full, "", sfx2, ""));
    const Bytes mod = test::buildMod({.title = "MOD"});
    cases.push_back({"back to back with a MOD",
                     full + mod + sfx2,
                     {{sfx, 0, full.size(), 0, ""},
                      {ModuleKind::MOD, full.size(), mod.size(), 0, "MOD"},
                      {sfx, full.size() + mod.size(), sfx2.size(), 0, ""}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Sfx, FormatTableTest, testing::ValuesIn(sfxCases()), test::formatCaseName);

} // namespace
} // namespace zendrow

// Karl Morton's music in the whole-file search: songs and samples in either order, cuts, and songs
// or samples whose headers are not the engine's.
#include <gtest/gtest.h>

#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"
#include "tests/support/mus_km_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> musKmCases() {
    const ModuleKind mus = ModuleKind::MUS;
    // One song of 4 channels (its chunk: 8 + 1100 bytes of header + 20 of music), then the sample.
    const Bytes plain = test::buildMusKm({});
    const std::size_t songAt = 8;
    const std::size_t tailAt = songAt + 32 + 31 * 34;
    const std::size_t sampleAt = 8 + 1100 + 20;
    const Bytes two = test::buildMusKm({.songs = {{.name = "one"}, {.name = "two", .channels = 1, .rows = 500}},
                                        .samples = {{"kick", 1000}, {"snare", 10}},
                                        .samplesBetweenSongs = true});

    std::vector<FormatCase> cases;
    test::addWhole(cases, "one song, one sample", mus, plain, "");
    test::addWhole(cases, "two songs with the samples between them", mus, two, "");
    test::addWhole(cases, "the samples after both songs", mus,
                   test::buildMusKm({.songs = {{}, {.name = "b"}}, .samples = {{"kick", 5}, {"hat", 0}}}), "");
    test::addCut(cases, "cut in its last sample's data", mus, plain, plain.size() - 50, "");
    // A cut in an earlier chunk hides the chunks after it: some of the rest is missing.
    test::addCut(cases, "cut in a sample between the songs", mus, two, 1128 + 48 + 500, "", true);
    test::addGone(cases, "cut in its song's header", plain, 600);
    test::addGone(cases, "cut in its sample's header", plain, sampleAt + 20);
    cases.push_back({"no sample", test::buildMusKm({.samples = {}}) + test::junk(100, 4), {}});
    cases.push_back({"a song's tag in junk", "SONG" + test::junk(1500, 5), {}});
    cases.push_back({"the module ends at another chunk's id",
                     plain + "SNDS" + test::junk(300, 6),
                     {{mus, 0, plain.size(), 0, ""}}});

    const test::Spoilt spoilt[] = {
        {"a control character in the song's name", songAt, 0x01},
        {"bytes after the song name's end", songAt + 20, 'x'},
        {"a sample reference's finetune of 16", songAt + 32 + 32, 16},
        {"a sample reference's volume of 65", songAt + 32 + 34 * 30 + 33, 65},
        {"a control character in a sample reference's name", songAt + 32 + 34 * 5, 0x1F},
        {"the unused word set", tailAt, 1, 2},
        {"no channels", tailAt + 2, 0, 4},
        {"5 channels", tailAt + 2, 5, 4},
        {"more music than the chunk holds", tailAt + 10, 21, 4},
        {"a song chunk over 256 KiB", 4, 0x40001, 4},
        {"a control character in the sample's name", sampleAt + 8 + 2, 0x0A},
        {"a sample chunk shorter than its header", sampleAt + 4, 47, 4},
    };
    test::addSpoilt(cases, plain, spoilt);

    cases.push_back(test::besideOtherFormats(mus, plain, "", two, ""));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(MusKm, FormatTableTest, testing::ValuesIn(musKmCases()), test::formatCaseName);

} // namespace
} // namespace zendrow

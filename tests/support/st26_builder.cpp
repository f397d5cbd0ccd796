/*
 * Builds Soundtracker 2.6 and Ice Tracker modules from an St26Layout, which differ only in the
 * 4-byte tag at 1464, and registers them as the ST26 row of the tests' table. buildSt26 writes a
 * 1468-byte header of title, sample headers, order count, track count and per-channel track table,
 * then appends the stored tracks and each sample's data in sequence.
 */
#include "tests/support/st26_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildSt26(const St26Layout& layout) {
    Bytes out(1468, '\0');
    putText(out, 0, layout.title, 20);
    putProTrackerSamples(out, layout.sampleWords);
    put8(out, 950, static_cast<unsigned>(layout.orders.size()));
    put8(out, 951, static_cast<unsigned>(layout.tracks));
    for (std::size_t i = 0; i < layout.orders.size(); ++i)
        for (std::size_t channel = 0; channel < 4; ++channel)
            put8(out, 952 + 4 * i + channel, layout.orders[i][channel]);
    out.replace(1464, 4, layout.tag.substr(0, 4));

    for (int t = 0; t < layout.tracks; ++t) {
        // Each track is 64 rows of one 4-byte cell, 256 bytes, so track t starts at 1468 + 256 ×
        // t.
        Bytes track(64 * 4, '\0');
        // Row 0: sample 1 at period 428 (C-2).
        put8(track, 0, 0x01);
        // The cell holds sample 1 as 0 in byte 0's high nibble and 1 in byte 2's, with period
        // 0x1AC = 428 across byte 0's low nibble and byte 1.
        put8(track, 1, 0xAC);
        put8(track, 2, 0x10);
        out += track;
    }
    for (std::uint16_t words : layout.sampleWords)
        out += repeated(layout.fill, std::size_t{words} * 2);
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// The Soundtracker 2.6 tag over and over: a candidate every 4 bytes, each reading its whole header.
Bytes craftedSt26Tags(std::size_t size) {
    return repeated({"MTN\0", 4}, size);
}

} // namespace

// Registers the ST26 builders; the Ice Tracker cases differ only by the "IT10" tag and are
// expected back as type "ice".
template <> FormatSamples formatSamples<ModuleKind::ST26>() {
    return {
        .plain = [](const std::string& title) { return buildSt26({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"Soundtracker 2.6, tracks shared by orders",
                     buildSt26({.title = "Shared",
                                .orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {0, 0, 0, 0}},
                                .tracks = 4,
                                .sampleWords = {100, 0, 50}}),
                     "st26", "Shared"},
                    {"Ice Tracker", buildSt26({.title = "Ice", .tag = "IT10"}), "ice", "Ice"},
                    {"Soundtracker 2.6, 31 samples",
                     buildSt26({.title = "Many", .sampleWords = std::vector<std::uint16_t>(31, 8)}), "st26", "Many"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({
                    {"st26", buildSt26({.title = "Seed ST26", .sampleWords = {8, 0, 5}})},
                    {"ice", buildSt26({.title = "Seed ICE", .tag = "IT10", .orders = {{0, 0, 0, 0}}, .tracks = 1,
                                       .sampleWords = {4}})},
                });
            },
        .crafted = {{"st26_tags", craftedSt26Tags}},
    };
}

} // namespace zendrow::test

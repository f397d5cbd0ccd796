/*
 * Builds ProTracker-style MOD test modules: a 1084-byte header of title, sample headers, order
 * list and a four-byte channel tag, then one 64-row pattern per pattern number the orders use,
 * then the sample data. formatSamples registers the builder and a file of repeated tags with the
 * tests' table.
 */
#include "tests/support/mod_builder.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildMod(const ModLayout& layout) {
    std::string tag = layout.tag;
    // With no tag given, the channel count chooses one: 4 gives "M.K.", 6 gives "6CHN", 12 gives
    // "12CH".
    if (tag.empty()) {
        if (layout.channels == 4)
            tag = "M.K.";
        else if (layout.channels < 10)
            tag = std::to_string(layout.channels) + "CHN";
        else
            tag = std::to_string(layout.channels) + "CH";
    }
    Bytes out(1084, '\0');
    putText(out, 0, layout.title, 20);
    putProTrackerSamples(out, layout.sampleWords);
    // The song length counts only the played orders; unplayedOrders are stored after them and
    // still count towards the patterns written.
    put8(out, 950, static_cast<unsigned>(layout.orders.size()));
    put8(out, 951, 127);
    std::size_t patterns = 0;
    std::size_t at = 952;
    for (const std::vector<std::uint8_t>* list : {&layout.orders, &layout.unplayedOrders})
        for (std::uint8_t order : *list) {
            put8(out, at++, order);
            // The pattern count is the highest order plus one: orders {0, 1} give 2 patterns, and
            // an empty list still gives 1.
            patterns = std::max<std::size_t>(patterns, std::size_t{order} + 1);
        }
    patterns = std::max<std::size_t>(patterns, 1);
    out.replace(1080, 4, tag.substr(0, 4));

    for (std::size_t p = 0; p < patterns; ++p) {
        // 64 rows of 4 bytes per channel: 1024 bytes for 4 channels, 1536 for 6.
        Bytes pattern(64 * 4 * static_cast<std::size_t>(layout.channels), '\0');
        // Row 0, channel 1: sample 1 at period 428 (C-2).
        put8(pattern, 0, 0x01);
        put8(pattern, 1, 0xAC);
        put8(pattern, 2, 0x10);
        out += pattern;
    }
    for (std::uint16_t words : layout.sampleWords)
        out += repeated(layout.fill, std::size_t{words} * 2);
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// "M.K." over and over: a MOD candidate every 4 bytes.
Bytes craftedModTags(std::size_t size) {
    // A 10-byte file holds the tag at 0, 4 and 8, the last one cut to two bytes.
    return repeated("M.K.", size);
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::MOD>() {
    return {
        .plain = [](const std::string& title) { return buildMod({.title = title, .channels = 6}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"MOD, 4 channels", buildMod({.title = "Four", .orders = {0, 1}, .sampleWords = {100, 0, 50}}),
                     "mod", "Four"},
                    {"MOD, 6 channels", buildMod({.title = "Six", .channels = 6}), "mod", "Six"},
                    {"MOD, 8 channels", buildMod({.title = "Eight", .channels = 8}), "mod", "Eight"},
                    {"MOD, 12 channels", buildMod({.title = "Twelve", .channels = 12}), "mod", "Twelve"},
                    {"MOD, 31 samples", buildMod({.title = "Many", .sampleWords = std::vector<std::uint16_t>(31, 8)}),
                     "mod", "Many"},
                };
            },
        .fuzzSeeds =
            [] {
                const Bytes mod = buildMod({.title = "Seed MOD", .orders = {0, 1}, .sampleWords = {8, 0, 5}});
                return std::vector<FuzzSeed>{
                    {"mod", mod},
                    {"mod_12ch", buildMod({.title = "Seed 12CH", .channels = 12, .sampleWords = {4}})},
                    {"mod_cut", junk(7) + mod.substr(0, mod.size() - 9)},
                };
            },
        .crafted = {{"mod_tags", craftedModTags}},
    };
}

} // namespace zendrow::test

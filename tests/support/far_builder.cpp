#include "tests/support/far_builder.h"

#include <cstring>

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildFar(const FarLayout& layout) {
    const std::size_t patternSize = 2 + 64 * static_cast<std::size_t>(layout.rows);
    Bytes out(98, '\0');
    out.replace(0, 4, "FAR\xFE");
    putText(out, 4, layout.title, 40);
    out.replace(44, 3, "\r\n\x1A");
    put16(out, 47, static_cast<unsigned>(98 + layout.text.size() + 771 + layout.headerExtension));
    put8(out, 49, 0x10); // version 1.0
    for (std::size_t c = 0; c < 16; ++c) {
        put8(out, 50 + c, 1);                   // channel on
        put8(out, 76 + c, c % 2 == 0 ? 3 : 12); // panning
    }
    put8(out, 75, 4); // default tempo
    put16(out, 96, static_cast<unsigned>(layout.text.size()));
    out += layout.text;

    Bytes orders(771, '\0');
    for (std::size_t i = 0; i < layout.patterns.size(); ++i)
        put8(orders, i, static_cast<unsigned>(layout.patterns[i]));
    put8(orders, 256, static_cast<unsigned>(layout.patterns.size()));
    put8(orders, 257, static_cast<unsigned>(layout.patterns.size()));
    for (int slot : layout.patterns)
        put16(orders, 259 + 2 * static_cast<std::size_t>(slot), static_cast<unsigned>(patternSize));
    out += orders;
    out += Bytes(layout.headerExtension, '\0');

    // Stored in slot order, as the pattern sizes are listed.
    for (int slot = 0; slot < 256; ++slot) {
        bool stored = false;
        for (int used : layout.patterns)
            stored = stored || used == slot;
        if (!stored)
            continue;
        Bytes pattern(patternSize, '\0');
        put8(pattern, 0, static_cast<unsigned>(layout.rows - 1)); // break after the last row
        put8(pattern, 2, 37);                                     // a note on the first channel, sample 1
        put8(pattern, 4, 0x0F);                                   // its volume
        out += pattern;
    }

    Bytes map(8, '\0');
    for (const FarSample& sample : layout.samples)
        map.at(static_cast<std::size_t>(sample.slot) / 8) |= static_cast<char>(1 << (sample.slot % 8));
    out += map;
    // Stored in slot order, as the map is read.
    for (int slot = 0; slot < 64; ++slot)
        for (std::size_t i = 0; i < layout.samples.size(); ++i) {
            const FarSample& sample = layout.samples[i];
            if (sample.slot != slot)
                continue;
            Bytes header(48, '\0');
            putText(header, 0, "Sample " + std::to_string(i + 1), 32);
            put32(header, 32, sample.length);
            put8(header, 37, 0xF0); // volume
            put32(header, 42, sample.length);
            put8(header, 46, sample.sixteenBit ? 1 : 0);
            out += header;
            out += repeated(sample.fill.empty() ? Bytes("\x10\x70", 2) : sample.fill, sample.length);
        }
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// Groups of 64 FAR candidates, each one's header reaching past the group to the same map of 64
/// used samples, the last of which is over 64 KiB, so that every candidate reads every sample
/// header and is turned down.
Bytes craftedFarSamples(std::size_t size) {
    Bytes bytes(size, '\0');
    constexpr std::size_t unit = 98 + 771;      // header and order header, no song text
    constexpr std::size_t shared = 8 + 64 * 48; // the map of samples and every sample's header
    constexpr std::size_t candidates = 64;      // each within a header's reach (64 KiB) of the shared part
    for (std::size_t group = 0; group + unit + shared <= size; group += candidates * unit + shared) {
        const std::size_t count = std::min(candidates, (size - group - shared) / unit);
        const std::size_t sharedAt = group + count * unit;
        for (std::size_t start = group; start < sharedAt; start += unit) {
            putRaw(bytes, start, "FAR\xFE");
            putRaw(bytes, start + 4, "Crafted");
            putRaw(bytes, start + 44, "\r\n\x1A");
            put16(bytes, start + 47, static_cast<std::uint16_t>(sharedAt - start)); // no patterns
        }
        std::memset(bytes.data() + sharedAt, 0xFF, 8);
        put32(bytes, sharedAt + 8 + 63 * 48 + 32, 0x10001);
    }
    return bytes;
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::Farandole>() {
    return {
        .plain = [](const std::string& title) { return buildFar({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"FAR, song text, sparse slots, 16-bit sample",
                     buildFar({.title = "Full FAR",
                               .patterns = {3, 0},
                               .samples = {{.slot = 0, .length = 1000}, {.slot = 9, .length = 400, .sixteenBit = true}},
                               .text = std::string(132, 'x'),
                               .headerExtension = 12}),
                     "far", "Full FAR"},
                    {"FAR, no samples", buildFar({.title = "No samples", .rows = 1, .samples = {}}), "far",
                     "No samples"},
                };
            },
        .fuzzSeeds =
            [] {
                return std::vector<FuzzSeed>{
                    {"far", buildFar({.title = "Seed FAR", .rows = 2, .samples = {{.length = 8, .fill = "FAR"}}})},
                    {"far_cut",
                     buildFar({.title = "Seed FAR", .rows = 2, .samples = {{.length = 64}}}).substr(0, 1200)},
                };
            },
        .crafted = {{"far_samples", craftedFarSamples}},
    };
}

} // namespace zendrow::test

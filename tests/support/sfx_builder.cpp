#include "tests/support/sfx_builder.h"

#include <algorithm>

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildSfx(const SfxLayout& layout) {
    const std::size_t samples = static_cast<std::size_t>(layout.samples);
    const std::size_t tagAt = samples * 4;
    const std::size_t sampleHeadersAt = tagAt + 20;
    const std::size_t songAt = sampleHeadersAt + samples * 30;
    Bytes out(songAt + 130 + (samples == 31 ? 4 : 0), '\0');
    for (std::size_t i = 0; i < layout.sampleLengths.size(); ++i) {
        putBe32(out, 4 * i, layout.sampleLengths[i]);
        const std::size_t header = sampleHeadersAt + 30 * i;
        if (i == 0)
            putText(out, header, layout.sampleName, 22);
        putBe16(out, header + 22, layout.sampleLengths[i] / 2);
        put8(out, header + 25, 64);
        putBe16(out, header + 28, 1); // no loop
    }
    putRaw(out, tagAt, samples == 31 ? "SO31" : "SONG");
    putBe16(out, tagAt + 4, layout.timer);
    put8(out, songAt, static_cast<unsigned>(layout.orders.size()));
    for (std::size_t i = 0; i < layout.orders.size(); ++i)
        put8(out, songAt + 2 + i, layout.orders[i]);

    const int patterns = layout.orders.empty() ? 0 : *std::max_element(layout.orders.begin(), layout.orders.end()) + 1;
    for (int p = 0; p < patterns; ++p) {
        Bytes pattern(1024, '\0');
        // Row 0, channel 1: sample 1 at period 428 (C-2).
        put8(pattern, 0, 0x01);
        put8(pattern, 1, 0xAC);
        put8(pattern, 2, 0x10);
        out += pattern;
    }
    for (std::uint32_t length : layout.sampleLengths)
        out += repeated(layout.fill, length);
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// The SoundFX 1.x tag over and over: a candidate every 4 bytes, each reading its sample lengths.
Bytes craftedSfxTags(std::size_t size) {
    return repeated("SONG", size);
}

/// The same with SoundFX 2.0's tag, after 31 sample lengths.
Bytes craftedSfx2Tags(std::size_t size) {
    return repeated("SO31", size);
}

/// A SoundFX 1.x header that passes every check but the song's length, over and over: each
/// candidate reads its sample headers and its song.
Bytes craftedSfxHeaders(std::size_t size) {
    Bytes header = buildSfx({.orders = {0}, .sampleLengths = {}});
    header.resize(60 + 20 + 15 * 30 + 130);
    header[60 + 20 + 15 * 30] = '\0'; // no orders
    return repeated(header, size);
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::SFX>() {
    return {
        .plain = [](const std::string&) { return buildSfx({}); }, // the format has no title
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"SoundFX 1.x, patterns shared by orders",
                     buildSfx({.orders = {0, 2, 1, 2}, .sampleLengths = {100, 0, 51}}), "sfx", ""},
                    {"SoundFX 2.0, 31 samples",
                     buildSfx({.samples = 31, .orders = {1, 0}, .sampleLengths = std::vector<std::uint32_t>(31, 8)}),
                     "sfx2", ""},
                    {"SoundFX 1.x, 15 samples, a long one",
                     buildSfx({.orders = {0}, .sampleLengths = {131072, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}}),
                     "sfx", ""},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({
                    {"sfx", buildSfx({.orders = {0, 1, 0}, .sampleLengths = {8, 0, 5}})},
                    {"sfx2", buildSfx({.samples = 31, .orders = {0}, .sampleLengths = {4}})},
                });
            },
        .crafted = {{"sfx_tags", craftedSfxTags}, {"sfx2_tags", craftedSfx2Tags}, {"sfx_headers", craftedSfxHeaders}},
    };
}

} // namespace zendrow::test

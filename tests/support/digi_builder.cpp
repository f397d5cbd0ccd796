/*
 * Writes DigiBooster 1.x modules for the tests and supplies the DIGI row of their table. buildDigi
 * writes a fixed 1572-byte header at set offsets, then appends each pattern from digiPattern,
 * stored or packed as the layout says, then each sample's bytes. The two crafted inputs reuse the
 * signature and the builder.
 */
#include "tests/support/digi_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {

/// Sample 1 at period 428 (C-2), as ProTracker writes an event.
const Bytes kNote{"\x01\xAC\x10\x00", 4};

/// A pattern whose row p plays sample 1 on channel 1 (and row 63 on every channel, when packed).
Bytes digiPattern(const DigiLayout& layout, int p) {
    const std::size_t channels = static_cast<std::size_t>(layout.channels);
    // Pattern p marks row p % 64, so patterns 0 and 64 come out the same.
    const std::size_t row = static_cast<std::size_t>(p % 64);
    if (!layout.packed) {
        // Channel by channel, each 64 rows.
        Bytes out(64 * 4 * channels, '\0');
        // Stored patterns keep each channel's 64 rows together, so the first 256 bytes are channel
        // 1 and the note lands at row * 4.
        putRaw(out, row * 4, kNote);
        return out;
    }
    Bytes masks(64, '\0');
    put8(masks, row, 0x80);
    Bytes events = kNote;
    if (row != 63) {
        // Row 63's mask sets the top bit for each channel, e.g. 0xF0 for 4 channels and 0xFF for
        // 8, with one event per channel; when p % 64 is 63 that row keeps only channel 1's note.
        put8(masks, 63, (0xFF00u >> channels) & 0xFF);
        for (std::size_t c = 0; c < channels; ++c)
            events += kNote;
    }
    // The size counts the 64 masks and the events, e.g. 64 + 4 + 16 = 84 for 4 channels and row 0.
    return u16be(masks.size() + events.size()) + masks + events;
}

} // namespace

Bytes buildDigi(const DigiLayout& layout) {
    Bytes out(610 + 32 + 31 * 30, '\0');
    putRaw(out, 0, {"DIGI Booster module\0", 20});
    putRaw(out, 20, "V1.6");
    put8(out, 24, 0x16);
    put8(out, 25, static_cast<unsigned>(layout.channels));
    put8(out, 26, layout.packed ? 1 : 0);
    // Pattern and order counts are stored less one.
    put8(out, 46, static_cast<unsigned>(layout.patterns - 1));
    put8(out, 47, static_cast<unsigned>(layout.orders.size() - 1));
    for (std::size_t i = 0; i < layout.orders.size(); ++i)
        put8(out, 48 + i, layout.orders[i]);
    for (std::size_t i = 0; i < layout.sampleLengths.size(); ++i) {
        // The header has 31 sample slots: big-endian lengths from 176, a byte of 64 each from 548,
        // and 30-byte names from 642.
        putBe32(out, 176 + 4 * i, layout.sampleLengths[i]);
        put8(out, 548 + i, 64);
        putText(out, 642 + 30 * i, "Sample " + std::to_string(i + 1), 30);
    }
    putText(out, 610, layout.title, 32);

    for (int p = 0; p < layout.patterns; ++p)
        out += digiPattern(layout, p);
    for (std::uint32_t length : layout.sampleLengths)
        out += repeated(layout.fill, length);
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// The signature over and over: a candidate every 20 bytes, each reading its 1572-byte header.
Bytes craftedDigiSignatures(std::size_t size) {
    return repeated({"DIGI Booster module\0", 20}, size);
}

/// A packed module of 256 patterns whose sizes pass: the check reads each pattern's size.
Bytes craftedDigiPatterns(std::size_t size) {
    // Packed with 8 channels, each pattern takes 102 bytes, or 70 for those on row 63; a module
    // longer than size is cut by the resize.
    Bytes out = buildDigi({.channels = 8, .packed = true, .orders = {0}, .patterns = 256, .sampleLengths = {}});
    out.resize(size, '\0');
    return out;
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::DIGI>() {
    return {
        .plain = [](const std::string& title) { return buildDigi({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"DigiBooster, patterns as stored",
                     buildDigi({.title = "Stored", .orders = {0, 2, 1}, .patterns = 3, .sampleLengths = {100, 0, 51}}),
                     "digi", "Stored"},
                    {"DigiBooster, packed patterns of 8 channels",
                     buildDigi({.title = "Packed", .channels = 8, .packed = true, .patterns = 3}), "digi", "Packed"},
                    {"DigiBooster, a title of 32 characters",
                     buildDigi({.title = "A song name thirty-two bytes lon", .channels = 1, .orders = {0}, .patterns = 1}),
                     "digi", "A song name thirty-two bytes lon"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({
                    {"digi", buildDigi({.title = "Seed DIGI", .orders = {0}, .patterns = 1, .sampleLengths = {8, 5}})},
                    {"digi_packed", buildDigi({.title = "Seed packed", .packed = true, .sampleLengths = {6}})},
                });
            },
        .crafted = {{"digi_signatures", craftedDigiSignatures}, {"digi_patterns", craftedDigiPatterns}},
    };
}

} // namespace zendrow::test

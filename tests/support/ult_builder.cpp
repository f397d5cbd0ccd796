/*
 * Builds UltraTracker modules from a UltLayout and registers them, with one crafted generator, as
 * the ULT row of the tests' format table. buildUlt writes the 48-byte header, the message lines,
 * the sample headers, a 256-entry order list, the channel and pattern counts, per-channel pan
 * bytes, and then the tracks, with the sample data last. The layout's version character decides
 * the sample header size and whether pan bytes are written.
 */
#include "tests/support/ult_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {

/// rows empty rows of a track.
Bytes emptyRows(int rows, bool repeats) {
    // With repeats, a 0xFC byte and the row count come before one empty 5-byte event, 7 bytes for
    // the whole run; without, each row takes 5 bytes, so 63 rows make 315.
    if (repeats)
        return Bytes("\xFC", 1) + Bytes(1, static_cast<char>(rows)) + Bytes(5, '\0');
    return Bytes(5 * static_cast<std::size_t>(rows), '\0');
}

} // namespace

Bytes buildUlt(const UltLayout& layout) {
    Bytes out(48, '\0');
    putText(out, 0, "MAS_UTrack_V00", 14);
    // The version character follows the 14-byte tag at 14.
    put8(out, 14, static_cast<unsigned char>(layout.version));
    putText(out, 15, layout.title, 32);
    // Each message line is 32 bytes padded with spaces, so 2 lines add 64 bytes.
    put8(out, 47, static_cast<unsigned>(layout.messageLines));
    for (int i = 0; i < layout.messageLines; ++i) {
        Bytes line(32, ' ');
        // The text length 5 plus the digits is exactly the length of "Line N".
        putText(line, 0, "Line " + std::to_string(i + 1), 5 + std::to_string(i + 1).size());
        out += line;
    }
    out += Bytes(1, static_cast<char>(layout.samples.size()));
    // Version '4' and above add a 2-byte field at 62, growing each header from 64 to 66 bytes.
    const std::size_t sampleSize = layout.version >= '4' ? 66 : 64;
    // Running total of lengths: each sample's start and end at 52 and 56 are the total before and
    // after it, so lengths 1000, 0 and 300 give 0 to 1000, 1000 to 1000 and 1000 to 1300.
    std::uint32_t memory = 0;
    for (std::size_t i = 0; i < layout.samples.size(); ++i) {
        const UltSample& sample = layout.samples[i];
        Bytes header(sampleSize, '\0');
        putText(header, 0, "Sample " + std::to_string(i + 1), 32, ' ');
        putText(header, 32, "SAMPLE.WAV", 12, ' ');
        put32(header, 52, memory);
        put32(header, 56, memory + sample.length);
        memory += sample.length;
        put8(header, 60, 0xF0);
        put8(header, 61, sample.sixteenBit ? 4 : 0);
        if (layout.version >= '4')
            put16(header, 62, 8363);
        out += header;
    }
    // Unused orders hold 0xFF; the first entries list the patterns 0, 1 and so on.
    Bytes orders(256, '\xFF');
    for (int p = 0; p < layout.patterns; ++p)
        put8(orders, static_cast<std::size_t>(p), static_cast<unsigned>(p));
    out += orders;
    // Both counts are stored minus one, so 4 channels store 3.
    out += Bytes(1, static_cast<char>(layout.channels - 1));
    out += Bytes(1, static_cast<char>(layout.patterns - 1));
    // From version '3', one pan byte per channel, alternating 3 and 12.
    if (layout.version >= '3')
        for (int c = 0; c < layout.channels; ++c)
            out += Bytes(1, static_cast<char>(c % 2 == 0 ? 3 : 12));
    // Tracks are stored channel by channel, each channel holding one track per pattern; channel
    // 1's tracks open with the note event and 63 empty rows, the others hold 64 empty rows.
    for (int c = 0; c < layout.channels; ++c)
        for (int p = 0; p < layout.patterns; ++p) {
            if (c == 0)
                out += Bytes("\x25\x01\x00\x00\x00", 5) + emptyRows(63, layout.repeats); // C-2, sample 1
            else
                out += emptyRows(64, layout.repeats);
        }
    // The data follows in header order, 16-bit samples taking two bytes a frame.
    for (const UltSample& sample : layout.samples)
        out += repeated(sample.fill.empty() ? Bytes("\x10\x70", 2) : sample.fill,
                        std::size_t{sample.length} * (sample.sixteenBit ? 2 : 1));
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// ULT candidates back to back, each with 127 channels of 256 patterns: each walks its tracks,
/// an event of 5 bytes a row, through the candidates after it to the end of the file.
Bytes craftedUltTracks(std::size_t size) {
    // Each candidate is 48 + 1 + 256 + 2 + 127 = 434 bytes; the rest stays zero, so it claims no
    // samples and its orders are all 0.
    Bytes bytes(size, '\0');
    const std::size_t unit = 48 + 1 + 256 + 2 + 127; // header, sample count, orders, counts, panning
    for (std::size_t start = 0; start + unit <= size; start += unit) {
        putRaw(bytes, start, "MAS_UTrack_V004Crafted");
        // The counts minus one, 126 and 0xFF, claim 127 channels and 256 patterns, and the 127
        // zero pan bytes of a version '4' header follow.
        bytes[start + 48 + 1 + 256] = 126;
        bytes[start + 48 + 1 + 257] = '\xFF';
    }
    return bytes;
}

} // namespace

// The version '1' modules carry neither pan bytes nor the 2-byte sample field and store one event
// a row.
template <> FormatSamples formatSamples<ModuleKind::ULT>() {
    return {
        .plain = [](const std::string& title) { return buildUlt({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"ULT with 8-bit and 16-bit samples and a message",
                     buildUlt({.title = "Full ULT",
                               .channels = 6,
                               .patterns = 3,
                               .samples = {{.length = 1000}, {.length = 0}, {.length = 300, .sixteenBit = true}},
                               .messageLines = 2}),
                     "ult", "Full ULT"},
                    {"ULT version 1, an event a row",
                     buildUlt({.title = "Old ULT", .version = '1', .samples = {{.length = 64}}, .repeats = false}),
                     "ult", "Old ULT"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts(
                    {{"ult",
                      buildUlt({.title = "Seed ULT", .samples = {{.length = 30}, {.length = 10, .sixteenBit = true}}})},
                     {"ult_v1", buildUlt({.title = "Seed ULT 1", .version = '1', .patterns = 2, .repeats = false})}});
            },
        .crafted = {{"ult_tracks", craftedUltTracks}},
    };
}

} // namespace zendrow::test

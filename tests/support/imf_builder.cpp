/*
 * Writes IMF modules for the tests from an ImfLayout and registers the format's samples row.
 * buildImf lays out a 576-byte header with 32 channel entries and a 256-entry order list. It then
 * adds each pattern and each instrument, every instrument followed directly by its sample headers
 * and data. Since every part's place follows from the sizes before it, no offsets are written. The
 * crafted input chains many candidates, each through its one pattern's length, to a shared run of
 * instruments.
 */
#include "tests/support/imf_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildImf(const ImfLayout& layout) {
    // 576 header bytes followed by 256 order bytes; everything after is appended.
    Bytes out(576 + 256, '\0');
    writer::putText(out, 0, layout.title, 32);
    // Empty patterns are counted with the written ones in both fields at 32 and 34, and they
    // follow the written ones.
    const int patterns = layout.patterns + layout.emptyPatterns;
    writer::put16(out, 32, static_cast<unsigned>(patterns));
    writer::put16(out, 34, static_cast<unsigned>(patterns));
    writer::put16(out, 36, static_cast<unsigned>(layout.instruments.size()));
    writer::put16(out, 38, 1); // linear slides
    writer::put8(out, 48, 6);
    writer::put8(out, 49, 125);
    writer::put8(out, 50, 64);
    writer::put8(out, 51, 48);
    writer::putRaw(out, 60, "IM10");
    for (int c = 0; c < 32; ++c) {
        const std::size_t at = 64 + 16 * static_cast<std::size_t>(c);
        writer::putText(out, at, "Channel " + std::to_string(c + 1), 12);
        writer::put8(out, at + 14, c % 2 == 0 ? 0x40 : 0xC0);
        // Channel entries are 16 bytes each and fill offsets 64 to 575; entries past
        // layout.channels get 2 at their byte 15, the rest 0.
        writer::put8(out, at + 15, c < layout.channels ? 0 : 2);
    }
    // Orders name patterns 0 to patterns - 1 in turn, and the rest of the 256 entries get 0xFF.
    for (int i = 0; i < 256; ++i)
        writer::put8(out, 576 + static_cast<std::size_t>(i), i < patterns ? static_cast<unsigned>(i) : 0xFF);

    for (int i = 0; i < patterns; ++i) {
        // Row 0: channel 0 with C-5 and instrument 1; 64 row ends.
        const Bytes rows = i < layout.patterns ? Bytes("\x20\x40\x01", 3) + Bytes(64, '\0') : Bytes();
        // The stored length counts the 4-byte header: 3 + 64 row bytes store 71.
        out += u16le(static_cast<std::uint16_t>(rows.size() + 4)) + u16le(64) + rows;
    }

    for (std::size_t i = 0; i < layout.instruments.size(); ++i) {
        Bytes instrument(384, '\0');
        writer::putText(instrument, 0, "Instrument " + std::to_string(i + 1), 32);
        writer::put16(instrument, 376, 0x100); // fade-out
        // Instruments are 384 bytes, and the count at 378 equals the number of 64-byte sample
        // headers appended right after.
        writer::put16(instrument, 378, static_cast<unsigned>(layout.instruments[i].samples.size()));
        writer::putRaw(instrument, 380, "II10");
        out += instrument;
        for (const ImfSample& sample : layout.instruments[i].samples) {
            Bytes header(64, '\0');
            writer::putText(header, 0, "SAMPLE.WAV", 13);
            writer::put32(header, 16, sample.length);
            writer::put32(header, 28, 8363);
            writer::put8(header, 32, 64);
            writer::put8(header, 33, 0x80);
            writer::put8(header, 48, sample.sixteenBit ? 4 : 0);
            writer::putRaw(header, 60, "IS10");
            // Each sample header is followed at once by its own data, before the next header
            // begins.
            out += header + repeated(sample.fill, sample.length);
        }
    }
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// Groups of 60 IMF candidates 1 KiB apart, each one's pattern leading to the same run of
/// instruments of 255 empty samples each after the group; the run's last instrument claims 256
/// samples, so every candidate reads all the others and is turned down.
Bytes craftedImfInstruments(std::size_t size) {
    Bytes bytes(size, '\0');
    // With candidates 1024 bytes apart, the run lies 60 * 1024 bytes past the first candidate's
    // pattern and 1024 past the last one's, so every distance fits the 16-bit pattern length.
    const std::size_t stride = 1024;
    const std::size_t candidates = 60;
    const std::size_t runAt = candidates * stride + 832; // within a pattern length's reach of every candidate
    // Each instrument in the run takes 384 bytes plus 255 empty 64-byte sample headers, 16704
    // bytes in all.
    const std::size_t instrument = 384 + 255 * 64;
    for (std::size_t group = 0; group + runAt + instrument <= size;) {
        // The run holds up to 255 instruments, fewer when the file ends sooner.
        const std::size_t instruments = std::min<std::size_t>(255, (size - group - runAt) / instrument);
        const std::size_t run = group + runAt;
        // All but the last instrument claim the 255 headers their block holds; the last claims
        // 256, one more than its block holds.
        for (std::size_t i = 0; i < instruments; ++i)
            put16(bytes, run + i * instrument + 378, i + 1 < instruments ? 255 : 256);
        for (std::size_t start = group; start < group + candidates * stride; start += stride) {
            putRaw(bytes, start, "Crafted");
            // Each candidate has one pattern and claims as many instruments as the run holds, so
            // it walks the whole run.
            put16(bytes, start + 34, 1);
            put16(bytes, start + 36, static_cast<std::uint16_t>(instruments));
            bytes[start + 49] = 125;
            bytes[start + 51] = 48;
            putRaw(bytes, start + 60, "IM10");
            // The pattern block starts at start + 832, and its stored length is the exact distance
            // to the run, so skipping the pattern lands on the run's first instrument.
            put16(bytes, start + 832, static_cast<std::uint16_t>(run - (start + 832)));
        }
        // The next group begins right after this run, and groups repeat until a full candidate
        // group and one instrument no longer fit.
        group = run + instruments * instrument;
    }
    return bytes;
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::IMF>() {
    return {
        .plain = [](const std::string& title) { return buildImf({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"IMF with instruments of 8- and 16-bit samples",
                     buildImf({.title = "Full IMF",
                               .channels = 6,
                               .patterns = 2,
                               .emptyPatterns = 1,
                               .instruments = {{{{.length = 1000}, {.length = 600, .sixteenBit = true}}},
                                               {},
                                               {{{.length = 300}}}}}),
                     "imf", "Full IMF"},
                    {"IMF with nothing", buildImf({.title = "Bare IMF", .patterns = 0}), "imf", "Bare IMF"},
                };
            },
        .fuzzSeeds =
            [] {
                return std::vector<FuzzSeed>{
                    {"imf", buildImf({.title = "Seed IMF", .instruments = {{{{.length = 30, .fill = "IM10"}}}, {}}})},
                    {"imf_cut",
                     buildImf({.title = "Cut", .instruments = {{{{.length = 30}, {.length = 40}}}}}).substr(0, 1250)},
                };
            },
        .crafted = {{"imf_instruments", craftedImfInstruments}},
    };
}

} // namespace zendrow::test

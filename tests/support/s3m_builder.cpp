/*
 * Builds Scream Tracker 3 modules from an S3mLayout and registers them, with a crafted stress
 * file, as the S3M row of the tests' table. buildS3m writes the 0x60-byte header, the order list,
 * zeroed instrument and pattern pointer tables and an optional panning table, then the
 * instruments, recording where each lands. Patterns and sample data follow in the order
 * patternsLast picks, each step patching its 16-byte-paragraph pointer into the tables or
 * instruments written before it. s3mPattern supplies the one pattern body used for every stored
 * pattern.
 */
#include "tests/support/s3m_builder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {

Bytes s3mPattern(std::uint16_t storedLength) {
    // Row 0: channel 1 plays C-4 with instrument 1; 63 empty rows.
    const Bytes rows = Bytes("\x20\x40\x01\x00", 4) + Bytes(63, '\0');
    // The length field counts itself: the 67 row bytes plus 2 give 69, unless the layout asks for
    // another value.
    return u16le(storedLength != 0 ? storedLength : static_cast<std::uint16_t>(rows.size() + 2)) + rows;
}

} // namespace

Bytes buildS3m(const S3mLayout& layout) {
    const std::size_t patternCount = static_cast<std::size_t>(layout.patterns + layout.emptyPatterns);
    Bytes orders;
    for (std::size_t i = 0; i < patternCount; ++i)
        orders += static_cast<char>(i);
    // Each stored pattern is ordered once, in turn, and 0xFF ends the list, padded with a second
    // 0xFF to an even count: one pattern gives {0, 0xFF}, two give {0, 1, 0xFF, 0xFF}.
    orders += '\xff';
    if (orders.size() % 2 != 0)
        orders += '\xff';

    Bytes out(0x60, '\0');
    putText(out, 0, layout.title, 28);
    put8(out, 0x1C, 0x1A);
    put8(out, 0x1D, 16);
    put16(out, 0x20, static_cast<unsigned>(orders.size()));
    put16(out, 0x22, static_cast<unsigned>(layout.samples.size()));
    put16(out, 0x24, static_cast<unsigned>(patternCount));
    put16(out, 0x28, 0x1320);
    put16(out, 0x2A, 2); // unsigned samples
    out.replace(0x2C, 4, "SCRM");
    put8(out, 0x30, 64);
    put8(out, 0x31, 6);
    put8(out, 0x32, 125);
    put8(out, 0x33, 0xB0); // stereo
    put8(out, 0x35, layout.panningTable ? 0xFC : 0);
    for (int channel = 0; channel < 32; ++channel)
        put8(out, 0x40 + channel, channel < layout.channels ? (channel % 2 == 0 ? channel / 2 : 8 + channel / 2) : 255);
    out += orders;
    const std::size_t instrumentPointers = out.size();
    const std::size_t patternPointers = instrumentPointers + 2 * layout.samples.size();
    // Both pointer tables start zeroed; the pattern pointers of the emptyPatterns are never
    // patched, so they stay 0.
    out += Bytes(2 * (layout.samples.size() + patternCount), '\0');
    // Present only when 0x35 holds 0xFC: 32 bytes, each 0x20 combined with 3 on even channels and
    // 12 on odd ones.
    if (layout.panningTable)
        for (int channel = 0; channel < 32; ++channel)
            out += static_cast<char>(0x20 | (channel % 2 == 0 ? 3 : 12));

    std::vector<std::size_t> instrumentAt;
    for (std::size_t i = 0; i < layout.samples.size(); ++i) {
        alignTo16(out);
        put16(out, instrumentPointers + 2 * i, static_cast<unsigned>(out.size() / 16));
        // Byte offsets are kept because the pointer to each instrument's sample data is only known
        // once the data is placed.
        instrumentAt.push_back(out.size());
        const S3mSample& sample = layout.samples[i];
        Bytes instrument(80, '\0');
        put8(instrument, 0, 1);
        put32(instrument, 0x10, sample.length);
        put8(instrument, 0x1C, 64);
        // Flag bits: 2 for stereo, 4 for 16-bit.
        put8(instrument, 0x1F, (sample.stereo ? 2 : 0) | (sample.sixteenBit ? 4 : 0));
        put32(instrument, 0x20, 8363);
        putText(instrument, 0x30, "Sample " + std::to_string(i + 1), 28);
        instrument.replace(0x4C, 4, "SCRS");
        out += instrument;
    }
    auto writePatterns = [&] {
        for (int i = 0; i < layout.patterns; ++i) {
            alignTo16(out);
            put16(out, patternPointers + 2 * i, static_cast<unsigned>(out.size() / 16));
            out += s3mPattern(layout.storedPatternLength);
        }
    };
    auto writeSampleData = [&] {
        for (std::size_t i = 0; i < layout.samples.size(); ++i) {
            const S3mSample& sample = layout.samples[i];
            // Empty instruments keep a data pointer of 0 and add no bytes.
            if (sample.length == 0)
                continue;
            alignTo16(out);
            const std::size_t para = out.size() / 16;
            // The data pointer is a paragraph number split over three bytes, its high byte at 0x0D
            // and low word at 0x0E, so data beyond 1 MiB still fits.
            put8(out, instrumentAt[i] + 0x0D, static_cast<unsigned>(para >> 16));
            put16(out, instrumentAt[i] + 0x0E, static_cast<unsigned>(para & 0xFFFF));
            // The byte count scales frames by channels and sample width: 300 stereo 8-bit frames
            // take 600 bytes, 500 mono 16-bit frames take 1000.
            out += repeated(sample.fill,
                            std::size_t{sample.length} * (sample.stereo ? 2 : 1) * (sample.sixteenBit ? 2 : 1));
        }
    };
    if (layout.patternsLast) {
        writeSampleData();
        writePatterns();
    } else {
        writePatterns();
        writeSampleData();
    }
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// S3M candidates every 608 bytes, each with 256 patterns that start 16 bytes apart in a run of
/// 0xFF bytes: rows that never end, walked to the end of the file.
Bytes craftedS3mPatterns(std::size_t size) {
    Bytes bytes(size, '\xFF');
    const std::size_t unit = 608; // 38 paragraphs: header and 256 pattern pointers
    // A group of candidates, then the run their patterns start in: within the 1 MiB a pointer reaches.
    const std::size_t group = std::max<std::size_t>(unit, std::min<std::size_t>(512, size / 2 / unit) * unit);
    const std::size_t run = std::min<std::size_t>(size / 2, 256 * 1024) / 16 * 16;
    // With a 1 MiB file, the group is capped at 512 × 608 = 311296 bytes and the run at 262144, so
    // the farthest pointer is (311296 + 16 × 255) / 16 = 19711 paragraphs; 608 = 38 × 16 keeps
    // every division exact.
    for (std::size_t groupStart = 0; groupStart < size; groupStart += group + run) {
        for (std::size_t start = groupStart; start < groupStart + group && start + unit <= size; start += unit) {
            std::memset(bytes.data() + start, 0, unit);
            putRaw(bytes, start, "Crafted");
            bytes[start + 0x1C] = 0x1A;
            bytes[start + 0x1D] = 16;
            // The order and instrument counts stay 0, so the 256 pattern pointers start right
            // after the header at 0x60.
            put16(bytes, start + 0x24, 256);
            putRaw(bytes, start + 44, "SCRM");
            for (std::size_t i = 0; i < 256; ++i)
                put16(bytes, start + 0x60 + 2 * i,
                      static_cast<std::uint16_t>((groupStart + group + 16 * i - start) / 16));
        }
    }
    return bytes;
}

} // namespace

// Registers the S3M builders: a titled module, read-back cases with the type and title expected,
// three fuzz seeds and the crafted pattern file.
template <> FormatSamples formatSamples<ModuleKind::S3M>() {
    return {
        .plain = [](const std::string& title) { return buildS3m({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"S3M with panning, 16-bit and stereo samples",
                     buildS3m({.title = "Full S3M",
                               .channels = 8,
                               .patterns = 2,
                               .emptyPatterns = 1,
                               .samples = {{.length = 1000},
                                           {.length = 500, .sixteenBit = true},
                                           {.length = 300, .stereo = true},
                                           {.length = 0}},
                               .panningTable = true}),
                     "s3m", "Full S3M"},
                    {"S3M with patterns last",
                     buildS3m({.title = "Patterns last", .samples = {{.length = 64}}, .patternsLast = true}), "s3m",
                     "Patterns last"},
                };
            },
        .fuzzSeeds =
            [] {
                // The third seed keeps 142 bytes: the 96-byte header, orders {0, 0xFF} and one
                // pattern pointer end at 100, the pattern starts at the next paragraph, 112, and
                // the cut falls 28 bytes into its rows.
                return std::vector<FuzzSeed>{
                    {"s3m", buildS3m({.title = "Seed S3M",
                                      .samples = {{.length = 30, .fill = "SCRM"}, {.length = 10, .sixteenBit = true}},
                                      .panningTable = true})},
                    {"s3m_patterns_last",
                     buildS3m({.title = "Rows", .samples = {{.length = 8}}, .patternsLast = true})},
                    {"s3m_cut_in_rows", buildS3m({.title = "Cut", .patternsLast = true}).substr(0, 0x60 + 4 + 2 + 40)},
                };
            },
        .crafted = {{"s3m_patterns", craftedS3mPatterns}},
    };
}

} // namespace zendrow::test

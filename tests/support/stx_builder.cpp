/*
 * Builds Scream Tracker Music Interface Kit modules from an StxLayout and registers them, with one
 * crafted generator, as the STX row of the tests' format table. buildStx writes a 64-byte header,
 * then the pattern, sample and order tables, either right after the header or after the patterns.
 * Between them come the 80-byte sample headers and the patterns, and the sample data follows last,
 * each structure aligned to 16 bytes. Positions are stored in 16-byte paragraphs; because the
 * tables may be written late, the pattern and sample tables are filled in only at the end, from
 * offsets recorded while writing.
 */
#include "tests/support/stx_builder.h"

#include <cstring>

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {

/// 64 rows: C-4 with sample 1 in channel 1 on the first, the rest empty.
Bytes packedPattern() {
    // The pattern is 67 bytes, so with length prefixes the word before it holds 67 + 2 = 69.
    return Bytes("\x20\x40\x01\x00", 4) + Bytes(63, '\0');
}

} // namespace

Bytes buildStx(const StxLayout& layout) {
    const auto patterns = static_cast<std::size_t>(layout.patterns);
    const std::size_t samples = layout.samples.size();
    // At least one order is stored even with no patterns.
    const std::size_t orders = std::max<std::size_t>(patterns, 1);
    const Bytes rows = packedPattern();
    Bytes out(64, '\0');
    putText(out, 0, layout.title, 20);
    putText(out, 20, "!Scream!", 8);
    // With length prefixes the word at 28 holds the pattern size plus 2, that is 69; without them
    // it holds 0x1A.
    put16(out, 28, layout.lengthPrefix ? static_cast<unsigned>(rows.size() + 2) : 0x1A);
    put8(out, 42, 64);
    put8(out, 43, 0x60);
    put32(out, 44, 1);
    put16(out, 48, static_cast<unsigned>(patterns));
    put16(out, 50, static_cast<unsigned>(samples));
    put16(out, 52, static_cast<unsigned>(orders));
    putText(out, 60, "SCRM", 4);

    // Byte offsets of each pattern and each sample header, recorded as they are written and stored
    // in the tables at the end.
    std::vector<std::size_t> patternAt(patterns), sampleAt(samples);
    // Writes the three tables in order, each on a 16-byte boundary, and stores each table's
    // paragraph (its offset / 16) at 32, 34 and 36. The pattern and sample tables are left as
    // zeros here and filled in at the end.
    auto putTables = [&] {
        alignTo16(out);
        put16(out, 32, static_cast<unsigned>(out.size() / 16));
        out += Bytes(2 * patterns, '\0');
        alignTo16(out);
        put16(out, 34, static_cast<unsigned>(out.size() / 16));
        out += Bytes(2 * samples, '\0');
        alignTo16(out);
        put16(out, 36, static_cast<unsigned>(out.size() / 16));
        // 32 zero bytes, then five bytes per order whose first byte is the pattern number, or 99
        // for orders past the last pattern.
        out += Bytes(32, '\0');
        for (std::size_t i = 0; i < orders; ++i)
            out += Bytes(1, static_cast<char>(i < patterns ? i : 99)) + Bytes(4, '\0');
    };
    if (!layout.tablesAfterPatterns)
        putTables();
    // The data pointers and lengths of these headers stay zero until the data is written below.
    for (std::size_t i = 0; i < samples; ++i) {
        alignTo16(out);
        sampleAt[i] = out.size();
        Bytes header(80, '\0');
        put8(header, 0, 1);
        putText(header, 1, "SAMPLE" + std::to_string(i + 1), 12);
        put8(header, 0x1C, 64);
        put8(header, 0x1F, layout.samples[i].sixteenBit ? 4 : 0);
        put32(header, 0x20, 8363);
        putText(header, 0x30, "Sample " + std::to_string(i + 1), 28);
        putText(header, 0x4C, "SCRS", 4);
        out += header;
    }
    for (std::size_t p = 0; p < patterns; ++p) {
        alignTo16(out);
        patternAt[p] = out.size();
        if (layout.lengthPrefix)
            out += u16le(static_cast<std::uint16_t>(rows.size() + 2));
        out += rows;
    }
    if (layout.tablesAfterPatterns)
        putTables();
    // A sample of length 0 gets no data and keeps a zero pointer and length in its header.
    for (std::size_t i = 0; i < samples; ++i) {
        const StxSample& sample = layout.samples[i];
        if (sample.length == 0)
            continue;
        alignTo16(out);
        // The paragraph is split across the header: its bits above 16 go as a byte at 0x0D and the
        // low 16 bits at 0x0E. An offset of 0x12340 gives paragraph 0x1234, stored as 0 and
        // 0x1234.
        const std::size_t paragraph = out.size() / 16;
        put8(out, sampleAt[i] + 0x0D, static_cast<unsigned>(paragraph >> 16));
        put16(out, sampleAt[i] + 0x0E, static_cast<unsigned>(paragraph & 0xFFFF));
        put32(out, sampleAt[i] + 0x10, sample.length);
        // Frame counts are doubled for 16-bit samples, so 300 frames write 600 bytes; without a
        // fill the default two bytes repeat.
        out += repeated(sample.fill.empty() ? Bytes("\x10\x70", 2) : sample.fill,
                        std::size_t{sample.length} * (sample.sixteenBit ? 2 : 1));
    }
    // The table positions are read back from the paragraphs at 32 and 34 as little-endian values
    // times 16, which works whichever place putTables ran.
    const std::size_t patternTable = std::size_t{static_cast<std::uint8_t>(out[32])} * 16 +
                                     std::size_t{static_cast<std::uint8_t>(out[33])} * 16 * 256;
    const std::size_t sampleTable = std::size_t{static_cast<std::uint8_t>(out[34])} * 16 +
                                    std::size_t{static_cast<std::uint8_t>(out[35])} * 16 * 256;
    for (std::size_t p = 0; p < patterns; ++p)
        put16(out, patternTable + 2 * p, static_cast<unsigned>(patternAt[p] / 16));
    for (std::size_t i = 0; i < samples; ++i)
        put16(out, sampleTable + 2 * i, static_cast<unsigned>(sampleAt[i] / 16));
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// STX candidates every 256 bytes, each with 64 patterns that start 16 bytes apart in a run of
/// 0xFF bytes: rows that never end, walked to the end of the file.
Bytes craftedStxPatterns(std::size_t size) {
    Bytes bytes(size, '\xFF');
    const std::size_t unit = 256; // header, pattern table at 64, one order at 224
    // Groups of candidates alternate with untouched 0xFF runs. A group is size / 2 in whole
    // 256-byte units, at least one unit and at most 1024: a 1 MiB file gives 2048 units, capped to
    // 1024, which is 256 KiB.
    const std::size_t group = std::max<std::size_t>(unit, std::min<std::size_t>(1024, size / 2 / unit) * unit);
    // The run after each group is half the size, at most 256 KiB, rounded down to 16; for 1 MiB it
    // is 256 KiB, so a group and its run span 512 KiB.
    const std::size_t run = std::min<std::size_t>(size / 2, 256 * 1024) / 16 * 16;
    for (std::size_t groupStart = 0; groupStart < size; groupStart += group + run) {
        for (std::size_t start = groupStart; start < groupStart + group && start + unit <= size; start += unit) {
            std::memset(bytes.data() + start, 0, unit);
            putRaw(bytes, start, "Crafted");
            putRaw(bytes, start + 20, "!Scream!");
            put16(bytes, start + 28, 64);
            put16(bytes, start + 32, 4);  // the pattern table at 64
            put16(bytes, start + 34, 4);  // no samples
            put16(bytes, start + 36, 12); // the channels at 192, the order at 224
            bytes[start + 42] = 64;
            put32(bytes, start + 44, 1);
            put16(bytes, start + 48, 64);
            put16(bytes, start + 52, 1);
            putRaw(bytes, start + 60, "SCRM");
            // Every candidate in a group points its 64 patterns 16 bytes apart into the run after
            // the group, as paragraphs counted from its own start. The group's first candidate,
            // with a 256-byte group, points pattern 0 at paragraph 16.
            for (std::size_t i = 0; i < 64; ++i)
                put16(bytes, start + 64 + 2 * i,
                      static_cast<std::uint16_t>((groupStart + group + 16 * i - start) / 16));
        }
    }
    return bytes;
}

} // namespace

// The first read-back module mixes 1000 8-bit frames, an empty sample and 300 16-bit frames; the
// second gives tablesAfterPatterns the 64-byte sample the header's comment asks for.
template <> FormatSamples formatSamples<ModuleKind::STX>() {
    return {
        .plain = [](const std::string& title) { return buildStx({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"STX with 8-bit and 16-bit samples",
                     buildStx({.title = "Full STX",
                               .patterns = 3,
                               .samples = {{.length = 1000}, {.length = 0}, {.length = 300, .sixteenBit = true}}}),
                     "stx", "Full STX"},
                    {"STX without pattern lengths, tables after the patterns",
                     buildStx({.title = "STX 1.1",
                               .samples = {{.length = 64}},
                               .lengthPrefix = false,
                               .tablesAfterPatterns = true}),
                     "stx", "STX 1.1"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({{"stx", buildStx({.title = "Seed STX",
                                                   .samples = {{.length = 30}, {.length = 10, .sixteenBit = true}}})},
                                 {"stx_tables_later", buildStx({.title = "Seed 1.1",
                                                                .patterns = 2,
                                                                .samples = {{.length = 70}},
                                                                .lengthPrefix = false,
                                                                .tablesAfterPatterns = true})}});
            },
        .crafted = {{"stx_patterns", craftedStxPatterns}},
    };
}

} // namespace zendrow::test

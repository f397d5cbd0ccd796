/*
 * Builds PolyTracker modules byte by byte from a PtmLayout and registers them, with a crafted
 * stress file, as the PTM row of the tests' format table. buildPtm fills a fixed 608-byte header,
 * appends one 80-byte header per sample, then the patterns and the sample data in the order
 * dataFirst picks. Each pattern's and sample's offset is patched back into those headers as its
 * bytes are appended. craftedPtmPatterns lays out groups of minimal headers whose pattern pointers
 * all lead into a run of 0xFF bytes after the group.
 */
#include "tests/support/ptm_builder.h"

#include <cstring>

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildPtm(const PtmLayout& layout) {
    const auto patterns = static_cast<std::size_t>(layout.patterns);
    const std::size_t samples = layout.samples.size();
    // The 608 bytes hold the fixed fields, 32 channel pannings at 64, 256 orders at 96 and the
    // pattern pointers at 352, which end where the first sample header starts, so the pointer
    // table has room for 128 patterns.
    Bytes out(608, '\0');
    putText(out, 0, layout.title, 28);
    put8(out, 28, 0x1A);
    put8(out, 29, 0x03);
    put8(out, 30, 0x02);
    put16(out, 32, static_cast<unsigned>(patterns));
    put16(out, 34, static_cast<unsigned>(samples));
    put16(out, 36, static_cast<unsigned>(patterns));
    put16(out, 38, static_cast<unsigned>(layout.channels));
    putText(out, 44, "PTMF", 4);
    for (int c = 0; c < 32; ++c)
        put8(out, 64 + static_cast<std::size_t>(c), c % 2 == 0 ? 3 : 12);
    for (std::size_t p = 0; p < 256; ++p)
        put8(out, 96 + p, p < patterns ? static_cast<unsigned>(p) : 0xFF);
    for (std::size_t i = 0; i < samples; ++i) {
        Bytes header(80, '\0');
        // The flags byte is 0 for an empty sample, else 1, with 0x10 added for 16-bit data.
        put8(header, 0, layout.samples[i].length != 0 ? (layout.samples[i].sixteenBit ? 0x11 : 0x01) : 0);
        putText(header, 1, "SAMPLE" + std::to_string(i + 1) + ".SMP", 12);
        put8(header, 13, 64);
        put16(header, 14, 8363);
        put32(header, 22, layout.samples[i].length);
        putText(header, 48, "Sample " + std::to_string(i + 1), 28);
        putText(header, 76, "PTMS", 4);
        out += header;
    }
    auto putData = [&] {
        for (std::size_t i = 0; i < samples; ++i) {
            if (layout.samples[i].length == 0)
                continue;
            // The data's absolute file offset goes into the header's field at 18 just before the
            // data is appended, so it is right whichever of patterns or data comes first; sample
            // data is not aligned.
            put32(out, 608 + 80 * i + 18, static_cast<std::uint32_t>(out.size()));
            // Without a fill, the two bytes 0x01 0xFF repeat up to the sample's length.
            out += repeated(layout.samples[i].fill.empty() ? Bytes("\x01\xFF", 2) : layout.samples[i].fill,
                            layout.samples[i].length);
        }
    };
    if (layout.dataFirst)
        putData();
    for (std::size_t p = 0; p < patterns; ++p) {
        // Patterns are addressed in 16-byte units: with one pattern and one sample the headers end
        // at 608 + 80 = 688, already a multiple of 16, so the pointer is 43 and the pattern's 67
        // bytes end at 755, where later sample data starts.
        out.resize((out.size() + 15) / 16 * 16, '\0');
        put16(out, 352 + 2 * p, static_cast<unsigned>(out.size() / 16));
        // Row 0, channel 1: C-5 with sample 1; the other 63 rows empty.
        out += Bytes("\x20\x3D\x01\x00", 4) + Bytes(63, '\0');
    }
    if (!layout.dataFirst)
        putData();
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// PTM candidates every 688 bytes, each with 128 patterns that start 16 bytes apart in a run of
/// 0xFF bytes: rows that never end, walked to the end of the file.
Bytes craftedPtmPatterns(std::size_t size) {
    Bytes bytes(size, '\xFF');
    const std::size_t unit = 608 + 80; // header and one empty sample
    // A group is capped at 512 candidates: for a 1 MiB file it is 512 × 688 = 352256 bytes, and
    // the farthest pointer, from a group's first candidate to its 128th pattern, is (352256 + 16 ×
    // 127) / 16 = 22143 paragraphs, within 16 bits; as 688 = 43 × 16, every pointer divides
    // exactly.
    const std::size_t group = std::max<std::size_t>(unit, std::min<std::size_t>(512, size / 2 / unit) * unit);
    // The run is half the file, at most 256 KiB, rounded down to 16 bytes; the next group begins
    // after it.
    const std::size_t run = std::min<std::size_t>(size / 2, 256 * 1024) / 16 * 16;
    for (std::size_t groupStart = 0; groupStart < size; groupStart += group + run) {
        for (std::size_t start = groupStart; start < groupStart + group && start + unit <= size; start += unit) {
            // Each candidate zeroes its own 688 bytes, so its one sample header is empty and its
            // single order plays pattern 0.
            std::memset(bytes.data() + start, 0, unit);
            putRaw(bytes, start, "Crafted");
            bytes[start + 28] = 0x1A;
            put16(bytes, start + 32, 1);
            put16(bytes, start + 34, 1);
            put16(bytes, start + 36, 128);
            put16(bytes, start + 38, 4);
            putRaw(bytes, start + 44, "PTMF");
            for (std::size_t i = 0; i < 128; ++i)
                put16(bytes, start + 352 + 2 * i,
                      static_cast<std::uint16_t>((groupStart + group + 16 * i - start) / 16));
        }
    }
    return bytes;
}

} // namespace

// Registers the PTM builders: a titled module, read-back cases with the type and title expected,
// fuzz seeds passed through withCuts, and the crafted pattern file.
template <> FormatSamples formatSamples<ModuleKind::PTM>() {
    return {
        .plain = [](const std::string& title) { return buildPtm({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"PTM with 8-bit and 16-bit samples",
                     buildPtm({.title = "Full PTM",
                               .channels = 8,
                               .patterns = 3,
                               .samples = {{.length = 1000}, {.length = 0}, {.length = 600, .sixteenBit = true}}}),
                     "ptm", "Full PTM"},
                    {"PTM with sample data first",
                     buildPtm({.title = "Data first", .samples = {{.length = 64}}, .dataFirst = true}), "ptm",
                     "Data first"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts(
                    {{"ptm", buildPtm({.title = "Seed PTM",
                                       .samples = {{.length = 30}, {.length = 0}, {.length = 8, .sixteenBit = true}}})},
                     {"ptm_data_first", buildPtm({.title = "Seed data first",
                                                  .patterns = 2,
                                                  .samples = {{.length = 9}},
                                                  .dataFirst = true})}});
            },
        .crafted = {{"ptm_patterns", craftedPtmPatterns}},
    };
}

} // namespace zendrow::test

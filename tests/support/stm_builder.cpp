/*
 * Builds STM modules from a StmLayout and registers them as the STM row of the tests' table.
 * buildStm sizes a header holding 31 sample headers and a 64- or 128-entry order table chosen by
 * minor version, then appends each pattern as 256 cells. It then fills in the sample headers and
 * appends each non-empty sample's data on a 16-byte boundary, patching its paragraph offset back
 * into its header.
 */
#include "tests/support/stm_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildStm(const StmLayout& layout) {
    const auto patterns = static_cast<std::size_t>(layout.patterns);
    // Minor version 0 gets a 64-entry order table, any other version 128.
    const std::size_t orders = layout.minorVersion == 0 ? 64 : 128;
    Bytes out(48 + 31 * 32 + orders, '\0');
    putText(out, 0, layout.title, 20);
    putText(out, 20, layout.tracker, 8);
    put8(out, 28, 0x1A);
    put8(out, 29, 2);
    put8(out, 30, 2);
    put8(out, 31, static_cast<unsigned>(layout.minorVersion));
    put8(out, 32, 0x60); // speed 6
    put8(out, 33, static_cast<unsigned>(patterns));
    put8(out, 34, 64);
    for (std::size_t i = 0; i < orders; ++i)
        put8(out, 48 + 31 * 32 + i, i < patterns ? static_cast<unsigned>(i) : 99);

    // Packed cells shrink an empty cell to the single byte 0xFB, so a pattern takes 4 + 255 = 259
    // bytes instead of 1024.
    const Bytes emptyCell = layout.packedCells ? Bytes("\xFB") : Bytes("\xFF\x01\x80\x00", 4);
    for (std::size_t p = 0; p < patterns; ++p) {
        // Row 0, channel 1: C-3 with sample 1 at full volume; every other cell empty.
        out += Bytes("\x30\x08\x80\x00", 4);
        for (int cell = 1; cell < 64 * 4; ++cell)
            out += emptyCell;
    }
    for (std::size_t i = 0; i < layout.samples.size(); ++i) {
        const std::size_t header = 48 + 32 * i;
        putText(out, header, "SAMPLE" + std::to_string(i + 1) + ".SMP", 12);
        put16(out, header + 20, 0xFFFF); // no loop
        put8(out, header + 22, 64);
        put16(out, header + 24, 8363);
        // Empty samples keep their header's offset and length at 0 and add no data.
        if (layout.samples[i] == 0)
            continue;
        // With 128 orders and three unpacked patterns, the first sample's data starts at 1168 + 3
        // × 1024 = 4240, already aligned, at paragraph 265.
        out.resize((out.size() + 15) / 16 * 16, '\0');
        put16(out, header + 14, static_cast<unsigned>(out.size() / 16));
        put16(out, header + 16, layout.samples[i]);
        out += repeated(layout.fill.empty() ? Bytes("\x10\x70", 2) : layout.fill, layout.samples[i]);
    }
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// STM candidates back to back, each with 64 patterns: each walks its patterns' 16384 cells
/// through the candidates after it.
Bytes craftedStmPatterns(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t unit = 48 + 31 * 32 + 128; // header, sample headers, orders
    for (std::size_t start = 0; start + unit <= size; start += unit) {
        putRaw(bytes, start, "Crafted");
        // Bytes 28 to 34 match buildStm's fields: 0x1A, then 2 and 2 at 29 and 30, minor version
        // 0x15, speed 0x60, 64 patterns and volume 64. The nonzero minor version gives each
        // candidate the 128-entry order table the unit assumes, all zeros, so every order plays
        // pattern 0.
        putRaw(bytes, start + 20, "!Scream!\x1a\x02\x02\x15\x60\x40\x40");
    }
    return bytes;
}

} // namespace

// Registers the STM builders: a titled module, read-back cases including a minor version 0 module,
// fuzz seeds with unpacked and packed cells, and the crafted pattern file.
template <> FormatSamples formatSamples<ModuleKind::STM>() {
    return {
        .plain = [](const std::string& title) { return buildStm({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"STM with samples", buildStm({.title = "Full STM", .patterns = 3, .samples = {1000, 0, 500}}),
                     "stm", "Full STM"},
                    {"STM 2.00 by BMOD2STM", buildStm({.title = "Old STM", .tracker = "BMOD2STM", .minorVersion = 0}),
                     "stm", "Old STM"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts(
                    {{"stm", buildStm({.title = "Seed STM", .samples = {30, 0, 20}})},
                     {"stm_packed",
                      buildStm({.title = "Seed packed", .tracker = "SWavePro", .packedCells = true, .samples = {9}})}});
            },
        .crafted = {{"stm_patterns", craftedStmPatterns}},
    };
}

} // namespace zendrow::test

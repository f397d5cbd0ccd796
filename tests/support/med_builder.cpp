/*
 * Builds OctaMED MMD0 to MMD3 test modules in one buffer. It writes a 52-byte header and a song of
 * 63 sample headers and song fields, with a section and sequence structure from MMD2 on. Then come
 * the block and sample pointer arrays, an optional expansion holding the song name, the blocks and
 * the instruments. Each pointer is an offset from the buffer's start, patched into an earlier
 * field with putBe32 once its target's place is known. writeInstruments gathers the instruments'
 * offsets in instrumentAt, before or after everything else by samplesFirst, and they reach the
 * sample array only at the end. The header's length field is written last.
 */
#include "tests/support/med_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {} // namespace

Bytes buildMed(const MedLayout& layout) {
    const auto tracks = static_cast<std::size_t>(layout.tracks);
    const std::size_t blocks = static_cast<std::size_t>(layout.blocks);
    Bytes out(52, '\0');
    // Writes "MMD" and the version's digits over the first four bytes; one digit keeps the header
    // at 52 bytes.
    out.replace(0, 4, "MMD" + std::to_string(layout.version));

    std::vector<std::uint32_t> instrumentAt;
    auto writeInstruments = [&] {
        for (const MedSample& sample : layout.samples) {
            // An empty slot records a pointer of 0 and writes nothing; any other records its
            // header's offset.
            instrumentAt.push_back(sample.length != 0 ? static_cast<std::uint32_t>(out.size()) : 0);
            if (sample.length == 0)
                continue;
            // A u32 length, a u16 type (0x10 for 16-bit), then length bytes of fill; an odd end is
            // padded so the next part starts even.
            out += u32be(sample.length) + u16be(sample.sixteenBit ? 0x10 : 0) + repeated(sample.fill, sample.length);
            if (out.size() % 2 != 0)
                out += '\0';
        }
    };
    if (layout.samplesFirst)
        writeInstruments();

    // The song: 63 sample headers, then the song proper.
    const std::size_t song = out.size();
    // Header offset 8 points at the song: 52 normally, or past the instruments when samplesFirst.
    putBe32(out, 8, static_cast<std::uint32_t>(song));
    // 63 × 8 = 504 bytes of sample headers, then 284 of song fields: 788 in all.
    out += Bytes(63 * 8 + 284, '\0');
    for (std::size_t i = 0; i < layout.samples.size(); ++i)
        out[song + 8 * i + 6] = 64; // volume
    // The block count sits right after the 504 bytes of sample headers.
    putBe16(out, song + 504, static_cast<unsigned>(blocks));
    putBe16(out, song + 764, 125); // tempo
    out[song + 769] = 6;           // ticks a row
    for (std::size_t i = 0; i < 16; ++i)
        out[song + 770 + i] = 64;
    out[song + 786] = 64;
    out[song + 787] = static_cast<char>(layout.samples.size());
    if (layout.version < 2) {
        // Versions 0 and 1 keep a plain play sequence at song + 506: its length, then one byte per
        // block, so 2 blocks give 2, then 0 and 1.
        putBe16(out, song + 506, static_cast<unsigned>(blocks));
        for (std::size_t i = 0; i < blocks; ++i)
            out[song + 508 + i] = static_cast<char>(i);
    } else {
        // One section playing one sequence of the blocks in order.
        putBe16(out, song + 506, 1);
        putBe16(out, song + 508 + 12, static_cast<unsigned>(tracks));
        putBe16(out, song + 508 + 14, 1);
        // The sequence: 32 zero bytes, two zero u32s, a u16 count, then one u16 block number per
        // block.
        const std::size_t sequence = out.size();
        out += Bytes(32, '\0') + u32be(0) + u32be(0) + u16be(static_cast<unsigned>(blocks));
        for (std::size_t i = 0; i < blocks; ++i)
            out += u16be(static_cast<unsigned>(i));
        // song + 508 points at a one-entry table holding the sequence's offset.
        putBe32(out, song + 508, static_cast<std::uint32_t>(out.size()));
        out += u32be(static_cast<std::uint32_t>(sequence));
        // song + 512 points at a single u16 of 0, the one section choosing sequence 0.
        putBe32(out, song + 508 + 4, static_cast<std::uint32_t>(out.size()));
        out += u16be(0);
        // song + 516 points at one volume byte per track.
        putBe32(out, song + 508 + 8, static_cast<std::uint32_t>(out.size()));
        out += Bytes(tracks, '\x40'); // track volumes
    }

    // The tables and the song name before the blocks and instruments, as OctaMED stores them.
    const std::size_t blockArray = out.size();
    // Header offset 16 points at one u32 per block, filled in by the block loop.
    putBe32(out, 16, static_cast<std::uint32_t>(blockArray));
    out += Bytes(4 * blocks, '\0');
    const std::size_t sampleArray = out.size();
    // With no samples, header offset 24 stays 0 and no array is written; instrumentAt is then
    // empty too, so nothing is patched there.
    if (!layout.samples.empty()) {
        putBe32(out, 24, static_cast<std::uint32_t>(sampleArray));
        out += Bytes(4 * layout.samples.size(), '\0');
    }
    if (!layout.title.empty()) {
        const std::size_t expansion = out.size();
        // An 80-byte expansion whose offsets 44 and 48 hold the name's offset and its length with
        // the terminator: "MMD0 song" gives 10.
        putBe32(out, 32, static_cast<std::uint32_t>(expansion));
        out += Bytes(80, '\0');
        putBe32(out, expansion + 44, static_cast<std::uint32_t>(out.size()));
        putBe32(out, expansion + 48, static_cast<std::uint32_t>(layout.title.size() + 1));
        out += layout.title + '\0';
        if (out.size() % 2 != 0)
            out += '\0';
    }

    for (std::size_t i = 0; i < blocks; ++i) {
        putBe32(out, blockArray + 4 * i, static_cast<std::uint32_t>(out.size()));
        // MMD0 has 3-byte cells behind a 2-byte block header (track count, last row 63); later
        // versions have 4-byte cells behind 8 bytes (u16 tracks, u16 last row, u32 0). With 4
        // tracks that is 770 or 1032 bytes a block.
        const std::size_t cell = layout.version == 0 ? 3 : 4;
        Bytes rows(64 * tracks * cell, '\0');
        rows[0] = 0x19; // a note with sample 1
        if (layout.version == 0) {
            rows[1] = 0x10;
            out += static_cast<char>(tracks) + Bytes(1, '\x3f') + rows;
        } else {
            rows[1] = 0x01;
            out += u16be(static_cast<unsigned>(tracks)) + u16be(63) + u32be(0) + rows;
        }
    }
    if (!layout.samplesFirst)
        writeInstruments();
    // Patched only now, since the instruments may come after the sample array.
    for (std::size_t i = 0; i < instrumentAt.size(); ++i)
        putBe32(out, sampleArray + 4 * i, instrumentAt[i]);
    // Header offset 4 holds the whole buffer's size, so nothing follows the module.
    putBe32(out, 4, static_cast<std::uint32_t>(out.size()));
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// Groups of up to 256 MMD1 candidates, each one's block array the same table after its group:
/// up to 32767 entries that all land in the run of valid block headers after the table, the last
/// entry 0, so that every candidate reads every block header and is turned down.
Bytes craftedMedBlocks(std::size_t size) {
    Bytes bytes(size, '\0');
    // 52 + 504 + 284 = 840 bytes a candidate.
    const std::size_t unit = 52 + 63 * 8 + 284; // header and song
    // Each entry takes 4 bytes of the table: size 100000 gives 6250 blocks and a 25000-byte table.
    const std::size_t blocks = std::min<std::size_t>(0x7FFF, size / 16);
    for (std::size_t group = 0;;) {
        // Room left after the table and 16 spare bytes; each candidate needs unit bytes before the
        // table and unit more in the run. For size 100000 the first group has 74984 bytes of room,
        // enough for 44 candidates.
        const std::size_t room = size - std::min(size, group + 4 * blocks + 16);
        const std::size_t candidates = std::min<std::size_t>(256, room / (2 * unit));
        if (candidates == 0)
            break;
        const std::size_t table = group + candidates * unit;
        const std::size_t run = table + 4 * blocks; // block headers of 1 track and 2 rows at every even offset
        const std::size_t end = run + candidates * unit + 16;
        // Sets every odd byte to 1, so from run on each even offset begins a big-endian u16 of 1.
        for (std::size_t at = run; at + 1 < end; at += 2)
            bytes[at + 1] = 1;
        // The entries are relative to each candidate's start, so run - group lands k × unit into
        // the run for the k-th candidate; that is why the run reaches candidates × unit + 16 bytes
        // past its start. The last entry stays 0.
        for (std::size_t i = 0; i + 1 < blocks; ++i)
            putBe32(bytes, table + 4 * i, static_cast<std::uint32_t>(run - group));
        for (std::size_t start = group; start < table; start += unit) {
            putRaw(bytes, start, "MMD1");
            // The module's length reaches to the end of its group.
            putBe32(bytes, start + 4, static_cast<std::uint32_t>(end - start));
            putBe32(bytes, start + 8, 52);
            putBe32(bytes, start + 16, static_cast<std::uint32_t>(table - start));
            bytes[start + 52 + 504] = static_cast<char>(blocks >> 8);
            bytes[start + 52 + 505] = static_cast<char>(blocks & 0xFF);
        }
        // The next group starts where this one's run ends, until no room is left for a candidate.
        group = end;
    }
    return bytes;
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::MED>() {
    return {
        .plain = [](const std::string& title) { return buildMed({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"MED, MMD0",
                     buildMed({.title = "MMD0 song", .blocks = 2, .samples = {{.length = 100}, {.length = 0}}}), "med",
                     "MMD0 song"},
                    {"MED, MMD1, instruments first",
                     buildMed({.title = "MMD1 song",
                               .version = 1,
                               .tracks = 8,
                               .samples = {{.length = 64}, {.length = 300, .sixteenBit = true}},
                               .samplesFirst = true}),
                     "med", "MMD1 song"},
                    {"MED, MMD2",
                     buildMed({.title = "MMD2 song", .version = 2, .blocks = 2, .samples = {{.length = 64}}}), "med",
                     "MMD2 song"},
                    {"MED, MMD3",
                     buildMed({.title = "MMD3 song", .version = 3, .tracks = 16, .samples = {{.length = 64}}}), "med",
                     "MMD3 song"},
                };
            },
        .fuzzSeeds =
            [] {
                return std::vector<FuzzSeed>{
                    {"med", buildMed({.title = "Seed MED", .version = 1, .samples = {{.length = 16, .fill = "MMD0"}}})},
                    {"med_mmd2_cut",
                     buildMed({.title = "Seed MMD2", .version = 2, .samples = {{.length = 32}}}).substr(0, 1200)},
                };
            },
        .crafted = {{"med_blocks", craftedMedBlocks}},
    };
}

} // namespace zendrow::test

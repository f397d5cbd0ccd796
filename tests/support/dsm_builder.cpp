/*
 * Writes DSM modules inside a RIFF container for the tests and supplies the DSM row of their
 * table. buildDsm writes a 192-byte SONG chunk, an INST chunk per sample and a PATT chunk per
 * pattern, each through chunk, and puts them after "DSMF" in the order patternsFirst picks. The
 * crafted input writes its candidates directly into a zeroed buffer.
 */
#include "tests/support/dsm_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {

Bytes chunk(std::string_view id, const Bytes& data) {
    // Chunk sizes are little-endian u32s and cover the data only, not the 8-byte header.
    return Bytes(id) + u32le(static_cast<std::uint32_t>(data.size())) + data;
}

} // namespace

Bytes buildDsm(const DsmLayout& layout) {
    Bytes song(192, '\0');
    writer::putText(song, 0, layout.title, 28);
    writer::put16(song, 28, 0x40);
    // The pattern count goes to offsets 36 and 40; the crafted input's 256 is the one at 40.
    writer::put16(song, 36, static_cast<unsigned>(layout.patterns));
    writer::put16(song, 38, static_cast<unsigned>(layout.samples.size()));
    writer::put16(song, 40, static_cast<unsigned>(layout.patterns));
    writer::put16(song, 42, static_cast<unsigned>(layout.channels));
    writer::put8(song, 44, 64);
    writer::put8(song, 45, 0x80);
    writer::put8(song, 46, 6);
    writer::put8(song, 47, 125);
    for (int c = 0; c < 16; ++c)
        writer::put8(song, 48 + static_cast<std::size_t>(c), c % 2 == 0 ? 0x20 : 0x60);
    for (int i = 0; i < 128; ++i)
        writer::put8(song, 64 + static_cast<std::size_t>(i), i < layout.patterns ? static_cast<unsigned>(i) : 0xFF);

    Bytes instruments;
    for (std::size_t i = 0; i < layout.samples.size(); ++i) {
        Bytes header(64, '\0');
        writer::putText(header, 0, "SAMPLE.RAW", 13);
        writer::put8(header, 15, 64);
        writer::put32(header, 16, layout.samples[i]);
        writer::put32(header, 32, 8363);
        writer::putText(header, 36, "Sample " + std::to_string(i + 1), 28);
        // The sample data is the two bytes 0x80, 0x81 repeated to the sample's length.
        instruments += chunk("INST", header + repeated("\x80\x81", layout.samples[i]));
    }
    Bytes patterns;
    for (int i = 0; i < layout.patterns; ++i) {
        // Row 0: channel 0 with a note and instrument 1; 64 row ends.
        const Bytes rows = Bytes("\xc0\x31\x01", 3) + Bytes(64, '\0');
        // The stored size counts its own two bytes: 67 bytes of rows give 69.
        patterns += chunk("PATT", u16le(static_cast<std::uint16_t>(rows.size() + 2)) + rows);
    }
    const Bytes body =
        "DSMF" + chunk("SONG", song) + (layout.patternsFirst ? patterns + instruments : instruments + patterns);
    // riffSizeAdded moves the RIFF size away from the body's true length.
    return "RIFF" + u32le(static_cast<std::uint32_t>(body.size() + layout.riffSizeAdded)) + body;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// A DSM candidate every 220 bytes, each inside the data of a PATT chunk of a run of such chunks
/// to the end of the file: every candidate walks 256 chunks after it and is turned down at the
/// 257th, one more than its song says.
Bytes craftedDsmChunks(std::size_t size) {
    Bytes bytes(size, '\0');
    for (std::size_t at = 0; at + 220 <= size; at += 220) {
        putRaw(bytes, at, "PATT");
        // 212 = 220 - 8, so each PATT chunk ends exactly where the next candidate's begins, and a
        // walk from any candidate steps through every later one.
        put32(bytes, at + 4, 212);
        // Inside that chunk's data sits a candidate: RIFF with a huge size, DSMF, and a 192-byte
        // SONG chunk filling the rest of the 220 bytes.
        putRaw(bytes, at + 8, "RIFF");
        put32(bytes, at + 12, 0xFFFFFFF0);
        putRaw(bytes, at + 16,
               "DSMF"
               "SONG");
        put32(bytes, at + 24, 192);
        putRaw(bytes, at + 28, "Crafted");
        // The song's u16 at offset 40 says 256; bytes after the last whole 220-byte block stay
        // zero.
        put16(bytes, at + 28 + 40, 256);
    }
    return bytes;
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::DSM>() {
    return {
        .plain = [](const std::string& title) { return buildDsm({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"DSM", buildDsm({.title = "Full DSM", .channels = 8, .patterns = 3, .samples = {1000, 0, 300}}),
                     "dsm", "Full DSM"},
                    {"DSM with its patterns first",
                     buildDsm({.title = "Patterns first", .patterns = 2, .samples = {500}, .patternsFirst = true}),
                     "dsm", "Patterns first"},
                };
            },
        .fuzzSeeds =
            [] {
                return std::vector<FuzzSeed>{
                    {"dsm", buildDsm({.title = "Seed DSM", .samples = {20}})},
                    {"dsm_patterns_first",
                     buildDsm({.title = "Patterns first", .patterns = 2, .samples = {9}, .patternsFirst = true})},
                };
            },
        .crafted = {{"dsm_chunks", craftedDsmChunks}},
    };
}

} // namespace zendrow::test

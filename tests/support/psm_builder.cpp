/*
 * Builds the two PSM layouts for the tests and adds the format's rows to the tests' table.
 * buildPsm writes the chunked form: a "PSM " header whose chunks hold the song with its order
 * list, one DSMP per sample and one PBOD per pattern. buildPsm16 writes the older form: a 146-byte
 * header, then tagged tables and raw sample data. The header's pointers and the sample headers are
 * filled in once their offsets are known. In both forms, layout.tablesLast moves the patterns, and
 * in the older form the sample data too, ahead of the other tables.
 */
#include "tests/support/psm_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {

Bytes chunk(std::string_view id, const Bytes& data) {
    // The little-endian size counts the data only, not the 8-byte id and size.
    return Bytes(id) + u32le(static_cast<std::uint32_t>(data.size())) + data;
}

std::string patternId(int i) {
    std::string id = "P" + std::to_string(i);
    // Padded with spaces to 4 bytes, so pattern 0 is "P0  " and pattern 12 is "P12 ".
    id.resize(4, ' ');
    return id;
}

} // namespace

Bytes buildPsm(const PsmLayout& layout) {
    // Each pattern adds 5 bytes: a 0x01 byte followed by its 4-byte id.
    Bytes orderList = u16le(0);
    for (int i = 0; i < layout.patterns; ++i)
        orderList += "\x01" + patternId(i);
    orderList += Bytes("\x07\x06\x08\x7d\x00", 5); // speed 6, tempo 125, end
    // "MAINSONG " is 9 bytes, the same name that SDFT names below, followed by a 1 byte and the
    // channel count.
    Bytes songHeader = Bytes("MAINSONG ", 9) + '\x01' + static_cast<char>(layout.channels);
    const Bytes song = chunk("SONG", songHeader + chunk("DATE", "940902") + chunk("OPLH", orderList));

    Bytes samples;
    for (std::size_t i = 0; i < layout.samples.size(); ++i) {
        Bytes header(96, '\0');
        writer::put8(header, 0, 0x80);
        writer::putText(header, 1, "SONG", 8);
        // The ids cycle through INS0 to INS9, so more than 10 samples repeat them.
        writer::putText(header, 9, "INS" + std::to_string(i % 10), 4);
        writer::putText(header, 13, "Sample " + std::to_string(i + 1), 33);
        writer::put16(header, 52, static_cast<unsigned>(i));
        writer::put32(header, 54, layout.samples[i]);
        writer::put32(header, 62, 0xFFFFFFFF);
        writer::put8(header, 68, 64);
        writer::put32(header, 73, 8363);
        // A zero-length sample still gets its 96-byte header inside a DSMP chunk.
        samples += chunk("DSMP", header + repeated("\x01\xff", layout.samples[i]));
    }

    Bytes patterns;
    for (int i = 0; i < layout.patterns; ++i) {
        Bytes rows;
        // Each of the 64 rows is only a u16 of 2.
        for (int row = 0; row < 64; ++row)
            rows += u16le(2);
        const Bytes body = patternId(i) + u16le(64) + rows;
        // The inner size counts its own 4 bytes: the 4-byte id, the u16 row count and 128 row
        // bytes make 134, stored as 138.
        patterns += chunk("PBOD", u32le(static_cast<std::uint32_t>(body.size() + 4)) + body);
    }

    const Bytes start = chunk("SDFT", "MAINSONG");
    const Bytes named = chunk("TITL", layout.title);
    // With tablesLast the patterns come before the title, song and samples; otherwise they come
    // last.
    const Bytes chunks =
        layout.tablesLast ? start + patterns + named + song + samples : start + named + song + samples + patterns;
    // The size after "PSM " counts the "FILE" tag and every chunk.
    return "PSM " + u32le(static_cast<std::uint32_t>(chunks.size() + 4)) + "FILE" + chunks;
}

Bytes buildPsm16(const PsmLayout& layout) {
    // Offsets 82 to 105 hold pointers and a byte count that are filled in below.
    Bytes out(146, '\0');
    writer::putRaw(out, 0, "PSM\xFE");
    writer::putText(out, 4, layout.title, 59);
    writer::put8(out, 63, 0x1A);
    writer::put8(out, 65, 0x10);
    writer::put8(out, 67, 6);
    writer::put8(out, 68, 125);
    writer::put8(out, 69, 255);
    const auto samples = static_cast<std::uint32_t>(layout.samples.size());
    // All three of these 16-bit fields take the pattern count.
    writer::put16(out, 70, static_cast<unsigned>(layout.patterns));
    writer::put16(out, 72, static_cast<unsigned>(layout.patterns));
    writer::put16(out, 74, static_cast<unsigned>(layout.patterns));
    writer::put16(out, 76, samples);
    writer::put16(out, 78, static_cast<unsigned>(layout.channels));
    writer::put16(out, 80, static_cast<unsigned>(layout.channels));

    Bytes orders;
    for (int i = 0; i < layout.patterns; ++i)
        orders += static_cast<char>(i);
    Bytes patterns;
    for (int i = 0; i < layout.patterns; ++i) {
        // 64 rows that each end at once; 68 bytes, padded to 80.
        Bytes pattern = u16le(68) + '\x40' + static_cast<char>(layout.channels) + Bytes(64, '\0');
        pattern.resize(80, '\0');
        patterns += pattern;
    }
    Bytes data;
    for (std::uint32_t length : layout.samples)
        data += repeated("\x02\xfe", length);

    // Writes the 4-byte tag and returns the offset just after it, so the header's pointers reach
    // the table rather than its tag.
    auto append = [&](std::string_view id, const Bytes& body) {
        out += id;
        const auto at = static_cast<std::uint32_t>(out.size());
        out += body;
        return at;
    };
    // The sample data has no tag, and its offset starts the running sample offsets.
    auto appendData = [&]() {
        const auto at = static_cast<std::uint32_t>(out.size());
        out += data;
        return at;
    };
    std::uint32_t dataAt = 0, patternsAt = 0;
    // With tables last, the data sits right after the 146-byte header, so dataAt is 146, and PPAT
    // follows it.
    if (layout.tablesLast) {
        dataAt = appendData();
        patternsAt = append("PPAT", patterns);
    }
    writer::put32(out, 82, append("PORD", orders));
    writer::put32(out, 86, append("PPAN", Bytes(static_cast<std::size_t>(layout.channels), '\x08')));
    // 64 zero bytes per sample, filled in below once dataAt is known.
    const std::uint32_t headersAt = append("PSAH", Bytes(64 * samples, '\0'));
    if (!layout.tablesLast) {
        patternsAt = append("PPAT", patterns);
        dataAt = appendData();
    }
    writer::put32(out, 90, patternsAt);
    writer::put32(out, 94, headersAt);
    // Each pattern takes 80 bytes, so this is 80 times the pattern count.
    writer::put32(out, 102, static_cast<std::uint32_t>(patterns.size()));
    // The offsets run on through the data: lengths 700, 0 and 64 give dataAt, dataAt + 700 and
    // dataAt + 700.
    for (std::uint32_t i = 0, offset = dataAt; i < samples; offset += layout.samples[i], ++i) {
        const std::size_t at = headersAt + 64 * i;
        writer::putText(out, at, "SAMPLE.SMP", 13);
        writer::putText(out, at + 13, "Sample " + std::to_string(i + 1), 24);
        writer::put32(out, at + 37, offset);
        writer::put16(out, at + 45, i + 1);
        writer::put8(out, at + 47, 0x08); // unsigned
        writer::put32(out, at + 48, layout.samples[i]);
        writer::put8(out, at + 60, 0x78);
        writer::put8(out, at + 61, 64);
        writer::put16(out, at + 62, 8363);
    }
    // Without a comment, offset 98 stays 0 and nothing is appended.
    if (!layout.comment.empty()) {
        writer::put32(out, 98, static_cast<std::uint32_t>(out.size()));
        out += u16le(static_cast<std::uint16_t>(layout.comment.size())) + layout.comment;
    }
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// A chunked PSM candidate every 20 bytes, each inside the data of a DSMP chunk of a run of such
/// chunks to the end of the file: every candidate walks the chunks after it, and none has a song.
Bytes craftedPsmChunks(std::size_t size) {
    Bytes bytes(size, '\0');
    // Every 20-byte step is a DSMP chunk of 12 data bytes. A PSM candidate sits 8 bytes in, with
    // bytes 12 to 15 left zero, and the next DSMP begins right after its FILE tag.
    for (std::size_t at = 0; at + 20 <= size; at += 20) {
        putRaw(bytes, at, "DSMP");
        put32(bytes, at + 4, 12);
        putRaw(bytes, at + 8, "PSM ");
        putRaw(bytes, at + 16, "FILE");
    }
    return bytes;
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::PSM>() {
    // plain builds the older form with the caller's title.
    return {
        .plain = [](const std::string& title) { return buildPsm16({.title = title}); },
        .readBack =
            [] {
                // Each form is read back once in its usual order and once with its tables last.
                // Three of the modules include a zero-length sample.
                return std::vector<ReadBackModule>{
                    {"chunked PSM",
                     buildPsm({.title = "New PSM", .channels = 8, .patterns = 3, .samples = {1000, 0, 300}}), "psm",
                     "New PSM"},
                    {"chunked PSM with its song last",
                     buildPsm({.title = "Song last", .samples = {10}, .tablesLast = true}), "psm", "Song last"},
                    {"older PSM",
                     buildPsm16({.title = "Old PSM",
                                 .channels = 6,
                                 .patterns = 2,
                                 .samples = {700, 0, 64},
                                 .comment = "Made for the tests."}),
                     "psm", "Old PSM"},
                    {"older PSM with its tables last",
                     buildPsm16({.title = "Tables last", .samples = {99}, .tablesLast = true}), "psm", "Tables last"},
                };
            },
        .fuzzSeeds =
            [] {
                return std::vector<FuzzSeed>{
                    {"psm", buildPsm({.title = "Seed PSM", .samples = {20}})},
                    {"psm_song_last", buildPsm({.title = "Song last", .tablesLast = true})},
                    {"psm16", buildPsm16({.title = "Seed PSM16", .samples = {20}, .comment = "c"})},
                    {"psm16_tables_last", buildPsm16({.title = "Tables last", .samples = {9}, .tablesLast = true})},
                };
            },
        .crafted = {{"psm_chunks", craftedPsmChunks}},
    };
}

} // namespace zendrow::test

/*
 * Builds Oktalyzer test modules, an 8-byte signature followed by big-endian IFF chunks, and adds
 * the format's rows to the tests' table. buildOkt makes the song chunks from the layout, one
 * 64-row "PBOD" per pattern and one "SBOD" per non-empty sample. It hands them, tagged with their
 * ids, to storeChunks together with layout.chunkOrder. craftedOktChunks lays out groups of minimal
 * candidates whose pattern chunk runs into a shared block of empty chunks.
 */
#include "tests/support/okt_builder.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {} // namespace

Bytes oktChunk(std::string_view id, const Bytes& payload) {
    // The id is copied as is, so any other length would shift the size field and the payload.
    if (id.size() != 4)
        throw std::invalid_argument("an IFF chunk id has 4 bytes");
    // The size counts the payload only, not the 8-byte id and size.
    return Bytes(id) + u32be(static_cast<std::uint32_t>(payload.size())) + payload;
}

Bytes buildOkt(const OktLayout& layout) {
    Bytes tracks;
    // One u16 per track, 1 for each of the first pairedTracks tracks. Each such track adds a
    // channel, so 2 gives 6 channels.
    for (int track = 0; track < 4; ++track)
        tracks += u16be(track < layout.pairedTracks ? 1 : 0);
    const std::size_t channels = 4 + static_cast<std::size_t>(layout.pairedTracks);

    Bytes headers;
    // Each header is 32 bytes: a 20-byte name and 12 bytes of fields. Slots past layout.samples,
    // and samples of length 0, get an unnamed header of length 0.
    for (int i = 0; i < layout.sampleSlots; ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        const std::uint32_t length = index < layout.samples.size() ? layout.samples[index].length : 0;
        Bytes header = length != 0 ? "Sample " + std::to_string(i + 1) : "";
        header.resize(20, '\0');
        header += u32be(length) + u16be(0) + u16be(0) + u16be(64) + u16be(1); // no loop, full volume, 8-bit
        headers += header;
    }
    Bytes orders(128, '\0');
    for (int i = 0; i < layout.patterns; ++i)
        orders[static_cast<std::size_t>(i)] = static_cast<char>(i);

    std::vector<StoredChunk> chunks = {
        {"CMOD", oktChunk("CMOD", tracks)},
        {"SAMP", oktChunk("SAMP", headers)},
        {"SPEE", oktChunk("SPEE", u16be(6))},
        {"SLEN", oktChunk("SLEN", u16be(static_cast<unsigned>(layout.patterns)))},
        {"PLEN", oktChunk("PLEN", u16be(static_cast<unsigned>(std::max(layout.patterns, 1))))},
        {"PATT", oktChunk("PATT", orders)}};
    std::vector<Bytes> patterns;
    for (int i = 0; i < layout.patterns; ++i) {
        // Row 0, channel 1: note 13 with sample 1; every other cell empty.
        Bytes rows(64 * channels * 4, '\0');
        rows[0] = 13;
        rows[1] = 0;
        // Each cell is 4 bytes, so 4 channels give 1024 row bytes after the u16 row count of 64.
        patterns.push_back(oktChunk("PBOD", u16be(64) + rows));
    }
    std::vector<Bytes> data;
    // Only non-zero lengths get a data chunk, so empty samples leave no gap among the "SBOD"
    // positions.
    for (const OktSample& sample : layout.samples)
        if (sample.length != 0)
            data.push_back(oktChunk("SBOD", repeated(sample.fill, sample.length)));
    if (layout.dataInterleaved) {
        // Pairs pattern i with the i-th data chunk. For example, 3 patterns and samples of 1000, 0
        // and 502 give PBOD, SBOD(1000), PBOD, SBOD(502), PBOD.
        for (std::size_t i = 0; i < std::max(patterns.size(), data.size()); ++i) {
            if (i < patterns.size())
                chunks.push_back({"PBOD", patterns[i]});
            if (i < data.size())
                chunks.push_back({"SBOD", data[i]});
        }
    } else {
        for (const Bytes& pattern : patterns)
            chunks.push_back({"PBOD", pattern});
        for (const Bytes& sample : data)
            chunks.push_back({"SBOD", sample});
    }
    // No total length follows the signature. chunkOrder is passed on so that storeChunks can put
    // the named ids first.
    return "OKTASONG" + storeChunks(chunks, layout.chunkOrder);
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// Groups of up to 256 OKT candidates, each one's song chunks followed by a pattern chunk that
/// reaches to the run after its group: empty pattern chunks, then a second "CMOD", so that every
/// candidate walks the whole run and is turned down.
Bytes craftedOktChunks(std::size_t size) {
    Bytes bytes(size, '\0');
    // Writes an id and a big-endian length at at, and returns the offset just past that chunk's
    // payload.
    auto chunk = [&](std::size_t at, std::string_view id, std::uint32_t length) {
        putRaw(bytes, at, id);
        for (int i = 0; i < 4; ++i)
            bytes[at + 4 + static_cast<std::size_t>(i)] = static_cast<char>(length >> (24 - 8 * i));
        return at + 8 + length;
    };
    // 110 bytes: 8 of signature, CMOD 16, SAMP 40, SPEE, SLEN and PLEN 10 each, PATT 8, and 8 for
    // the PBOD header.
    const std::size_t unit = 8 + 16 + 40 + 3 * 10 + 8 + 8; // signature, song chunks, a pattern's header
    // Half the size, at most 256 KiB, rounded down to a multiple of 8 so that 8-byte empty chunks
    // tile it exactly.
    const std::size_t run = std::min<std::size_t>(size / 2, 256 * 1024) / 8 * 8;
    for (std::size_t group = 0; group + unit + run <= size;) {
        // Fits as many candidates before the run as room allows, at most 256. With size 4096, run
        // is 2048 and 2048 / 110 = 18, so the run starts at 1980; the next group would not fit, so
        // the walk stops.
        const std::size_t runAt = group + std::min<std::size_t>(256, (size - run - group) / unit) * unit;
        // Stops short so that the run's last 8 bytes are left for the closing CMOD.
        for (std::size_t at = runAt; at + 8 < runAt + run; at += 8)
            chunk(at, "PBOD", 0);
        chunk(runAt + run - 8, "CMOD", 0);
        for (std::size_t start = group; start < runAt; start += unit) {
            putRaw(bytes, start, "OKTASONG");
            std::size_t at = chunk(start + 8, "CMOD", 8);
            at = chunk(at, "SAMP", 32);
            at = chunk(at, "SPEE", 2);
            at = chunk(at, "SLEN", 2);
            at = chunk(at, "PLEN", 2);
            at = chunk(at, "PATT", 0);
            // This length makes each candidate's pattern chunk end exactly at runAt, where the
            // empty chunks begin.
            chunk(at, "PBOD", static_cast<std::uint32_t>(runAt - (at + 8)));
        }
        group = runAt + run;
    }
    return bytes;
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::OKT>() {
    return {
        .plain = [](const std::string&) { return buildOkt({}); }, // the format has no title
        .readBack =
            [] {
                // The second module has no patterns and a single header, so SLEN is 0 and no PBOD
                // or SBOD chunk is written.
                return std::vector<ReadBackModule>{
                    {"OKT, paired tracks, sample data between the patterns",
                     buildOkt({.pairedTracks = 2,
                               .patterns = 3,
                               .samples = {{.length = 1000}, {.length = 0}, {.length = 502}},
                               .dataInterleaved = true}),
                     "okt", ""},
                    {"OKT with nothing", buildOkt({.patterns = 0, .sampleSlots = 1}), "okt", ""},
                };
            },
        .fuzzSeeds =
            [] {
                // The first seed's sample data is filled from the text SBOD. In the listed order,
                // the second seed's song chunks end at byte 1350, so its 1300-byte cut ends inside
                // the PATT order table.
                return std::vector<FuzzSeed>{
                    {"okt",
                     buildOkt({.pairedTracks = 1, .samples = {{.length = 16, .fill = "SBOD"}}, .sampleSlots = 2})},
                    {"okt_cut", buildOkt({.samples = {{.length = 16}, {.length = 8}}}).substr(0, 1300)},
                };
            },
        .crafted = {{"okt_chunks", craftedOktChunks}},
    };
}

} // namespace zendrow::test

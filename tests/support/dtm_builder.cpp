/*
 * Builds Digital Tracker module bytes from a DtmLayout and supplies the DTM row of the
 * format-sample table. buildDtm writes the header and title, prepares each chunk's data
 * separately, then emits the chunks in the order chunkOrder names, so tests can reorder or omit
 * them. Every chunk is a four-character id, a big-endian length, then the data.
 */
#include "tests/support/dtm_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {

// The length counts only the data, not the id or itself: a VERS chunk holding one u32 records 4
// and takes 12 bytes.
Bytes chunk(const std::string& id, const Bytes& data) {
    return id + u32be(data.size()) + data;
}

} // namespace

Bytes buildDtm(const DtmLayout& layout) {
    // The size covers the 14 bytes of fixed fields after it plus the title, so the title "Digital"
    // gives 21.
    Bytes out = "D.T." + u32be(14 + layout.title.size()) + u16be(0) + '\xFF' + '\x08' + u16be(0) + u16be(6) +
                u16be(125) + u32be(0) + layout.title;

    // An order count, six zero bytes, then one byte per order: orders {0, 1, 0} give a count of 3
    // and three order bytes.
    Bytes sequence = u16be(layout.orders.size()) + u16be(0) + u32be(0);
    for (std::uint8_t order : layout.orders)
        sequence += static_cast<char>(order);
    const Bytes patt = u16be(layout.channels) + u16be(layout.patterns) + layout.patternFormat;
    Bytes inst = u16be(layout.sampleBytes.size());
    // Every sample gets a 50-byte record, even one of length 0; its length sits at offset 4 and
    // its name at offset 18 reads "sample 1", "sample 2" and so on.
    for (std::size_t i = 0; i < layout.sampleBytes.size(); ++i) {
        Bytes sample(50, '\0');
        putBe32(sample, 0, static_cast<std::uint32_t>(0x204 + 4 * i));
        putBe32(sample, 4, layout.sampleBytes[i]);
        put8(sample, 9, 64);
        putText(sample, 18, "sample " + std::to_string(i + 1), 22);
        put8(sample, 41, 8);
        putBe16(sample, 42, 48);
        putBe32(sample, 46, 8363);
        inst += sample;
    }
    Bytes patterns;
    for (unsigned p = 0; p < layout.patterns; ++p) {
        // 64 rows of 4-byte events per channel: 1024 bytes for 4 channels, 2048 for 8.
        Bytes events(std::size_t{64} * layout.channels * 4, '\0');
        // Row 0, channel 0: sample 1 at period 428 (C-2), as ProTracker stores it.
        put8(events, 0, 0x01);
        put8(events, 1, 0xAC);
        put8(events, 2, 0x10);
        patterns += chunk("DAPT", u32be(0xFFFFFFFF) + u16be(p) + u16be(64) + events);
    }
    Bytes samples;
    for (std::size_t i = 0; i < layout.sampleBytes.size(); ++i) {
        Bytes data(layout.sampleBytes[i], '\0');
        for (std::size_t b = 0; b < data.size(); ++b)
            data[b] = static_cast<char>(b % 16 < 8 ? 60 : -60);
        samples += chunk("DAIT", u16be(i) + data);
    }

    // An id listed twice is emitted twice, and ids not matched here add nothing; VERS and TEXT
    // appear only when named, and all DAPT or DAIT chunks come out together.
    for (const std::string& id : layout.chunkOrder) {
        if (id == "S.Q.")
            out += chunk(id, sequence);
        else if (id == "PATT")
            out += chunk(id, patt);
        else if (id == "INST")
            out += chunk(id, inst);
        else if (id == "DAPT")
            out += patterns;
        else if (id == "DAIT")
            out += samples;
        else if (id == "VERS")
            out += chunk(id, u32be(0x20));
        else if (id == "TEXT")
            out += chunk(id, u16be(1) + u32be(4) + u16be(8) + u16be(0) + u16be(0) + "Hi!\n");
    }
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// A header and one chunk whose data covers the next copy's header, over and over: each candidate
/// walks a chunk in every copy after it, to the end of the file.
Bytes craftedDtmChunks(std::size_t size) {
    // Each copy is 30 bytes, and the 22 bytes its TEXT chunk claims are exactly the next copy's
    // header up to its own TEXT id.
    return repeated("D.T." + u32be(14) + Bytes(14, '\0') + "TEXT" + u32be(22), size);
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::DTM>() {
    return {
        .plain = [](const std::string& title) { return buildDtm({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"Digital Tracker", buildDtm({.title = "Digital"}), "dtm", "Digital"},
                    {"Digital Tracker 2.04 patterns, chunks in another order",
                     buildDtm({.title = "Other order",
                               .channels = 8,
                               .patternFormat = "2.04",
                               .orders = {0, 1, 0},
                               .patterns = 2,
                               .sampleBytes = {300, 0, 40},
                               .chunkOrder = {"VERS", "PATT", "DAPT", "S.Q.", "TEXT", "INST", "DAIT"}}),
                     "dtm", "Other order"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({
                    {"dtm", buildDtm({.title = "Seed DTM", .sampleBytes = {16}})},
                });
            },
        .crafted = {{"dtm_chunks", craftedDtmChunks}},
    };
}

} // namespace zendrow::test

/*
 * Writes DigiBooster Pro modules for the tests and supplies the DBM row of their table. buildDbm
 * fills six chunk payloads from a DbmLayout, wraps each with dbmChunk, and hands them with the
 * layout's chunk order to storeChunks behind an 8-byte header. craftedDbmPatterns writes its
 * candidates straight into a zeroed buffer without the builder.
 */
#include "tests/support/dbm_builder.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {} // namespace

Bytes dbmChunk(std::string_view id, const Bytes& payload) {
    // Ids of any other length throw std::invalid_argument, so every chunk header is exactly 8
    // bytes.
    if (id.size() != 4)
        throw std::invalid_argument("a DigiBooster chunk id has 4 bytes");
    return Bytes(id) + u32be(static_cast<std::uint32_t>(payload.size())) + payload;
}

Bytes buildDbm(const DbmLayout& layout) {
    const auto samples = static_cast<unsigned>(layout.samples.size());
    Bytes name = layout.title.substr(0, 44);
    name.resize(44, '\0');
    // Five big-endian u16s: the sample count twice, one song, the pattern count and the channel
    // count; the crafted input below writes the pattern count at offset 6 of this data.
    const Bytes info = u16be(samples) + u16be(samples) + u16be(1) + u16be(static_cast<unsigned>(layout.patterns)) +
                       u16be(static_cast<unsigned>(layout.channels));
    // The order list always has at least one entry, so patterns = 0 still lists order 0; patterns
    // = 3 gives the count 3, then 0, 1, 2.
    Bytes song = name + u16be(static_cast<unsigned>(std::max(layout.patterns, 1)));
    for (int i = 0; i < std::max(layout.patterns, 1); ++i)
        song += u16be(static_cast<unsigned>(i));

    Bytes instruments;
    for (unsigned i = 0; i < samples; ++i) {
        Bytes instrument = "Instrument " + std::to_string(i + 1);
        instrument.resize(30, '\0');
        // Each record is 50 bytes: a 30-byte NUL-padded name, the sample number i + 1, 64, 8363,
        // then zeros.
        instrument += u16be(i + 1) + u16be(64) + u32be(8363) + u32be(0) + u32be(0) + u16be(0) + u16be(0);
        instruments += instrument;
    }
    Bytes patterns;
    for (int i = 0; i < layout.patterns; ++i) {
        // Row 0: channel 1 plays note 0x31 with instrument 1; 63 empty rows.
        const Bytes rows = Bytes("\x01\x03\x31\x01\x00", 5) + Bytes(63, '\0');
        patterns += u16be(64) + u32be(static_cast<std::uint32_t>(rows.size())) + rows;
    }
    Bytes data;
    for (const DbmSample& sample : layout.samples) {
        // A sample of length 0 gets flags 0 and no data; any other gets flags equal to
        // bytesPerFrame and length times bytesPerFrame bytes of fill, e.g. 300 frames of 2 bytes
        // give 600.
        const std::uint32_t flags =
            sample.length == 0 ? 0 : static_cast<std::uint32_t>(sample.bytesPerFrame == 4 ? 4 : sample.bytesPerFrame);
        data += u32be(flags) + u32be(sample.length) +
                repeated(sample.fill, std::size_t{sample.length} * static_cast<std::size_t>(sample.bytesPerFrame));
    }

    std::vector<StoredChunk> chunks = {{"NAME", dbmChunk("NAME", name)},     {"INFO", dbmChunk("INFO", info)},
                                       {"SONG", dbmChunk("SONG", song)},     {"INST", dbmChunk("INST", instruments)},
                                       {"PATT", dbmChunk("PATT", patterns)}, {"SMPL", dbmChunk("SMPL", data)}};
    // Indexes 4 and 5 are PATT and SMPL in the list above.
    if (layout.samplesFirst)
        std::swap(chunks[4], chunks[5]);
    return Bytes("DBM0\x02\x15\0\0", 8) + storeChunks(chunks, layout.chunkOrder);
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// Groups of up to 256 DBM candidates, each one's first pattern reaching over the group to the same
/// run of up to 65534 empty pattern headers, the last of which overruns the "PATT" chunk, so that
/// every candidate reads every header and is turned down.
Bytes craftedDbmPatterns(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t unit = 8 + 18 + 8 + 6; // header, INFO, PATT's header, the first pattern's header
    // The shared run takes at most half the file; size 4096 gives 341 patterns and a run of 340
    // headers, 2040 bytes.
    const std::size_t patterns = std::min<std::size_t>(65535, size / 2 / 6);
    const std::size_t run = 6 * (patterns - 1);
    for (std::size_t group = 0;;) {
        // The inner min keeps the subtraction from wrapping once group + run passes size; with
        // size 4096 the first group gets (4096 - 2040) / 40 = 51 candidates and the next, at 4080,
        // none.
        const std::size_t candidates = std::min<std::size_t>(256, (size - std::min(size, group + run)) / unit);
        if (candidates == 0)
            break;
        const std::size_t runAt = group + candidates * unit;
        for (std::size_t start = group; start < runAt; start += unit) {
            putRaw(bytes, start, "DBM0");
            putRaw(bytes, start + 8, "INFO");
            putBe32(bytes, start + 12, 10);
            // INFO's pattern count goes big-endian at offset 6 of its data, and the low byte of
            // its channel count at offset 9.
            bytes[start + 16 + 6] = static_cast<char>(patterns >> 8);
            bytes[start + 16 + 7] = static_cast<char>(patterns & 0xFF);
            bytes[start + 16 + 9] = 4;
            // The chunk holds all but the last pattern header; the first pattern's rows reach to the run.
            putRaw(bytes, start + 26, "PATT");
            // PATT's data starts at start + 34 and stops 6 bytes short of the run's end, which
            // leaves the run's last header outside the chunk.
            putBe32(bytes, start + 30, static_cast<std::uint32_t>(runAt + run - 6 - (start + 34)));
            // The first pattern has 0 rows but data reaching from start + 40 to runAt, across
            // every later candidate of its group.
            putBe32(bytes, start + 36, static_cast<std::uint32_t>(runAt - (start + 40)));
        }
        group = runAt + run;
    }
    return bytes;
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::DBM>() {
    return {
        .plain = [](const std::string& title) { return buildDbm({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"DBM, 8, 16 and 32-bit samples",
                     buildDbm({.title = "Full DBM",
                               .channels = 8,
                               .patterns = 3,
                               .samples = {{.length = 1000},
                                           {.length = 0},
                                           {.length = 300, .bytesPerFrame = 2},
                                           {.length = 100, .bytesPerFrame = 4}}}),
                     "dbm", "Full DBM"},
                    {"DBM, samples first",
                     buildDbm({.title = "Samples first", .samples = {{.length = 64}}, .samplesFirst = true}), "dbm",
                     "Samples first"},
                };
            },
        .fuzzSeeds =
            [] {
                return std::vector<FuzzSeed>{
                    {"dbm", buildDbm({.title = "Seed DBM",
                                      .samples = {{.length = 8, .fill = "DBM0"}, {.length = 4, .bytesPerFrame = 2}}})},
                    {"dbm_cut", buildDbm({.title = "Seed DBM", .samples = {{.length = 64}}}).substr(0, 300)},
                };
            },
        .crafted = {{"dbm_patterns", craftedDbmPatterns}},
    };
}

} // namespace zendrow::test

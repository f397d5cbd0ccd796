/*
 * Writes MultiTracker modules as a 66-byte header, 37-byte sample headers, a 128-byte order table,
 * 192-byte tracks, 64-byte pattern entries of 32 u16 track numbers, the comment, and the sample
 * data. Patterns use only their first channel, each pointing to its own track, so spare tracks are
 * stored but never referenced. The table row adds read-back modules, fuzz seeds and a crafted
 * input in which candidates at 192-byte steps all reach one shared pattern table at the end of the
 * file.
 */
#include "tests/support/mtm_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

Bytes buildMtm(const MtmLayout& layout) {
    const auto patterns = static_cast<std::size_t>(layout.patterns);
    const std::size_t tracks = patterns + static_cast<std::size_t>(layout.spareTracks);
    Bytes out(66, '\0');
    putText(out, 0, "MTM", 3);
    put8(out, 3, 0x10);
    putText(out, 4, layout.title, 20);
    put16(out, 24, static_cast<unsigned>(tracks));
    // The byte holds the count minus one, so 3 patterns store 2, in both fields.
    put8(out, 26, static_cast<unsigned>(patterns - 1));
    put8(out, 27, static_cast<unsigned>(patterns - 1));
    put16(out, 28, static_cast<unsigned>(layout.comment.size()));
    put8(out, 30, static_cast<unsigned>(layout.samples.size()));
    put8(out, 32, 64);
    put8(out, 33, static_cast<unsigned>(layout.channels));
    for (int i = 0; i < 32; ++i)
        put8(out, 34 + static_cast<std::size_t>(i), i % 2 == 0 ? 3 : 12);

    int n = 0;
    for (const MtmSample& sample : layout.samples) {
        Bytes header(37, '\0');
        putText(header, 0, "Sample " + std::to_string(++n), 22);
        put32(header, 22, sample.length);
        put8(header, 35, 64);
        put8(header, 36, sample.sixteenBit ? 1 : 0);
        out += header;
    }
    Bytes orders(128, '\0');
    for (std::size_t i = 0; i < patterns; ++i)
        put8(orders, i, static_cast<unsigned>(i));
    out += orders;
    for (std::size_t t = 0; t < tracks; ++t) {
        // Row 0: a note with sample 1.
        Bytes track(192, '\0');
        // Only row 0's three bytes are set; 64 rows of 3 bytes make the 192.
        put8(track, 0, 24 << 2);
        put8(track, 1, 0x10);
        out += track;
    }
    for (std::size_t p = 0; p < patterns; ++p) {
        Bytes entry(64, '\0');
        // Pattern p points at track p + 1, and the other channels keep 0.
        put16(entry, 0, static_cast<unsigned>(p + 1)); // channel 1's track; the others are empty
        out += entry;
    }
    // The comment's length was written at 28 as a u16.
    out += layout.comment;
    for (const MtmSample& sample : layout.samples)
        out += repeated(sample.fill.empty() ? Bytes("\x80\xC0", 2) : sample.fill, sample.length);
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// MTM candidates every 192 bytes, their tracks leading each to the same 256-pattern table at the
/// end of the file, whose last track number is one not saved: every candidate reads the whole
/// table and is turned down.
Bytes craftedMtmPatterns(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t tableSize = 256 * 64;
    // The table fills the last 16384 bytes of the file.
    const std::size_t table = size - tableSize;
    // The file's last u16 is the table's final track number, set to 0xFFFF.
    put16(bytes, size - 2, 0xFFFF);
    // The table lies 66 + 128 bytes and the tracks past each start, and each track is 192 bytes.
    for (std::size_t tracks = 1; 66 + 128 + 192 * tracks <= table; ++tracks) {
        // Each start is chosen so that its header, orders and tracks end exactly at the table.
        // With 1 track the start is at table - 386, and each extra track moves it 192 bytes
        // earlier.
        const std::size_t start = table - 66 - 128 - 192 * tracks;
        putRaw(bytes, start, "MTM\x10");
        put16(bytes, start + 24, static_cast<std::uint16_t>(tracks));
        // 0xFF is the last pattern index, so the header claims 256 patterns.
        bytes[start + 26] = '\xFF'; // 256 patterns
        bytes[start + 32] = 64;
        bytes[start + 33] = 4;
    }
    return bytes;
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::MTM>() {
    return {
        .plain = [](const std::string& title) { return buildMtm({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"MTM with 8-bit and 16-bit samples and a comment",
                     buildMtm({.title = "Full MTM",
                               .channels = 8,
                               .patterns = 3,
                               .spareTracks = 1,
                               .samples = {{.length = 1000}, {.length = 0}, {.length = 600, .sixteenBit = true}},
                               .comment = Bytes(80, 'c')}),
                     "mtm", "Full MTM"},
                    {"MTM, one channel, nothing else", buildMtm({.title = "Bare MTM", .channels = 1}), "mtm",
                     "Bare MTM"},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({{"mtm", buildMtm({.title = "Seed MTM",
                                                   .samples = {{.length = 30}, {.length = 20, .sixteenBit = true}}})}});
            },
        .crafted = {{"mtm_patterns", craftedMtmPatterns}},
    };
}

} // namespace zendrow::test

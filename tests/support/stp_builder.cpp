/*
 * Builds Soundtracker Pro II modules byte by byte from an StpLayout and registers them, with two
 * crafted generators, as the STP row of the tests' format table. buildStp writes a fixed 204-byte
 * header, then one header per StpSample through sampleHeader, whose shape depends on the layout's
 * version. It then writes patterns through patternData and, for versions 1 and 2, the pattern list
 * end, the scripts and the drum pad. Sample data comes last, one run per sample number from 1 to
 * the highest number used, so a number given twice takes its length from its last header.
 */
#include "tests/support/stp_builder.h"

#include <algorithm>
#include <map>

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {

/// A sample's length, volume, loop (none), default command and period, finetune.
Bytes sampleFields(std::uint32_t length) {
    // Only the length at 0, the volume at 4 and the period at 16 are set; every other field, the
    // loop among them, stays zero.
    Bytes out(20, '\0');
    putBe32(out, 0, length);
    put8(out, 4, 64);
    putBe16(out, 16, 428);
    return out;
}

// Each header starts with the sample's number as a big-endian 16-bit value. Versions 0 and 1 use a
// chunk of exactly sampleStructSize bytes: the path at 0, the name at 32 and the 20 fields at 62,
// so the default 82 is 62 + 20.
Bytes sampleHeader(const StpLayout& layout, const StpSample& sample) {
    Bytes out = u16be(sample.number);
    if (layout.version < 2) {
        Bytes chunk(static_cast<std::size_t>(layout.sampleStructSize), '\0');
        putText(chunk, 0, "DH0:Samples/" + sample.name, 31);
        putText(chunk, 32, sample.name, 30);
        putRaw(chunk, 62, sampleFields(sample.length));
        out += chunk;
    } else {
        // Version 2 stores the path and name as NUL-ended strings of any length, with two NULs
        // after the path.
        Bytes chunk = "DH0:Samples/" + sample.name + '\0' + '\0' + sample.name + '\0';
        // The chunk is padded to an even size; with the name "Sample", the 18-byte path, 2 NULs, 6
        // name bytes and 1 NUL make 27, padded to 28.
        chunk.resize((chunk.size() + 1) / 2 * 2, '\0');
        chunk += sampleFields(sample.length);
        // The size field counts the chunk plus 2; with the 28 bytes above and 20 fields, it holds
        // 48 + 2 = 50.
        out += u32be(chunk.size() + 2) + chunk;
    }
    // From version 1 on, each header ends with a 16-bit zero.
    if (layout.version >= 1)
        out += u16be(0); // no loops of its own
    return out;
}

/// A pattern whose first row plays sample 1 at C-2 on channel 1.
Bytes patternData(int rows, int channels) {
    // Four bytes a cell, rows times channels cells, so 64 rows of 4 channels take 1024 bytes. The
    // check keeps a pattern with zero rows or channels empty rather than writing into it.
    Bytes out(static_cast<std::size_t>(rows * channels * 4), '\0');
    if (!out.empty()) {
        put8(out, 0, 1);
        put8(out, 1, 25);
    }
    return out;
}

} // namespace

// Header fields are big-endian: the version at 4, the order count and row count as single bytes at
// 6 and 7, the order entries from 8, and the sample count and struct size at 200 and 202.
Bytes buildStp(const StpLayout& layout) {
    Bytes out(204, '\0');
    putRaw(out, 0, "STP3");
    putBe16(out, 4, static_cast<unsigned>(layout.version));
    put8(out, 6, static_cast<unsigned>(layout.orders.size()));
    put8(out, 7, static_cast<unsigned>(layout.rows));
    for (std::size_t i = 0; i < layout.orders.size(); ++i)
        put8(out, 8 + i, layout.orders[i]);
    putBe16(out, 136, 6);    // speed
    putBe16(out, 140, 3546); // the timer value of 125 BPM
    putBe16(out, 148, 50);   // the MIDI table's bytes
    putBe16(out, 200, static_cast<unsigned>(layout.samples.size()));
    putBe16(out, 202, static_cast<unsigned>(layout.sampleStructSize));

    // A map keeps the numbers sorted and holds one length per number, a later header replacing an
    // earlier one.
    std::map<unsigned, std::uint32_t> lengths; // the last header of each number counts
    for (const StpSample& sample : layout.samples) {
        out += sampleHeader(layout, sample);
        lengths[sample.number] = sample.length;
    }

    // Version 0 stores a pattern count and then fixed 4-channel patterns; later versions give each
    // pattern its number, rows and channels.
    if (layout.version == 0) {
        out += u16be(static_cast<unsigned>(layout.patterns));
        for (int p = 0; p < layout.patterns; ++p)
            out += patternData(layout.rows, 4);
    } else {
        for (int p = 0; p < layout.patterns; ++p)
            out += u16be(static_cast<unsigned>(p)) + u16be(static_cast<unsigned>(layout.rows)) +
                   u16be(static_cast<unsigned>(layout.channels)) + patternData(layout.rows, layout.channels);
        // The 0xFFFF end mark is written only when fewer than 128 patterns were stored.
        if (layout.patterns < 128)
            out += u16be(0xFFFF);
        // Each script is stored as its index, a zero, its 32-bit byte length and its bytes; a
        // 0xFFFF ends the list even when it has no scripts.
        for (std::size_t s = 0; s < layout.scripts.size(); ++s)
            out += u16be(s) + u16be(0) + u32be(layout.scripts[s].size()) + layout.scripts[s];
        out += u16be(0xFFFF);
        out += Bytes(34, '\0'); // the drum pad
    }

    // Data runs go from number 1 to the highest number used, with length 0 for numbers never
    // given; samples {1, 100} and {3, 51} write 100 bytes, a zero-length run for number 2, then
    // 51.
    const unsigned highest = lengths.empty() ? 0 : lengths.rbegin()->first;
    for (unsigned number = 1; number <= highest; ++number)
        out += repeated(layout.fill, lengths.count(number) ? lengths[number] : 0);
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// "STP3" over and over: a candidate every 4 bytes, each reading its 204-byte header.
Bytes craftedStpTags(std::size_t size) {
    return repeated("STP3", size);
}

/// A version 2 header of 3999 samples whose chunks hold paths of 257 bytes and names of 31 without
/// their NULs, the longest the check reads byte by byte.
Bytes craftedStpNames(std::size_t size) {
    // Only the 204-byte header of an empty version 2 module is kept, then its sample count is
    // raised to 3999.
    Bytes out = buildStp({.version = 2, .patterns = 0, .samples = {}});
    out.resize(204);
    putBe16(out, 200, 3999);
    // Each chunk is 257 + 1 + 31 + 1 + 20 = 310 bytes, already even, so its size field holds 312.
    const Bytes chunk = Bytes(257, 'p') + '\0' + Bytes(31, 'n') + '\0' + sampleFields(0);
    // Headers are added only while the output is shorter than size; it is then cut or zero-padded
    // to exactly size bytes, so the last header may be partial.
    for (unsigned n = 1; n <= 3999 && out.size() < size; ++n)
        out += u16be(n) + u32be(chunk.size() + 2) + chunk + u16be(0);
    out.resize(size, '\0');
    return out;
}

} // namespace

// Version 0's read-back module uses sample numbers 1 and 3, leaving number 2 with no data, and
// version 2's repeats number 1, so its length 40 replaces 30.
template <> FormatSamples formatSamples<ModuleKind::STP>() {
    return {
        .plain = [](const std::string&) { return buildStp({}); }, // the format has no title
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"Soundtracker Pro II, version 0",
                     buildStp({.orders = {0, 2, 1}, .patterns = 3, .samples = {{1, 100}, {3, 51}}}), "stp", ""},
                    {"Soundtracker Pro II, version 1, 8 channels and a script",
                     buildStp({.version = 1,
                               .rows = 32,
                               .channels = 8,
                               .samples = {{2, 64}, {1, 10}},
                               .sampleStructSize = 90,
                               .scripts = {Bytes(12, '\x01')}}),
                     "stp", ""},
                    {"Soundtracker Pro II, version 2, a sample given twice",
                     buildStp({.version = 2, .samples = {{1, 30, "First"}, {2, 7, "Odd"}, {1, 40, "Again"}}}), "stp",
                     ""},
                };
            },
        .fuzzSeeds =
            [] {
                return withCuts({
                    {"stp0", buildStp({.orders = {0}, .patterns = 1, .rows = 16, .samples = {{1, 8}}})},
                    {"stp1", buildStp({.version = 1, .orders = {0}, .patterns = 1, .rows = 8, .samples = {{2, 5}},
                                       .scripts = {Bytes(4, 'x')}})},
                    {"stp2", buildStp({.version = 2, .orders = {0}, .patterns = 1, .rows = 8, .samples = {{1, 6}}})},
                });
            },
        .crafted = {{"stp_tags", craftedStpTags}, {"stp_names", craftedStpNames}},
    };
}

} // namespace zendrow::test

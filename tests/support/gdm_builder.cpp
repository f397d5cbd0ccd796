/*
 * Writes GDM modules for the tests from a GdmLayout and registers the format's samples row.
 * buildGdm fills a fixed 157-byte header, then appends the orders, sample headers, patterns,
 * sample data and message in one of two orders. Each part's offset is written back into the header
 * only after every part has been appended. The crafted input packs many candidate headers that all
 * point at one shared block of 256 sample headers near the file's end.
 */
#include "tests/support/gdm_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {

constexpr std::size_t kHeaderSize = 157;
constexpr std::size_t kSampleHeaderSize = 62;

// The stored length counts its own two bytes: 3 + 64 row bytes make 67, stored as 69.
Bytes gdmPattern() {
    // Row 0: channel 0 with a note (C-4) and instrument 1; then 64 row ends.
    Bytes rows = Bytes("\x20\x31\x01", 3) + Bytes(64, '\0');
    return u16le(static_cast<std::uint16_t>(rows.size() + 2)) + rows;
}

} // namespace

Bytes buildGdm(const GdmLayout& layout) {
    std::vector<GdmSample> samples = layout.samples;
    // An empty list still gets one zero-length sample, so samples.size() - 1, written at 136,
    // starts from at least 1.
    if (samples.empty())
        samples.push_back({});

    Bytes orders;
    Bytes patterns;
    for (int i = 0; i < layout.patterns; ++i) {
        // Order i plays pattern i.
        orders += static_cast<char>(i);
        patterns += gdmPattern();
    }
    // One zeroed block of 62 bytes per sample, each filled in at i * 62.
    Bytes sampleHeaders(kSampleHeaderSize * samples.size(), '\0');
    Bytes data;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t at = i * kSampleHeaderSize;
        writer::putText(sampleHeaders, at, "Sample " + std::to_string(i + 1), 32);
        writer::put32(sampleHeaders, at + 45, samples[i].length);
        writer::put8(sampleHeaders, at + 57, samples[i].sixteenBit ? 2 : 0);
        writer::put16(sampleHeaders, at + 58, 8363);
        writer::put8(sampleHeaders, at + 60, 64);
        // Sample data is joined in header order with no padding between samples.
        data += repeated(samples[i].fill, samples[i].length);
    }

    Bytes out(kHeaderSize, '\0');
    writer::putRaw(out, 0, "GDM\xFE");
    writer::putText(out, 4, layout.title, 32);
    writer::putText(out, 36, "Zendrow tests", 32);
    writer::putRaw(out, 68, "\r\n\x1aGMFS\x01");
    // Of the 32 channel slots, the first layout.channels alternate between 3 and 12 by parity and
    // the rest get 0xFF.
    for (int c = 0; c < 32; ++c)
        writer::put8(out, 81 + static_cast<std::size_t>(c), c < layout.channels ? (c % 2 == 0 ? 3 : 12) : 0xFF);
    writer::put8(out, 113, 64);
    writer::put8(out, 114, 6);
    writer::put8(out, 115, 125);
    writer::put16(out, 116, 3); // converted from S3M
    // Counts at 122, 127 and 136 are stored as one less than the number: 2 patterns store 1.
    writer::put8(out, 122, static_cast<unsigned>(layout.patterns - 1));
    writer::put8(out, 127, static_cast<unsigned>(layout.patterns - 1));
    writer::put8(out, 136, static_cast<unsigned>(samples.size() - 1));

    // append returns where the part begins, which is out.size() before it is added; the header
    // comes first, so no part begins before 157.
    auto append = [&](const Bytes& part) {
        const auto at = static_cast<std::uint32_t>(out.size());
        out += part;
        return at;
    };
    std::uint32_t ordersAt = 0, headersAt = 0, patternsAt = 0, dataAt = 0, messageAt = 0;
    // Both orders produce the same parts; only the offsets written at 118 to 132 and 137 say where
    // each one lies.
    if (layout.dataFirst) {
        dataAt = append(data);
        patternsAt = append(patterns);
        messageAt = append(layout.message);
        headersAt = append(sampleHeaders);
        ordersAt = append(orders);
    } else {
        ordersAt = append(orders);
        headersAt = append(sampleHeaders);
        patternsAt = append(patterns);
        dataAt = append(data);
        messageAt = append(layout.message);
    }
    writer::put32(out, 118, ordersAt);
    writer::put32(out, 123, patternsAt);
    writer::put32(out, 128, headersAt);
    writer::put32(out, 132, dataAt);
    // With no message, the fields at 137 and 141 stay zero, even though the empty message was
    // appended at messageAt.
    if (!layout.message.empty()) {
        writer::put32(out, 137, messageAt);
        writer::put32(out, 141, static_cast<std::uint32_t>(layout.message.size()));
    }
    return out;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// A GDM candidate every 160 bytes, each with 256 sample headers that all candidates share at the
/// end of the file; the sample data lies past the file's end, so every candidate reads all 256
/// headers and is turned down.
Bytes craftedGdmSamples(std::size_t size) {
    Bytes bytes(size, '\0');
    const std::size_t unit = 160;
    // With 256 headers of 62 bytes, the shared block begins 15872 bytes before the end, and
    // candidates fill only the space before it.
    const std::size_t headers = size - 256 * 62; // the sample headers every candidate shares
    // A candidate is placed while a whole 160-byte unit still fits before the block: a 48000-byte
    // file puts the block at 32128 and holds 200 candidates, from 0 to 31840.
    for (std::size_t start = 0; start + unit <= headers; start += unit) {
        putRaw(bytes, start,
               "GDM\xFE"
               "Crafted");
        putRaw(bytes, start + 68, "\r\n\x1aGMFS\x01");
        bytes[start + 116] = 1;
        // Offsets are relative to the candidate's start, so every candidate's three offsets reach
        // the same block: a candidate at 320 with the block at 32128 stores 31808.
        put32(bytes, start + 118, static_cast<std::uint32_t>(headers - start));
        put32(bytes, start + 123, static_cast<std::uint32_t>(headers - start));
        put32(bytes, start + 128, static_cast<std::uint32_t>(headers - start));
        put32(bytes, start + 132, 0xFFFFFFF0);
        // 0xFF at 136, where buildGdm stores samples minus one, has each candidate claim 256
        // sample headers.
        bytes[start + 136] = static_cast<char>(0xFF);
    }
    for (std::size_t i = 0; i < 256; ++i)
        bytes[headers + 62 * i + 45] = 1; // one byte of data each
    return bytes;
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::GDM>() {
    return {
        .plain = [](const std::string& title) { return buildGdm({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"GDM with 8- and 16-bit samples and a message",
                     buildGdm({.title = "Full GDM",
                               .channels = 6,
                               .patterns = 2,
                               .samples = {{.length = 1000}, {.length = 0}, {.length = 600, .sixteenBit = true}},
                               .message = "Made for the tests."}),
                     "gdm", "Full GDM"},
                    {"GDM stored out of order",
                     buildGdm({.title = "Tables last", .samples = {{.length = 64}}, .dataFirst = true}), "gdm",
                     "Tables last"},
                    {"GDM with nothing", buildGdm({.title = "Bare GDM"}), "gdm", "Bare GDM"},
                };
            },
        .fuzzSeeds =
            [] {
                // The cut seed keeps 157 + 3 + 62 + 69 + 1 bytes: the header, three orders, the
                // one empty sample header, the first 69-byte pattern and one byte of the second.
                return std::vector<FuzzSeed>{
                    {"gdm",
                     buildGdm({.title = "Seed GDM", .samples = {{.length = 30, .fill = "GDM"}}, .message = "m"})},
                    {"gdm_out_of_order", buildGdm({.title = "Tables last", .patterns = 2, .dataFirst = true})},
                    {"gdm_cut", buildGdm({.title = "Cut", .patterns = 3}).substr(0, 157 + 3 + 62 + 69 + 1)},
                };
            },
        .crafted = {{"gdm_samples", craftedGdmSamples}},
    };
}

} // namespace zendrow::test

/*
 * Builds Digitrakker MDL test modules. buildMdl fills a 91-byte IN chunk with song fields and
 * channel settings, then adds one order and the channel names. It adds ME, IS and SA chunks when
 * asked and lets storeChunks arrange them behind the signature and version byte. formatSamples
 * registers the builder and a crafted file of chunk-walking candidates with the tests' table.
 */
#include "tests/support/mdl_builder.h"

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {

// A two-character id, a u32 little-endian length, then the data: 6 bytes of header.
Bytes chunk(std::string_view id, const Bytes& data) {
    return Bytes(id) + u32le(static_cast<std::uint32_t>(data.size())) + data;
}

} // namespace

Bytes buildMdl(const MdlLayout& layout) {
    Bytes info(91, '\0');
    writer::putText(info, 0, layout.title, 32);
    writer::putText(info, 32, "Zendrow tests", 20);
    writer::put16(info, 52, 1);
    writer::put8(info, 56, 255);
    writer::put8(info, 57, 6);
    writer::put8(info, 58, 125);
    for (int c = 0; c < 32; ++c)
        writer::put8(info, 59 + static_cast<std::size_t>(c), c < layout.channels ? 0x40 : 0x80);
    info += '\0'; // the one order
    // Each name is 8 bytes: "Chan 3" plus two spaces, "Chan 12" plus one; c % 100 keeps it to two
    // digits. The IN chunk thus grows to 92 + 8 × channels bytes.
    for (int c = 0; c < layout.channels; ++c)
        info += "Chan " + std::to_string(c % 100) + Bytes(c < 10 ? 2 : 1, ' ');

    // The sample count takes one byte.
    Bytes headers(1, static_cast<char>(layout.samples.size()));
    Bytes data;
    for (std::size_t i = 0; i < layout.samples.size(); ++i) {
        Bytes sample(59, '\0');
        writer::put8(sample, 0, static_cast<unsigned>(i + 1));
        writer::putText(sample, 1, "Sample " + std::to_string(i + 1), 32);
        writer::putText(sample, 33, "SAMPLE", 8);
        writer::put32(sample, 41, 4181);
        // The length is in bytes; repeated fills the data with the two-byte pattern to that
        // length, so a sample of length 0 keeps its header but adds no data.
        writer::put32(sample, 45, layout.samples[i]);
        headers += sample;
        data += repeated("\x10\xf0", layout.samples[i]);
    }

    std::vector<StoredChunk> chunks = {{"IN", chunk("IN", info)}};
    if (!layout.message.empty())
        chunks.push_back({"ME", chunk("ME", layout.message)});
    if (!layout.samples.empty()) {
        chunks.push_back({"IS", chunk("IS", headers)});
        chunks.push_back({"SA", chunk("SA", data)});
        // Swaps IS and SA so the data comes before the headers; a chunkOrder given to storeChunks
        // still decides which ids come first.
        if (layout.dataFirst)
            std::swap(chunks[chunks.size() - 2], chunks.back());
    }
    return "DMDL\x11" + storeChunks(chunks, layout.chunkOrder);
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// An MDL candidate every 162 bytes, each with an IN chunk and the ten other chunks, empty, then
/// a second IN: every candidate walks all eleven and is turned down.
Bytes craftedMdlChunks(std::size_t size) {
    Bytes bytes(size, '\0');
    const char* ids[] = {"ME", "PA", "PN", "TR", "II", "VE", "PE", "FE", "IS", "SA", "IN"};
    for (std::size_t at = 0; at + 162 <= size; at += 162) {
        putRaw(bytes, at,
               "DMDL\x11"
               "IN");
        // The IN chunk's size; its 91 bytes end at offset 102 (5 signature, 2 id, 4 size, 91
        // data).
        put32(bytes, at + 7, 91);
        putRaw(bytes, at + 11, "Crafted");
        // From 102 one id every 6 bytes, each chunk's size left 0 by the zeroed buffer.
        for (std::size_t i = 0; i < 11; ++i)
            putRaw(bytes, at + 102 + 6 * i, ids[i]);
    }
    return bytes;
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::MDL>() {
    return {
        .plain = [](const std::string& title) { return buildMdl({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"MDL",
                     buildMdl(
                         {.title = "Full MDL", .channels = 8, .samples = {1000, 0, 300}, .message = "For the tests."}),
                     "mdl", "Full MDL"},
                    {"MDL with its sample data first",
                     buildMdl({.title = "Data first", .samples = {500}, .dataFirst = true}), "mdl", "Data first"},
                };
            },
        .fuzzSeeds =
            [] {
                return std::vector<FuzzSeed>{
                    {"mdl", buildMdl({.title = "Seed MDL", .samples = {20}, .message = "m"})},
                    {"mdl_data_first", buildMdl({.title = "Data first", .samples = {9}, .dataFirst = true})},
                };
            },
        .crafted = {{"mdl_chunks", craftedMdlChunks}},
    };
}

} // namespace zendrow::test

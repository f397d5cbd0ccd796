/*
 * Builds Jazz Jackrabbit 2 test modules. buildAmff writes a RIFF module of a main chunk, an order
 * chunk and one pattern chunk per pattern, arranged by storeChunks. buildJ2b packs that module
 * with zlib behind a 24-byte header carrying the sizes and the packed data's CRC-32. The
 * formatSamples specialisation hands these builders, with a crafted file of many candidate
 * headers, to the tests' shared table as plain, read-back, fuzz-seed and crafted modules.
 */
#include "tests/support/j2b_builder.h"

#include <stdexcept>

#include <zlib.h>

#include "tests/support/byte_writer.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"

namespace zendrow::test {

using namespace writer;

namespace {

/// A RIFF chunk; RIFF AM keeps every chunk at an even size.
Bytes riffChunk(std::string_view id, const Bytes& payload, bool padded) {
    // The size field counts only the payload and never the pad byte: a 5-byte payload under AM
    // gives a size of 5 but 14 bytes in all (4 id, 4 size, 5 payload, 1 pad).
    Bytes out = Bytes(id) + u32le(static_cast<std::uint32_t>(payload.size())) + payload;
    if (padded && payload.size() % 2 != 0)
        out += '\0';
    return out;
}

} // namespace

Bytes buildAmff(const J2bLayout& layout) {
    // Song name (64), flags, channels, speed, tempo, two period limits, global volume; a panning a channel.
    Bytes main = layout.title.substr(0, 64);
    // Pads a shorter title with zeros so the fields after it always start at byte 64.
    main.resize(64, '\0');
    main += '\0';
    main += static_cast<char>(layout.channels);
    main += '\x06';
    main += '\x7d';
    main += u16le(1) + u16le(0x7FFF);
    main += '\x40';
    // One byte per channel, so the chunk is 72 + channels bytes: 76 for the default 4 channels.
    main += Bytes(static_cast<std::size_t>(layout.channels), '\x20');

    // The id is also the key storeChunks matches against chunkOrder.
    const std::string mainId = layout.am ? "INIT" : "MAIN";
    std::vector<StoredChunk> chunks = {{mainId, riffChunk(mainId, main, layout.am)}};
    // A count byte holding the number of orders minus one, then orders 0, 1, …; at least one order
    // is written, so patterns = 3 gives the bytes 2, 0, 1, 2.
    Bytes orders(1, static_cast<char>(std::max(layout.patterns, 1) - 1));
    for (int i = 0; i < std::max(layout.patterns, 1); ++i)
        orders += static_cast<char>(i);
    chunks.push_back({"ORDR", riffChunk("ORDR", orders, layout.am)});
    for (int i = 0; i < layout.patterns; ++i) {
        // 64 rows: row 0 plays note 48 with instrument 1 on channel 1, the others are empty.
        const Bytes rows = Bytes("\x3f\x40\x01\x30", 4) + Bytes(64, '\0');
        // Each PATT payload is the pattern number, a u32 length of the rows and the 68 bytes of
        // rows: 73 bytes, odd, so an AM module pads every pattern chunk.
        chunks.push_back(
            {"PATT", riffChunk("PATT", static_cast<char>(i) + u32le(static_cast<std::uint32_t>(rows.size())) + rows,
                               layout.am)});
    }
    const Bytes body = storeChunks(chunks, layout.chunkOrder);
    const Bytes form = layout.am ? "AM  " : "AMFF";
    // The RIFF size counts the form id and the body, not the 8 bytes of "RIFF" and the size
    // itself.
    return "RIFF" + u32le(static_cast<std::uint32_t>(form.size() + body.size())) + form + body;
}

Bytes buildJ2b(const J2bLayout& layout) {
    const Bytes module = buildAmff(layout);
    // compressBound gives the worst case; compress2 then sets packedSize to the real size, to
    // which the buffer is cut.
    uLongf packedSize = compressBound(static_cast<uLong>(module.size()));
    Bytes packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(module.data()),
                  static_cast<uLong>(module.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib could not pack the module");
    packed.resize(packedSize);
    // The CRC covers the packed bytes, not the unpacked module.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(packed.data()), static_cast<uInt>(packed.size())));
    // An 8-byte magic chosen by am, then four u32 little-endian fields (packed size plus 24, CRC,
    // packed size, unpacked size): 24 bytes before the packed data.
    return Bytes(layout.am ? "MUSE\xde\xad\xbe\xaf" : "MUSE\xde\xad\xba\xbe", 8) +
           u32le(static_cast<std::uint32_t>(packed.size() + 24)) + u32le(crc) +
           u32le(static_cast<std::uint32_t>(packed.size())) + u32le(static_cast<std::uint32_t>(module.size())) + packed;
}

// --- The row of the tests' table -----------------------------------------------------------------

namespace {

/// J2B candidates every 26 bytes, each one's packed body (behind a zlib header) reaching to the
/// end of the file with a CRC-32 that does not match: every candidate reads the rest of the file.
Bytes craftedJ2bBodies(std::size_t size) {
    Bytes bytes(size, '\0');
    // One 24-byte header and the two bytes of a zlib header.
    const std::size_t unit = 24 + 2;
    for (std::size_t start = 0; start + unit <= size; start += unit) {
        putRaw(bytes, start, "MUSE\xde\xad\xba\xbe");
        // The body reaches to the end of the file: with size 100 and start 26, packed is 50, and
        // 26 + 24 + 50 = 100.
        const auto packed = static_cast<std::uint32_t>(size - start - 24);
        put32(bytes, start + 8, packed + 24);
        // A fixed CRC that the body does not match.
        put32(bytes, start + 12, 0x12345678);
        put32(bytes, start + 16, packed);
        put32(bytes, start + 20, 1000);
        // Later candidates' headers are written inside this body; the rest of it stays zero.
        putRaw(bytes, start + 24, "\x78\x9c");
    }
    return bytes;
}

} // namespace

template <> FormatSamples formatSamples<ModuleKind::J2B>() {
    return {
        .plain = [](const std::string& title) { return buildJ2b({.title = title}); },
        .readBack =
            [] {
                return std::vector<ReadBackModule>{
                    {"J2B, RIFF AMFF", buildJ2b({.title = "Old J2B", .patterns = 3}), "j2b", "Old J2B"},
                    {"J2B, RIFF AM", buildJ2b({.title = "New J2B", .am = true, .channels = 16, .patterns = 2}), "j2b",
                     "New J2B"},
                };
            },
        .fuzzSeeds =
            [] {
                return std::vector<FuzzSeed>{
                    {"j2b", buildJ2b({.title = "Seed J2B"})},
                    {"j2b_am_cut", buildJ2b({.title = "Seed AM", .am = true}).substr(0, 40)},
                };
            },
        .crafted = {{"j2b_bodies", craftedJ2bBodies}},
    };
}

} // namespace zendrow::test

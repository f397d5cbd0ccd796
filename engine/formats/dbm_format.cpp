#include "engine/formats/module_formats.h"

#include <algorithm>
#include <cstring>

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kChunkHeader = 8;
constexpr std::uint64_t kInstrumentSize = 50;
constexpr std::size_t kTitleWidth = 44;

enum Chunk { Name, Info, Song, Inst, Venv, Penv, Patt, Pnam, Smpl, Dspe, Mpeg, Unknown };
constexpr std::array<std::string_view, 11> kChunkIds = {"NAME", "INFO", "SONG", "INST", "VENV", "PENV",
                                                        "PATT", "PNAM", "SMPL", "DSPE", "MPEG"};

Chunk chunkOf(const std::uint8_t* id) {
    for (std::size_t i = 0; i < kChunkIds.size(); ++i)
        if (std::memcmp(id, kChunkIds[i].data(), 4) == 0)
            return static_cast<Chunk>(i);
    return Unknown;
}

/// Whether count records of a fixed header (headerSize bytes, whose size field dataSize gives the
/// bytes after it) fit in the chunk's size bytes at pos, as far as the file holds them.
template <typename DataSize>
bool recordsFit(ByteSource& source, std::uint64_t pos, std::uint64_t size, std::uint32_t count, std::size_t headerSize,
                DataSize dataSize) {
    const std::uint64_t end = pos + size;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t header[8];
        if (headerSize > end - pos)
            return false;
        if (!source.tryRead(pos, header, headerSize))
            return true; // the rest lies past the file's end
        pos += headerSize;
        const std::uint64_t data = dataSize(header);
        if (data > end - pos)
            return false;
        pos += data;
    }
    return true;
}

/// DigiBooster Pro: "DBM0" at the start, the tracker's version (at most 3.x), then IFF chunks (a
/// big-endian id and size each).
///
/// A candidate is a module when its first chunk is one of DigiBooster's, no chunk comes twice, and
/// "INFO" (10 bytes: 1 to 254 channels, at most 255 instruments and samples) is among them, in
/// any order, as players read them. Only DigiBooster's ids belong to the module: the first other
/// id ends it. The patterns' headers must
/// fit in "PATT", the instruments in "INST" and the samples' headers and data in "SMPL", as far as
/// the file holds them.
///
/// The module ends after its last chunk, as the chunks' sizes say; a chunk cut by the file's end
/// counts as missing. The title is the "NAME" chunk's first 44 bytes.
Verdict checkDbm(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize + kChunkHeader];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    if (header[4] > 3 || chunkOf(header + kHeaderSize) == Unknown)
        return Verdict::NoModule;

    struct Place {
        std::uint64_t at = 0; // the chunk's data, 0 when it is not there
        std::uint64_t size = 0;
    };
    std::array<Place, kChunkIds.size()> chunks{};
    std::uint64_t pos = start + kHeaderSize;
    Extent extent;
    extent.cover(pos);
    while (pos <= source.size()) {
        std::uint8_t chunk[kChunkHeader];
        if (!source.tryRead(pos, chunk, sizeof chunk))
            break; // the file ends
        const Chunk id = chunkOf(chunk);
        if (id == Unknown)
            break;
        if (chunks[id].at != 0)
            return Verdict::NoModule;
        chunks[id] = {pos + kChunkHeader, be32(chunk + 4)};
        pos += kChunkHeader + chunks[id].size;
        extent.cover(pos);
    }

    const Place& info = chunks[Info];
    std::uint8_t counts[10];
    if (info.at == 0 || info.size != sizeof counts || !source.read(info.at, counts, sizeof counts))
        return rejection(source);
    const std::uint32_t instruments = be16(counts);
    const std::uint32_t samples = be16(counts + 2);
    const std::uint32_t patterns = be16(counts + 6);
    const std::uint32_t channels = be16(counts + 8);
    if (instruments > 255 || samples > 255 || channels < 1 || channels > 254)
        return Verdict::NoModule;
    if (chunks[Inst].at != 0 && chunks[Inst].size < instruments * kInstrumentSize)
        return Verdict::NoModule;
    // Patterns: u16 rows, u32 packed size, the packed rows. Samples: u32 flags, u32 length in
    // frames of 1, 2 or 4 bytes (no data without one of those flags), the data.
    if (chunks[Patt].at != 0 && !recordsFit(source, chunks[Patt].at, chunks[Patt].size, patterns, 6,
                                            [](const std::uint8_t* h) { return std::uint64_t{be32(h + 2)}; }))
        return rejection(source);
    if (chunks[Smpl].at != 0 &&
        !recordsFit(source, chunks[Smpl].at, chunks[Smpl].size, samples, 8, [](const std::uint8_t* h) {
            const std::uint32_t flags = be32(h);
            const std::uint64_t frame = (flags & 4) != 0 ? 4 : (flags & 2) != 0 ? 2 : (flags & 1) != 0 ? 1 : 0;
            return frame * be32(h + 4);
        }))
        return rejection(source);

    std::string title;
    if (chunks[Name].at != 0) {
        std::uint8_t name[kTitleWidth];
        const std::size_t width = static_cast<std::size_t>(std::min<std::uint64_t>(chunks[Name].size, kTitleWidth));
        if (source.tryRead(chunks[Name].at, name, width))
            title = titleOf(name, width);
    }
    return accept(source, start, extent, std::move(title), found);
}

constexpr Signature kSignatures[] = {{"DBM0", 0, 0}};

constexpr std::string_view kFuzzTokens[] = {"NAME", "INFO", "SONG", "INST", "VENV", "PENV",
                                            "PATT", "PNAM", "SMPL", "DSPE", "MPEG"};

} // namespace

constexpr ModuleFormat kDbmFormat{
    .name = "DBM",
    .longName = "DigiBooster Pro",
    .kindName = "dbm",
    .extension = ".dbm",
    .codePage = CodePage::Latin1, // the Amiga's character set
    .titleWidth = 44,
    .signatures = kSignatures,
    .signatureNote = "version 3.x at most, \"INFO\" among its chunks, each chunk once",
    .fuzzTokens = kFuzzTokens,
    .check = checkDbm,
    .stripHue = 327,
};

} // namespace zendrow

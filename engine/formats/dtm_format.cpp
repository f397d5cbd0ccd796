#include "engine/formats/module_formats.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace zendrow {

namespace {

constexpr std::size_t kFixedHeader = 22; // the tag, the header's size, then 14 bytes of settings
constexpr std::size_t kChunkHeader = 8;
constexpr std::uint32_t kLongestTitle = 256 - 14;
constexpr std::uint64_t kSampleHeaderSize = 50;

enum Chunk { Sequence, Patt, Inst, Ienv, Dapt, Dait, Text, Patn, Trkn, Vers, Sv19, Unknown };
constexpr std::array<std::string_view, 11> kChunkIds = {"S.Q.", "PATT", "INST", "IENV", "DAPT", "DAIT",
                                                        "TEXT", "PATN", "TRKN", "VERS", "SV19"};

Chunk chunkOf(const std::uint8_t* id) {
    for (std::size_t i = 0; i < kChunkIds.size(); ++i)
        if (std::memcmp(id, kChunkIds[i].data(), 4) == 0)
            return static_cast<Chunk>(i);
    return Unknown;
}

/// Digital Tracker and Digital Home Studio: "D.T.", the big-endian size of the rest of the header
/// (14 bytes of settings, then the title), then IFF-style chunks (a big-endian id and size each).
///
/// A candidate is a module when its header is sane (14 to 256 bytes, type 0: a module), its first
/// chunk is one of the format's, and among its chunks are the order list ("S.Q.", 8 bytes at the
/// least) and "PATT" (1 to 32 channels, a pattern format of 0, "2.04" or "2.06"); "INST", if there,
/// holds the sample headers it counts (at most 4000). Only the format's ids belong to the module:
/// the first other id, or the file's end, ends it.
///
/// The module ends after its last chunk, as the chunks' sizes say; a chunk cut by the file's end
/// counts as missing. The title is the rest of the header, up to its first NUL.
Verdict checkDtm(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kFixedHeader + kChunkHeader];
    if (!source.read(start, header, kFixedHeader))
        return rejection(source);
    const std::uint32_t headerSize = be32(header + 4);
    if (headerSize < kFixedHeader - 8 || headerSize > 256 || be16(header + 8) != 0)
        return Verdict::NoModule;

    struct Place {
        std::uint64_t at = 0; // the first such chunk's data, 0 when there is none
        std::uint64_t size = 0;
    };
    std::array<Place, kChunkIds.size()> chunks{};
    std::uint64_t pos = start + 8 + headerSize;
    Extent extent;
    extent.cover(pos);
    for (bool first = true;; first = false) {
        std::uint8_t chunk[kChunkHeader];
        if (!source.tryRead(pos, chunk, sizeof chunk))
            break; // the file ends
        const Chunk id = chunkOf(chunk);
        if (id == Unknown) {
            if (first)
                return Verdict::NoModule;
            break;
        }
        if (chunks[id].at == 0)
            chunks[id] = {pos + kChunkHeader, be32(chunk + 4)};
        pos += kChunkHeader + be32(chunk + 4);
        extent.cover(pos);
    }

    const Place& patt = chunks[Patt];
    const Place& sequence = chunks[Sequence];
    std::uint8_t settings[8];
    if (patt.at == 0 || patt.size < sizeof settings || sequence.at == 0 || sequence.size < 8 ||
        !source.read(patt.at, settings, sizeof settings))
        return rejection(source);
    const std::uint32_t channels = be16(settings);
    const std::uint32_t patternFormat = be32(settings + 4);
    if (channels < 1 || channels > 32 ||
        (patternFormat != 0 && std::memcmp(settings + 4, "2.04", 4) != 0 && std::memcmp(settings + 4, "2.06", 4) != 0))
        return Verdict::NoModule;
    if (chunks[Inst].at != 0) {
        std::uint8_t count[2];
        if (chunks[Inst].size < 2 || !source.read(chunks[Inst].at, count, sizeof count))
            return rejection(source);
        const std::uint32_t samples = be16(count) & 0x7FFF;
        const std::uint64_t each = kSampleHeaderSize + ((count[0] & 0x80) != 0 ? 2 : 0); // then a sample number
        if (samples >= 4000 || chunks[Inst].size < 2 + samples * each)
            return Verdict::NoModule;
    }

    std::uint8_t title[kLongestTitle];
    const std::size_t width = headerSize - (kFixedHeader - 8);
    if (!source.read(start + kFixedHeader, title, width))
        return rejection(source);
    return accept(source, start, extent, titleOf(title, width), found);
}

constexpr Signature kSignatures[] = {{"D.T.", 0, 0}};

constexpr std::string_view kFuzzTokens[] = {"S.Q.", "PATT", "INST", "DAPT", "DAIT", "SV19", "2.04", "2.06"};

} // namespace

constexpr ModuleFormat kDtmFormat{
    .name = "DTM",
    .longName = "Digital Tracker",
    .kindName = "dtm",
    .extension = ".dtm",
    .codePage = CodePage::Latin1, // the Atari's character set is closest to it
    .titleWidth = kLongestTitle,
    .signatures = kSignatures,
    .signatureNote = "with type 0, \"S.Q.\" and \"PATT\" (1 to 32 channels) among its chunks",
    .fuzzTokens = kFuzzTokens,
    .check = checkDtm,
    .stripHue = 138,
};

} // namespace zendrow

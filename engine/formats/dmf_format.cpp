#include "engine/formats/module_formats.h"

#include <array>
#include <cstring>

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 66;
constexpr std::size_t kChunkHeader = 8; // id, then the size of the data after it, little-endian
constexpr std::size_t kTitleAt = 13;
constexpr std::size_t kTitleWidth = 30;
constexpr std::uint32_t kMostPatterns = 1024;

enum Chunk { Cmsg, Sequ, Patt, Smpi, Smpd, Smpj, Ende, Sett, Unknown };
constexpr std::array<std::string_view, 8> kChunkIds = {"CMSG", "SEQU", "PATT", "SMPI",
                                                       "SMPD", "SMPJ", "ENDE", "SETT"};

Chunk chunkOf(const std::uint8_t* id) {
    for (std::size_t i = 0; i < kChunkIds.size(); ++i)
        if (std::memcmp(id, kChunkIds[i].data(), 4) == 0)
            return static_cast<Chunk>(i);
    return Unknown;
}

/// Whether the patterns that "PATT" counts (at most 1024, of 1 to 32 tracks) all fit in its size
/// bytes at at: each a header (9 bytes before version 3, then 8) ending with the size of its data.
bool patternsFit(ByteSource& source, std::uint64_t at, std::uint64_t size, unsigned version) {
    std::uint8_t counts[3];
    if (size < sizeof counts || !source.read(at, counts, sizeof counts))
        return false;
    const std::uint32_t patterns = le16(counts);
    if (patterns > kMostPatterns || counts[2] < 1 || counts[2] > 32)
        return false;
    const std::uint64_t headerSize = version < 3 ? 9 : 8;
    const std::uint64_t end = at + size;
    std::uint64_t pos = at + sizeof counts;
    for (std::uint32_t i = 0; i < patterns; ++i) {
        std::uint8_t length[4];
        if (headerSize > end - pos || !source.read(pos + headerSize - 4, length, sizeof length))
            return false;
        pos += headerSize;
        if (le32(length) > end - pos)
            return false;
        pos += le32(length);
    }
    return true;
}

/// X-Tracker: "DDMF", a version of 1 to 10 (8 is the released tracker's, 10 X-Tracker 32's), the
/// tracker's, song's and composer's names and a date, then chunks (an id and a little-endian size
/// each): "CMSG", "SEQU", "PATT", "SMPI", "SMPD", "SMPJ", "SETT", and "ENDE", which is only an id
/// and ends the module.
///
/// A candidate is a module when its first chunk is one of these and "PATT" is among them, holding
/// the patterns it counts (at most 1024, of 1 to 32 tracks) each within it. The first other id,
/// or the file's end, also ends the module. Versions 3 and 4 store "SEQU" 2 and 4 bytes longer
/// than its size says; before version 8 the size of "SMPD" (the samples' data, packed or not) is
/// not to be trusted, so the data is walked: for each sample "SMPI" counts, a 4-byte length and
/// that many bytes.
///
/// The module ends after its last chunk (or "ENDE"); a chunk cut by the file's end counts as
/// missing, but "PATT" must be whole.
Verdict checkDmf(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const unsigned version = header[4];
    if (version < 1 || version > 10)
        return Verdict::NoModule;

    std::uint64_t pos = start + kHeaderSize;
    std::uint64_t pattAt = 0;
    std::uint64_t pattSize = 0;
    std::uint32_t samples = 0;
    Extent extent;
    extent.cover(pos);
    for (bool first = true;; first = false) {
        std::uint8_t chunk[kChunkHeader];
        if (!source.tryRead(pos, chunk, 4))
            break; // the file ends
        const Chunk id = chunkOf(chunk);
        if (id == Unknown && first)
            return Verdict::NoModule;
        if (id == Unknown)
            break;
        if (id == Ende) {
            extent.cover(pos + 4);
            break;
        }
        if (!source.tryRead(pos + 4, chunk + 4, 4)) {
            extent.cover(pos + kChunkHeader);
            break; // cut in the chunk's header
        }
        pos += kChunkHeader;
        std::uint64_t size = le32(chunk + 4);
        if (id == Sequ && (version == 3 || version == 4))
            size += version == 3 ? 2 : 4;
        if (id == Patt && pattAt == 0) {
            pattAt = pos;
            pattSize = size;
        }
        if (id == Smpi) {
            std::uint8_t count = 0;
            if (size >= 1 && source.tryByte(pos, count))
                samples = count;
        }
        if (id == Smpd && version < 8) {
            size = 0;
            for (std::uint32_t i = 0; i < samples; ++i) {
                std::uint8_t length[4];
                if (!source.tryRead(pos + size, length, sizeof length)) {
                    size += sizeof length; // cut: at least its length is missing
                    break;
                }
                size += sizeof length + le32(length);
            }
        }
        pos += size;
        extent.cover(pos);
    }
    if (pattAt == 0)
        return rejection(source);
    if (!patternsFit(source, pattAt, pattSize, version))
        return rejection(source);
    return accept(source, start, extent, titleOf(header + kTitleAt, kTitleWidth), found);
}

constexpr Signature kSignatures[] = {{"DDMF", 0, 0}};

constexpr std::string_view kFuzzTokens[] = {"CMSG", "SEQU", "PATT", "SMPI", "SMPD", "SMPJ", "ENDE", "SETT"};

} // namespace

constexpr ModuleFormat kDmfFormat{
    .name = "DMF",
    .longName = "X-Tracker",
    .kindName = "dmf",
    .extension = ".dmf",
    .codePage = CodePage::Cp437,
    .titleWidth = kTitleWidth,
    .signatures = kSignatures,
    .signatureNote = "with a version of 1 to 10, a PATT chunk whose patterns fit in it",
    .fuzzTokens = kFuzzTokens,
    .check = checkDmf,
    .stripHue = 122,
};

} // namespace zendrow

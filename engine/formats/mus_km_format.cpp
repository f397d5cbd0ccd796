#include "engine/formats/module_formats.h"

#include <cstring>

namespace zendrow {

namespace {

constexpr std::size_t kChunkHeader = 8;           // id, then the chunk's whole size (header included)
constexpr std::size_t kNameSize = 32;
constexpr std::size_t kSampleReferences = 31;      // a name, a finetune and a volume each
constexpr std::size_t kSampleReferenceSize = 34;
constexpr std::size_t kSongHeaderSize = kNameSize + kSampleReferences * kSampleReferenceSize + 14;
constexpr std::size_t kSampleHeaderSize = kNameSize + 8; // the name, the loop's start, the size
constexpr std::uint32_t kLargestSong = 0x40000;

/// A name as the engine writes it: printable, ended by a NUL with only NULs after it.
bool isCleanName(const std::uint8_t* name) {
    bool ended = false;
    for (std::size_t i = 0; i < kNameSize; ++i) {
        if (name[i] == 0)
            ended = true;
        else if (ended || name[i] < 0x20)
            return false;
    }
    return ended;
}

/// A "SONG" chunk's header: names clean, the unused word 0, 1 to 4 channels, sample references
/// with a finetune up to 15 and a volume up to 64, and its music filling the rest of the chunk.
bool isSaneSong(const std::uint8_t* song, std::uint32_t chunkSize) {
    if (chunkSize < kChunkHeader + kSongHeaderSize || chunkSize > kLargestSong || !isCleanName(song))
        return false;
    for (std::size_t i = 0; i < kSampleReferences; ++i) {
        const std::uint8_t* reference = song + kNameSize + kSampleReferenceSize * i;
        if (!isCleanName(reference) || reference[kNameSize] > 15 || reference[kNameSize + 1] > 64)
            return false;
    }
    const std::uint8_t* tail = song + kNameSize + kSampleReferences * kSampleReferenceSize;
    const std::uint32_t channels = le32(tail + 2);
    return le16(tail) == 0 && channels >= 1 && channels <= 4 &&
           le32(tail + 10) == chunkSize - kChunkHeader - kSongHeaderSize;
}

/// Karl Morton's music (Psycho Pinball, Micro Machines 2): little-endian chunks, each an id and
/// its whole size; a "SONG" chunk first, then more songs and the "SMPL" chunks of the samples.
///
/// A candidate is a module when every "SONG" chunk's header is sane (see isSaneSong; at most
/// 256 KiB), every "SMPL" chunk holds a clean name, its loop's start and its size, and there is
/// at least one "SMPL" chunk. The first other id, or the file's end, ends the module, after the
/// last chunk as the chunks' sizes say; a chunk cut by the file's end counts as missing.
Verdict checkMusKm(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    Extent extent;
    bool sawSample = false;
    std::uint64_t pos = start;
    for (;;) {
        std::uint8_t chunk[kChunkHeader + kSongHeaderSize];
        if (!source.tryRead(pos, chunk, kChunkHeader))
            break; // the file ends
        const std::uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "SONG", 4) == 0) {
            if (!source.read(pos + kChunkHeader, chunk + kChunkHeader, kSongHeaderSize))
                return rejection(source);
            if (!isSaneSong(chunk + kChunkHeader, size))
                return Verdict::NoModule;
        } else if (std::memcmp(chunk, "SMPL", 4) == 0) {
            if (!source.read(pos + kChunkHeader, chunk + kChunkHeader, kSampleHeaderSize))
                return rejection(source);
            if (size < kChunkHeader + kSampleHeaderSize || !isCleanName(chunk + kChunkHeader))
                return Verdict::NoModule;
            sawSample = true;
        } else {
            break; // not the module's
        }
        pos += size;
        extent.cover(pos);
    }
    if (!sawSample)
        return rejection(source);
    return accept(source, start, extent, {}, found);
}

constexpr Signature kSignatures[] = {{"SONG", 0, 0}};

constexpr std::string_view kFuzzTokens[] = {"SMPL"};

} // namespace

constexpr ModuleFormat kMusKmFormat{
    .name = "MUS",
    .longName = "Karl Morton's music",
    .kindName = "mus",
    .extension = ".mus",
    .codePage = CodePage::Cp437,
    .titleWidth = 0, // the songs' names name its sequences, not the module
    .signatures = kSignatures,
    .signatureNote = "a SONG chunk with clean names and 1 to 4 channels, then SMPL chunks",
    .fuzzTokens = kFuzzTokens,
    .check = checkMusKm,
    .stripHue = 155,
};

} // namespace zendrow

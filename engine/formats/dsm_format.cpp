#include "engine/formats/module_formats.h"

#include <cstring>

namespace zendrow {

namespace {

constexpr std::size_t kSongSize = 192;

/// DSIK's DSM: a RIFF file of form "DSMF" ("DSMF" 8 bytes in, after "RIFF" and its size).
///
/// A candidate is a module when its first chunk is a SONG of 192 bytes or more whose header is
/// sane (at most 128 orders, 16 channels, 256 patterns and 256 samples, a restart position up to
/// 128) and the chunks after it, walked within the RIFF's size, hold no second SONG and no more
/// PATT and INST chunks than the song says. The walk stops at the RIFF's end, at an id that is not
/// the format's or at the file's end; the module ends after the last chunk walked, a chunk cut by
/// the file's end counting as missing what its size says.
Verdict checkDsm(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[20 + kSongSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 12, "SONG", 4) != 0 ||
        le32(header + 16) < kSongSize)
        return Verdict::NoModule;
    const std::uint8_t* song = header + 20;
    const std::uint32_t orders = le16(song + 36);
    const std::uint32_t samples = le16(song + 38);
    const std::uint32_t patterns = le16(song + 40);
    if (orders > 128 || le16(song + 42) > 16 || patterns > 256 || samples > 256 || le16(song + 34) > 128)
        return Verdict::NoModule;

    const std::uint64_t fileSize = source.size();
    const std::uint64_t riffEnd = start + 8 + le32(header + 4);
    std::uint64_t pos = start + 20 + le32(header + 16);
    std::uint32_t instruments = 0;
    std::uint32_t patternsSeen = 0;
    std::uint8_t chunk[8];
    while (pos < riffEnd && pos < fileSize && source.tryRead(pos, chunk, sizeof chunk)) {
        if (std::memcmp(chunk, "PATT", 4) == 0) {
            if (++patternsSeen > patterns)
                return Verdict::NoModule;
        } else if (std::memcmp(chunk, "INST", 4) == 0) {
            if (++instruments > samples)
                return Verdict::NoModule;
        } else if (std::memcmp(chunk, "SONG", 4) == 0) {
            return Verdict::NoModule; // one song a module
        } else {
            break;
        }
        pos += sizeof chunk + le32(chunk + 4);
    }
    Extent extent;
    extent.cover(pos);
    return accept(source, start, extent, titleOf(song, 28), found);
}

constexpr Signature kSignatures[] = {{"DSMF", 8, 0}};

constexpr std::string_view kFuzzTokens[] = {"RIFF", "SONG", "INST", "PATT"};

} // namespace

constexpr ModuleFormat kDsmFormat{
    .name = "DSM",
    .longName = "DSIK",
    .kindName = "dsm",
    .extension = ".dsm",
    .codePage = CodePage::Cp437,
    .titleWidth = 28,
    .signatures = kSignatures,
    .signatureNote = "after \"RIFF\" and its size, then a SONG chunk",
    .fuzzTokens = kFuzzTokens,
    .check = checkDsm,
    .stripHue = 229,
};

} // namespace zendrow

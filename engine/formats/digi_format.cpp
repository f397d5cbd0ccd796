#include "engine/formats/module_formats.h"

namespace zendrow {

namespace {

constexpr std::size_t kChannelsAt = 25;
constexpr std::size_t kPackedAt = 26;
constexpr std::size_t kLastPatternAt = 46;
constexpr std::size_t kLastOrderAt = 47;
constexpr std::size_t kLengthsAt = 176; // 31 big-endian 4-byte lengths, then loop starts and lengths
constexpr std::size_t kVolumesAt = 548;
constexpr std::size_t kTitleAt = 610;
constexpr std::size_t kHeaderSize = kTitleAt + 32 + 31 * 30; // the song's name, then the samples'
constexpr unsigned kMostChannels = 8;
constexpr unsigned kLastOrder = 127;
constexpr std::uint32_t kLongestSample = 1 << 24;
constexpr std::uint64_t kEventMasksSize = 64; // a packed pattern's bit mask of events for each row

/// DigiBooster 1.x: "DIGI Booster module\0", the version, 1 to 8 channels, whether the patterns
/// are packed, the last pattern's and the last order's numbers, 128 orders, the 31 samples' fields
/// (lengths, loops, volumes, finetunes), the song's name and the samples' names; then the patterns
/// (64 rows each: packed, a 2-byte size and that many bytes; else 4 bytes for each row of each
/// channel), then the samples' data.
///
/// A candidate is a module when it has 1 to 8 channels, its last order is at most 127, its
/// samples' volumes are at most 64 and their lengths at most 16 MiB, and each packed pattern holds
/// its 64 row masks and no more events than its rows and channels have.
///
/// The module ends after the header, the patterns and the samples' data.
Verdict checkDigi(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const unsigned channels = header[kChannelsAt];
    if (channels < 1 || channels > kMostChannels || header[kLastOrderAt] > kLastOrder)
        return Verdict::NoModule;
    std::uint64_t sampleBytes = 0;
    for (std::size_t i = 0; i < 31; ++i) {
        const std::uint32_t length = be32(header + kLengthsAt + 4 * i);
        if (length > kLongestSample || header[kVolumesAt + i] > 64)
            return Verdict::NoModule;
        sampleBytes += length;
    }

    const unsigned patterns = header[kLastPatternAt] + 1u;
    std::uint64_t at = start + kHeaderSize;
    if (header[kPackedAt] != 0) {
        const std::uint64_t largest = kEventMasksSize + 64 * 4 * channels;
        for (unsigned p = 0; p < patterns; ++p) {
            std::uint8_t size[2];
            if (!source.read(at, size, sizeof size))
                return rejection(source);
            const std::uint16_t bytes = be16(size);
            if (bytes < kEventMasksSize || bytes > largest)
                return Verdict::NoModule;
            at += 2 + bytes;
        }
    } else {
        at += std::uint64_t{patterns} * 64 * 4 * channels;
    }

    Extent extent;
    extent.cover(at + sampleBytes);
    return accept(source, start, extent, titleOf(header + kTitleAt, 32), found);
}

constexpr Signature kSignatures[] = {{{"DIGI Booster module\0", 20}, 0, 0}};

} // namespace

constexpr ModuleFormat kDigiFormat{
    .name = "DIGI",
    .longName = "DigiBooster 1.x",
    .kindName = "digi",
    .extension = ".digi",
    .codePage = CodePage::Latin1, // the Amiga's character set
    .titleWidth = 32,
    .signatures = kSignatures,
    .signatureNote = "with 1 to 8 channels, sample volumes up to 64 and packed patterns of sane sizes",
    .check = checkDigi,
    .stripHue = 57,
};

} // namespace zendrow

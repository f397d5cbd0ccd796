#include "engine/formats/module_formats.h"

#include <algorithm>

namespace zendrow {

namespace {

constexpr std::uint32_t kLongestSample = 131072;
constexpr unsigned kSlowestTimer = 178; // the player's lowest timer value (the fastest tempo it takes)
constexpr std::size_t kMostOrders = 128;
constexpr std::uint64_t kPatternSize = 64 * 4 * 4; // 64 rows of 4 channels' 4-byte events
constexpr unsigned kMostControlCharacters = 127;   // in the sample names together; more is no module

/// SoundFX 1.x ("SONG" after 15 sample lengths) and SoundFX 2.0 / MultiMedia Sound ("SO31" after
/// 31): the variant is the count of samples. The lengths of the samples' data come first, 4-byte
/// big-endian words from byte 0, then the tag, the timer value and 14 bytes, the sample headers of
/// 30 bytes, the song (its length, a restart position and 128 orders) and, with 31 samples, 4 bytes
/// more; then the patterns and the samples' data.
///
/// A candidate is a module when no sample is longer than 128 KiB, the timer value is at least 178,
/// its sample headers are sane (finetune up to 15, volume up to 64, fewer than 128 control
/// characters in their names together) and the song is 1 to 128 orders long.
///
/// The module ends after the headers, the patterns (the highest of the song's orders + 1, 1 KiB
/// each) and the samples' data.
Verdict checkSfx(ByteSource& source, std::uint64_t start, unsigned samples, FoundModule& found) {
    const std::size_t tagAt = samples * 4;
    const std::size_t sampleHeadersAt = tagAt + 4 + 2 + 14;
    const std::size_t songAt = sampleHeadersAt + samples * 30;
    const std::size_t headerSize = songAt + 2 + kMostOrders + (samples == 31 ? 4 : 0);
    std::uint8_t header[31 * 4 + 20 + 31 * 30 + 2 + kMostOrders + 4];

    // The lengths and the timer value first: most candidates in other data end there.
    if (!source.read(start, header, sampleHeadersAt))
        return rejection(source);
    std::uint64_t sampleBytes = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        const std::uint32_t length = be32(header + 4 * i);
        if (length > kLongestSample)
            return Verdict::NoModule;
        sampleBytes += length;
    }
    if (be16(header + tagAt + 4) < kSlowestTimer)
        return Verdict::NoModule;

    if (!source.read(start + sampleHeadersAt, header + sampleHeadersAt, headerSize - sampleHeadersAt))
        return rejection(source);
    unsigned controlCharacters = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        const std::uint8_t* sample = header + sampleHeadersAt + 30 * i;
        if (sample[24] > 15 || sample[25] > 64)
            return Verdict::NoModule;
        controlCharacters += static_cast<unsigned>(std::count_if(sample, sample + 22, [](std::uint8_t c) {
            return c > 0 && c < 0x20;
        }));
    }
    if (controlCharacters > kMostControlCharacters)
        return Verdict::NoModule;

    const std::uint8_t* song = header + songAt;
    const std::uint8_t orders = song[0];
    if (orders < 1 || orders > kMostOrders)
        return Verdict::NoModule;
    const std::uint8_t highest = *std::max_element(song + 2, song + 2 + orders);

    Extent extent;
    extent.cover(start + headerSize + (std::uint64_t{highest} + 1) * kPatternSize + sampleBytes);
    return accept(source, start, extent, std::string(), found);
}

constexpr Signature kSignatures[] = {{"SONG", 60, 15}, {"SO31", 124, 31}};

} // namespace

constexpr ModuleFormat kSfxFormat{
    .name = "SFX",
    .longName = "SoundFX / MultiMedia Sound",
    .kindName = "sfx",
    .extension = ".sfx",
    .codePage = CodePage::Latin1, // the Amiga's character set
    .titleWidth = 0,              // the format has no title
    .signatures = kSignatures,
    .signatureNote = "each after 15 or 31 sample lengths of at most 128 KiB, with a timer "
                     "value of at least 178 and 1 to 128 orders",
    .check = checkSfx,
    .stripHue = 8,
};

} // namespace zendrow

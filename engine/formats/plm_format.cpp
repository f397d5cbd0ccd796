#include "engine/formats/module_formats.h"

#include <cstring>
#include <vector>

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 96;
constexpr std::size_t kPatternHeaderSize = 32;
constexpr std::size_t kSampleHeaderSize = 71;
constexpr std::size_t kTitleWidth = 48;
constexpr std::uint64_t kEventSize = 5; // note, sample, volume, effect, parameter

/// Disorder Tracker 2: "PLM\x1A", the header's own size, then the format's version 0x10.
///
/// A candidate is a module when its header is sane (at least 96 bytes, version 0x10, 1 to 32
/// channels), every order places a stored pattern at a channel the song has, and every pointer
/// (patterns, and samples that are there: 0 is none) lands in the file after the tables of orders
/// and pointers. A pattern has 1 to 32 channels; a sample's header starts with "PLS\x1A" and is at
/// least 71 bytes long.
///
/// The module ends after the last of its structures: the tables, each pattern (a 32-byte header,
/// then rows of 5-byte events, one for each of its channels) and each sample (its header, then
/// its data, whose length in bytes the header gives).
Verdict checkPlm(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const std::uint32_t headerSize = header[4];
    const std::uint32_t channels = header[54];
    const std::uint32_t samples = header[92];
    const std::uint32_t patterns = header[93];
    const std::uint32_t orders = le16(header + 94);
    if (headerSize < kHeaderSize || header[5] != 0x10 || channels < 1 || channels > 32)
        return Verdict::NoModule;

    // Orders (u16 row, u8 first channel, u8 pattern), then the patterns' and the samples' u32 pointers.
    std::vector<std::uint8_t> tables(4 * (std::size_t{orders} + patterns + samples));
    if (!source.read(start + headerSize, tables.data(), tables.size()))
        return rejection(source);
    for (std::size_t i = 0; i < orders; ++i)
        if (tables[4 * i + 3] >= patterns || tables[4 * i + 2] >= channels)
            return Verdict::NoModule;
    const std::uint64_t tablesEnd = headerSize + tables.size();
    auto lands = [&](std::uint64_t offset) { return offset >= tablesEnd && start + offset < source.size(); };

    Extent extent;
    extent.cover(start + tablesEnd);
    const std::uint8_t* patternPointers = tables.data() + 4 * std::size_t{orders};
    for (std::size_t i = 0; i < patterns; ++i) {
        const std::uint64_t at = le32(patternPointers + 4 * i);
        std::uint8_t pattern[kPatternHeaderSize];
        if (!lands(at))
            return Verdict::NoModule;
        if (!source.read(start + at, pattern, sizeof pattern))
            return rejection(source);
        const std::uint64_t rows = pattern[4];
        const std::uint64_t patternChannels = pattern[5];
        if (patternChannels < 1 || patternChannels > 32)
            return Verdict::NoModule;
        extent.cover(start + at + kPatternHeaderSize + rows * patternChannels * kEventSize);
    }
    const std::uint8_t* samplePointers = patternPointers + 4 * std::size_t{patterns};
    for (std::size_t i = 0; i < samples; ++i) {
        const std::uint64_t at = le32(samplePointers + 4 * i);
        if (at == 0)
            continue; // an empty slot
        std::uint8_t sample[kSampleHeaderSize];
        if (!lands(at))
            return Verdict::NoModule;
        if (!source.read(start + at, sample, sizeof sample))
            return rejection(source);
        if (std::memcmp(sample, "PLS\x1A", 4) != 0 || sample[4] < kSampleHeaderSize)
            return Verdict::NoModule;
        extent.cover(start + at + sample[4] + le32(sample + 67));
    }
    return accept(source, start, extent, titleOf(header + 6, kTitleWidth), found);
}

constexpr Signature kSignatures[] = {{"PLM\x1A", 0, 0}};

constexpr std::string_view kFuzzTokens[] = {"PLS\x1A"};

} // namespace

constexpr ModuleFormat kPlmFormat{
    .name = "PLM",
    .longName = "Disorder Tracker 2",
    .kindName = "plm",
    .extension = ".plm",
    .codePage = CodePage::Cp437,
    .titleWidth = kTitleWidth,
    .signatures = kSignatures,
    .signatureNote = "with version 0x10, 1 to 32 channels and samples marked \"PLS\\x1a\"",
    .fuzzTokens = kFuzzTokens,
    .check = checkPlm,
    .stripHue = 89,
};

} // namespace zendrow

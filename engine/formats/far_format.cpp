#include "engine/formats/module_formats.h"

#include <bit>

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 98;
constexpr std::size_t kOrderHeaderSize = 256 + 3 + 256 * 2;
constexpr std::size_t kSampleHeaderSize = 48;
constexpr std::uint64_t kSampleMapSize = 8;

constexpr std::uint32_t kRowSize = 16 * 4; // 16 channels of 4-byte events
constexpr std::uint32_t kMostRows = 256;
// Farandole Composer keeps a sample in one 64 KiB segment.
constexpr std::uint32_t kLongestSample = 0x10000;

/// Whether a pattern of size bytes is one Farandole Composer writes: none (0), or a break row and
/// a tempo byte before 1 to 256 whole rows.
bool patternSizeIsSane(std::uint32_t size) {
    return size == 0 || (size > 2 && (size - 2) % kRowSize == 0 && (size - 2) / kRowSize <= kMostRows);
}

/// Farandole Composer: "FAR" and 0xFE at the start, then the title, then CR, LF and 0x1A.
///
/// A candidate is a module when its default tempo is below 16, its header (whose stored length
/// counts from the module's start) holds at least the fixed part, the song text and the order
/// header, every stored pattern has 1 to 256 rows of 16 channels (a size of 2 + 64 per row), and
/// every sample is at most 64 KiB with its loop inside that. The header, the patterns' sizes and
/// the samples' headers must be in the file.
///
/// The module ends after the last sample: the header, the patterns (their sizes from the order
/// header), the map of used samples, then each used sample's header and data. A cut in the samples
/// counts a header's 48 bytes as missing for each sample still to come.
Verdict checkFar(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    if (header[44] != '\r' || header[45] != '\n' || header[46] != 0x1A || header[75] >= 16)
        return Verdict::NoModule;
    const std::uint32_t textLength = le16(header + 96);
    // The stored length counts from the module's start and covers the song text and the order
    // header; anything past those is an extension players skip.
    const std::uint32_t headerLength = le16(header + 47);
    if (headerLength < kHeaderSize + textLength + kOrderHeaderSize)
        return Verdict::NoModule;

    std::uint8_t orderHeader[kOrderHeaderSize];
    if (!source.read(start + kHeaderSize + textLength, orderHeader, sizeof orderHeader))
        return rejection(source);
    std::uint64_t pos = start + headerLength;
    for (std::size_t i = 0; i < 256; ++i) {
        const std::uint32_t size = le16(orderHeader + 259 + 2 * i);
        if (!patternSizeIsSane(size))
            return Verdict::NoModule;
        pos += size;
    }

    Extent extent;
    std::uint8_t sampleMap[kSampleMapSize];
    if (!source.tryRead(pos, sampleMap, sizeof sampleMap)) {
        extent.cover(pos + kSampleMapSize);
    } else {
        pos += kSampleMapSize;
        unsigned samplesLeft = 0;
        for (std::uint8_t bits : sampleMap)
            samplesLeft += static_cast<unsigned>(std::popcount(bits));
        for (; samplesLeft > 0; --samplesLeft) {
            std::uint8_t sample[kSampleHeaderSize];
            if (!source.tryRead(pos, sample, sizeof sample)) {
                pos += std::uint64_t{kSampleHeaderSize} * samplesLeft;
                break;
            }
            const std::uint32_t length = le32(sample + 32);
            if (length > kLongestSample || le32(sample + 38) > kLongestSample || le32(sample + 42) > kLongestSample)
                return Verdict::NoModule;
            pos += kSampleHeaderSize + length;
        }
        extent.cover(pos);
    }
    return accept(source, start, extent, titleOf(header + 4, 40), found);
}

constexpr Signature kSignatures[] = {{"FAR\xFE", 0, 0}};

constexpr std::string_view kFuzzTokens[] = {"\r\n\x1A"};

} // namespace

constexpr ModuleFormat kFarFormat{
    .name = "FAR",
    .longName = "Farandole Composer",
    .kindName = "far",
    .extension = ".far",
    .codePage = CodePage::Cp437,
    .titleWidth = 40,
    .signatures = kSignatures,
    .signatureNote = "with CR, LF, 0x1A at 44, patterns of 1 to 256 rows and samples of at most 64 KiB",
    .fuzzTokens = kFuzzTokens,
    .check = checkFar,
    .stripHue = 343,
};

} // namespace zendrow

#include "engine/formats/module_formats.h"

#include <vector>

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 497;
constexpr std::size_t kSampleSize = 25;
constexpr std::size_t kPatternSize = 64 * 8 * 3;
constexpr std::size_t kMessageAt = 2;
constexpr std::size_t kOrdersAt = 113;
constexpr std::size_t kTemposAt = kOrdersAt + 128;
constexpr std::size_t kBreaksAt = kTemposAt + 128;
// A song message is text: a handful of control characters at most (libopenmpt allows 40).
constexpr int kMaxControlCharacters = 40;
// Nothing a 669 tracker wrote comes near it; bytes that only look like a header often do.
constexpr std::uint32_t kMaxSampleLength = 0x4000000;

/// Composer 669 ("if" at the start) and UNIS 669 ("JN"), which share one layout.
///
/// Two letters say little, so the 497-byte header must be sane as the trackers write it: at most
/// 64 samples and 128 patterns, a restart order below 128, each of the 128 orders a pattern below
/// 128 or an end mark (0xFE, 0xFF), each tempo up to 15 and not 0 for a pattern, each break row
/// below 64, few control characters in the song message; and every sample shorter than 64 MiB.
/// The header and the sample headers must be in the file.
///
/// The module ends after the sample headers, the patterns (64 rows of 8 channels of 3 bytes each)
/// and the samples' data, which follow one another in that order.
Verdict checkComposer669(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    // "if" is common in text: its counts turn most of it down before the whole header is read.
    std::uint8_t counts[3];
    if (!source.read(start + 110, counts, sizeof counts))
        return rejection(source);
    if (counts[0] > 64 || counts[1] > 128 || counts[2] >= 128)
        return Verdict::NoModule;
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const std::uint32_t samples = header[110];
    const std::uint32_t patterns = header[111];
    if (samples > 64 || patterns > 128 || header[112] >= 128)
        return Verdict::NoModule;
    int controls = 0;
    for (std::size_t i = kMessageAt; i < kMessageAt + 108; ++i)
        if (header[i] > 0 && header[i] < 32 && ++controls > kMaxControlCharacters)
            return Verdict::NoModule;
    for (std::size_t i = 0; i < 128; ++i) {
        const std::uint8_t order = header[kOrdersAt + i];
        const std::uint8_t tempo = header[kTemposAt + i];
        if ((order >= 128 && order < 0xFE) || tempo > 15 || (order < 128 && tempo == 0) || header[kBreaksAt + i] >= 64)
            return Verdict::NoModule;
    }

    std::vector<std::uint8_t> sampleHeaders(kSampleSize * samples);
    if (!source.read(start + kHeaderSize, sampleHeaders.data(), sampleHeaders.size()))
        return rejection(source);
    std::uint64_t sampleBytes = 0;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const std::uint32_t length = le32(sampleHeaders.data() + kSampleSize * i + 13);
        if (length >= kMaxSampleLength)
            return Verdict::NoModule;
        sampleBytes += length;
    }

    Extent extent;
    extent.cover(start + kHeaderSize + sampleHeaders.size() + std::uint64_t{kPatternSize} * patterns + sampleBytes);
    return accept(source, start, extent, titleOf(header + kMessageAt, 36), found);
}

constexpr Signature kSignatures[] = {{"if", 0, 0}, {"JN", 0, 0}};

} // namespace

constexpr ModuleFormat kComposer669Format{
    .name = "669",
    .longName = "Composer 669",
    .kindName = "669",
    .extension = ".669",
    .codePage = CodePage::Cp437,
    .titleWidth = 36, // the song message's first line stands for the title
    .signatures = kSignatures,
    .signatureNote = "with orders, tempos and breaks in range",
    .check = checkComposer669,
    .stripHue = 81,
};

} // namespace zendrow

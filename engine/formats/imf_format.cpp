#include "engine/formats/module_formats.h"

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 576;
constexpr std::size_t kOrders = 256;
constexpr std::size_t kInstrumentSize = 384;
constexpr std::size_t kSampleHeaderSize = 64;

/// Imago Orpheus: "IM10" 60 bytes in.
///
/// A candidate is a module when its header is sane (at most 256 orders and patterns, at most 255
/// instruments, a tempo of 32 or more, a master volume up to 64, an amplification of 4 to 127, no
/// channel status above 2 and one channel at least that is on or muted) and its patterns,
/// instruments and sample headers lie whole in the file in the order the format stores them: 256
/// orders after the 576-byte header, each pattern's length (4 or more, its own 4 bytes included),
/// then each instrument (384 bytes, at most 255 samples) followed by its samples' headers (64 bytes)
/// and data. A pattern or sample with data must have that data start inside the file.
///
/// The module ends after the last sample's data, or the last pattern when there are no instruments.
Verdict checkImf(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const std::uint32_t orders = le16(header + 32);
    const std::uint32_t patterns = le16(header + 34);
    const std::uint32_t instruments = le16(header + 36);
    if (orders > 256 || patterns > 256 || instruments > 255 || header[49] < 32 || header[50] > 64 || header[51] < 4 ||
        header[51] > 127)
        return Verdict::NoModule;
    bool anyChannel = false;
    for (std::size_t channel = 0; channel < 32; ++channel) {
        const std::uint8_t status = header[64 + 16 * channel + 15]; // 0 on, 1 muted, 2 off
        if (status > 2)
            return Verdict::NoModule;
        anyChannel = anyChannel || status < 2;
    }
    if (!anyChannel)
        return Verdict::NoModule;

    const std::uint64_t fileSize = source.size();
    std::uint64_t pos = start + kHeaderSize + kOrders;
    if (pos > fileSize)
        return Verdict::NoModule;

    for (std::uint32_t i = 0; i < patterns; ++i) {
        std::uint8_t pattern[4];
        if (!source.read(pos, pattern, sizeof pattern))
            return rejection(source);
        const std::uint64_t length = le16(pattern);
        if (length < 4 || (length > 4 && pos + 4 >= fileSize))
            return Verdict::NoModule;
        pos += length;
    }

    for (std::uint32_t i = 0; i < instruments; ++i) {
        std::uint8_t instrument[kInstrumentSize];
        if (!source.read(pos, instrument, sizeof instrument))
            return rejection(source);
        const std::uint32_t samples = le16(instrument + 378);
        if (samples > 255)
            return Verdict::NoModule;
        pos += kInstrumentSize;
        for (std::uint32_t s = 0; s < samples; ++s) {
            std::uint8_t sample[kSampleHeaderSize];
            if (!source.read(pos, sample, sizeof sample))
                return rejection(source);
            const std::uint64_t length = le32(sample + 16);
            pos += kSampleHeaderSize;
            if (length != 0 && pos >= fileSize)
                return Verdict::NoModule;
            pos += length;
        }
    }

    Extent extent;
    extent.cover(pos);
    return accept(source, start, extent, titleOf(header, 32), found);
}

constexpr Signature kSignatures[] = {{"IM10", 60, 0}};

constexpr std::string_view kFuzzTokens[] = {"II10", "IS10", "IW10"};

} // namespace

constexpr ModuleFormat kImfFormat{
    .name = "IMF",
    .longName = "Imago Orpheus",
    .kindName = "imf",
    .extension = ".imf",
    .codePage = CodePage::Cp437,
    .titleWidth = 32,
    .signatures = kSignatures,
    .fuzzTokens = kFuzzTokens,
    .check = checkImf,
    .stripHue = 180,
};

} // namespace zendrow

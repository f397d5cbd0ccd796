#include "engine/formats/module_formats.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 157;
constexpr std::size_t kSampleHeaderSize = 62;

/// General DigiMusic (BWSB's 2GDM): "GDM\xFE" at the start, "GMFS" at 71 after the bytes 13, 10, 26.
///
/// A candidate is a module when its header is sane (format version 1.0, an original format of 1 to
/// 9, at least one channel in the panning map) and its order table and sample headers lie whole in
/// the file; every offset that is followed (orders, patterns, sample headers, sample data with any
/// bytes, the message, scrolly script and text graphic with a length) must land inside the file and
/// past the 157-byte header.
///
/// The module ends just after the last of its structures: orders, sample headers, the patterns
/// walked one length after the other, the sample data (the samples' byte lengths back to back),
/// and the three texts; a pattern whose length is cut by the file's end counts 2 bytes for it and
/// each pattern still to come as missing.
Verdict checkGdm(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    if (std::memcmp(header + 68, "\r\n\x1aGMFS", 7) != 0 || header[75] != 1 || header[76] != 0)
        return Verdict::NoModule;
    const std::uint16_t original = le16(header + 116);
    if (original < 1 || original > 9 || header[81] == 0xFF) // the first channel of the panning map is unused
        return Verdict::NoModule;

    const std::uint64_t fileSize = source.size();
    auto lands = [&](std::uint64_t offset) { return offset >= kHeaderSize && start + offset < fileSize; };

    Extent extent;
    extent.cover(start + kHeaderSize);
    const std::uint64_t orders = le32(header + 118);
    const std::uint64_t orderCount = std::uint64_t{header[122]} + 1;
    if (!lands(orders) || start + orders + orderCount > fileSize)
        return Verdict::NoModule;
    extent.cover(start + orders + orderCount);

    const std::uint64_t sampleHeaders = le32(header + 128);
    const std::uint64_t samples = std::uint64_t{header[136]} + 1;
    if (!lands(sampleHeaders))
        return Verdict::NoModule;
    std::uint64_t dataBytes = 0;
    for (std::uint64_t i = 0; i < samples; ++i) {
        std::uint8_t length[4];
        if (!source.read(start + sampleHeaders + i * kSampleHeaderSize + 45, length, sizeof length))
            return rejection(source);
        dataBytes += le32(length);
    }
    if (start + sampleHeaders + samples * kSampleHeaderSize > fileSize)
        return Verdict::NoModule;
    extent.cover(start + sampleHeaders + samples * kSampleHeaderSize);
    if (dataBytes != 0) {
        const std::uint64_t data = le32(header + 132);
        if (!lands(data))
            return Verdict::NoModule;
        extent.cover(start + data + dataBytes);
    }

    // The texts: the message (u32 length), the scrolly script and the text graphic (u16 lengths).
    const std::pair<std::uint64_t, std::uint64_t> texts[] = {{le32(header + 137), le32(header + 141)},
                                                             {le32(header + 145), le16(header + 149)},
                                                             {le32(header + 151), le16(header + 155)}};
    for (const auto& [at, length] : texts) {
        if (length == 0)
            continue;
        if (!lands(at))
            return Verdict::NoModule;
        extent.cover(start + at + length);
    }

    // Each pattern starts with its length, those two bytes included; the next follows it.
    std::uint64_t pos = le32(header + 123);
    if (!lands(pos))
        return Verdict::NoModule;
    pos += start;
    const std::uint64_t patterns = std::uint64_t{header[127]} + 1;
    for (std::uint64_t i = 0; i < patterns; ++i) {
        std::uint8_t length[2];
        if (!source.tryRead(pos, length, sizeof length)) {
            pos += 2 * (patterns - i);
            break;
        }
        pos += std::max<std::uint64_t>(2, le16(length));
    }
    extent.cover(pos);

    return accept(source, start, extent, titleOf(header + 4, 32), found);
}

constexpr Signature kSignatures[] = {{"GDM\xFE", 0, 0}};

constexpr std::string_view kFuzzTokens[] = {"GMFS", "\r\n\x1a"};

} // namespace

constexpr ModuleFormat kGdmFormat{
    .name = "GDM",
    .longName = "General DigiMusic",
    .kindName = "gdm",
    .extension = ".gdm",
    .codePage = CodePage::Cp437,
    .titleWidth = 32,
    .signatures = kSignatures,
    .signatureNote = "with \"GMFS\" at 71, version 1.0",
    .fuzzTokens = kFuzzTokens,
    .check = checkGdm,
    .stripHue = 163,
};

} // namespace zendrow

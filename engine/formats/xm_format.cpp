#include "engine/formats/module_formats.h"

#include <algorithm>
#include <cstring>

#include "engine/formats/openmpt_extensions.h"

namespace zendrow {

namespace {

constexpr Signature kSignatures[] = {{"Extended Module: ", 0, 0}};

constexpr std::size_t kFixedHeader = 80; // up to and including the instrument count and flags

/// FastTracker 2: "Extended Module: " at the start, with 0x1A at 37 and version 0x0104.
///
/// A candidate is a module when its header is sane (a header size of 20 or more, 1 to 64
/// channels, at most 256 patterns and instruments) and every pattern, instrument and sample header
/// lies whole in the file, in the order the format stores them; a pattern or instrument with data
/// must have that data start inside the file.
///
/// The module ends after its patterns (header + packed size) and its instruments with their sample
/// headers and sample data (4-bit ADPCM: a 16-byte table, then 4 bits a sample), then OpenMPT's
/// chunks and properties (OpenMptExtensions) when all of those are whole.
Verdict checkXm(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kFixedHeader];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    if (std::memcmp(header, kSignatures[0].bytes.data(), 17) != 0 || header[37] != 0x1A || le16(header + 58) != 0x0104)
        return Verdict::NoModule;
    const std::uint64_t headerSize = le32(header + 60);
    const std::uint32_t channels = le16(header + 68);
    const std::uint32_t patterns = le16(header + 70);
    const std::uint32_t instruments = le16(header + 72);
    if (headerSize < 20 || channels < 1 || channels > 64 || patterns > 256 || instruments > 256)
        return Verdict::NoModule;

    const std::uint64_t fileSize = source.size();
    std::uint64_t pos = start + 60 + headerSize;
    if (pos > fileSize)
        return Verdict::NoModule;

    for (std::uint32_t i = 0; i < patterns; ++i) {
        std::uint8_t pattern[9];
        if (!source.read(pos, pattern, sizeof pattern))
            return rejection(source);
        const std::uint64_t headerLength = le32(pattern);
        const std::uint64_t packedSize = le16(pattern + 7);
        if (headerLength < sizeof pattern || pos + headerLength > fileSize)
            return Verdict::NoModule;
        if (packedSize != 0 && pos + headerLength >= fileSize)
            return Verdict::NoModule;
        pos += headerLength + packedSize;
    }

    for (std::uint32_t i = 0; i < instruments; ++i) {
        std::uint8_t instrument[33];
        if (!source.read(pos, instrument, 29))
            return rejection(source);
        const std::uint64_t instrumentSize = le32(instrument);
        const std::uint32_t samples = le16(instrument + 27);
        if (pos + std::max<std::uint64_t>(instrumentSize, 29) > fileSize)
            return Verdict::NoModule;
        if (samples == 0) {
            pos += instrumentSize;
            continue;
        }
        if (samples > 256 || instrumentSize < 33)
            return Verdict::NoModule;
        if (!source.read(pos + 29, instrument + 29, 4))
            return rejection(source);
        const std::uint64_t sampleHeaderSize = le32(instrument + 29);
        if (sampleHeaderSize < 18)
            return Verdict::NoModule;
        std::uint64_t sampleHeader = pos + instrumentSize;
        const std::uint64_t dataAt = sampleHeader + samples * sampleHeaderSize;
        if (dataAt > fileSize)
            return Verdict::NoModule;
        std::uint64_t data = 0;
        for (std::uint32_t s = 0; s < samples; ++s, sampleHeader += sampleHeaderSize) {
            std::uint8_t sample[18];
            if (!source.read(sampleHeader, sample, sizeof sample))
                return rejection(source);
            const std::uint64_t length = le32(sample);
            data += sample[17] == 0xAD ? 16 + (length + 1) / 2 : length; // 0xAD: 4-bit ADPCM
        }
        if (data != 0 && dataAt >= fileSize)
            return Verdict::NoModule;
        pos = dataAt + data;
    }

    Extent extent;
    extent.cover(pos);
    if (pos <= fileSize) {
        OpenMptExtensions::skipXmChunks(source, pos);
        OpenMptExtensions::skipProperties(source, pos, instruments);
        extent.cover(pos);
    }
    return accept(source, start, extent, titleOf(header + 17, 20), found);
}

constexpr std::string_view kFuzzTokens[] = {"\x04\x01", "text", "PNAM", "FX00", "XTPM", "STPM"};

} // namespace

constexpr ModuleFormat kXmFormat{
    .name = "XM",
    .longName = "FastTracker 2",
    .kindName = "xm",
    .extension = ".xm",
    .codePage = CodePage::Cp437,
    .titleWidth = 20,
    .signatures = kSignatures,
    .signatureNote = "with 0x1A at 37, version 0x0104",
    .fuzzTokens = kFuzzTokens,
    .check = checkXm,
    .stripHue = 32,
};

} // namespace zendrow

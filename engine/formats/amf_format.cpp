#include "engine/formats/module_formats.h"

#include <algorithm>
#include <vector>

namespace zendrow {

namespace {

constexpr std::uint8_t kDsmiVariant = 1;

constexpr std::size_t kAsylumHeaderSize = 38 + 256 + 64 * 37;
constexpr std::size_t kAsylumPatternSize = 64 * 8 * 4;

Verdict checkAsylum(ByteSource& source, std::uint64_t start, FoundModule& found) {
    std::uint8_t header[kAsylumHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const std::uint32_t samples = header[34];
    if (samples > 64)
        return Verdict::NoModule;
    std::uint64_t end = start + kAsylumHeaderSize + std::uint64_t{header[35]} * kAsylumPatternSize;
    for (std::uint32_t i = 0; i < samples; ++i)
        end += le32(header + 38 + 256 + 37 * i + 25);
    Extent extent;
    extent.cover(end);
    return accept(source, start, extent, {}, found);
}

struct DsmiSample {
    std::uint32_t index = 0;
    std::uint32_t length = 0;
};

/// Whether a 65-byte sample header is one: version 10 files hold 65-byte headers or, from one
/// converter, 59-byte ones, told apart by this.
bool saneWideHeader(const std::uint8_t* h, std::uint32_t samples) {
    const std::uint32_t length = le32(h + 50);
    return h[0] <= 1 && le32(h + 46) <= samples && length <= 0x100000 && h[56] <= 64 && le32(h + 57) <= length &&
           le32(h + 61) <= length;
}

Verdict checkDsmi(ByteSource& source, std::uint64_t start, FoundModule& found) {
    std::uint8_t header[4 + 32 + 5];
    if (!source.read(start, header, 40))
        return rejection(source);
    const unsigned version = header[3];
    if (version != 1 && (version < 8 || version > 14))
        return Verdict::NoModule;
    const std::size_t headerSize = version >= 9 ? 41 : 40;
    if (version >= 9 && !source.read(start + 40, header + 40, 1))
        return rejection(source);
    const std::uint32_t samples = header[36];
    const std::uint32_t orders = header[37];
    const std::uint32_t tracks = le16(header + 38);
    const std::uint32_t channels = version >= 9 ? header[40] : 4;
    if (samples == 0 || orders == 0 || tracks == 0 || channels == 0 || channels > (version >= 12 ? 32u : 16u))
        return Verdict::NoModule;

    std::uint64_t pos = start + headerSize;
    pos += version >= 12 ? 32 : version >= 9 ? 16 : 0; // panning or channel remapping
    pos += version >= 13 ? 2 : 0;                      // tempo and speed
    pos += std::uint64_t{orders} * ((version >= 14 ? 2 : 0) + 2 * channels);

    const std::size_t wide = 65;
    std::size_t sampleHeaderSize = version >= 10 ? wide : 59;
    std::uint8_t sample[wide];
    if (version == 10) {
        for (std::uint32_t i = 0; i < samples; ++i) {
            if (!source.tryRead(pos + i * wide, sample, wide))
                break;
            if (!saneWideHeader(sample, samples)) {
                sampleHeaderSize = 59;
                break;
            }
        }
    }
    std::vector<DsmiSample> headers(samples);
    for (DsmiSample& s : headers) {
        if (!source.read(pos, sample, sampleHeaderSize))
            return rejection(source);
        s.index = le32(sample + 46);
        s.length = sampleHeaderSize == wide ? le32(sample + 50) : le16(sample + 50);
        if (sample[0] > 1 || s.index > samples)
            return Verdict::NoModule;
        pos += sampleHeaderSize;
    }

    std::vector<std::uint8_t> map(2 * std::size_t{tracks});
    if (!source.read(pos, map.data(), map.size()))
        return rejection(source);
    pos += map.size();
    std::uint32_t stored = 0; // the tracks stored: the highest number in the map
    for (std::size_t i = 0; i < map.size(); i += 2)
        stored = std::max<std::uint32_t>(stored, le16(map.data() + i));

    // Each track: a u16 count of 3-byte events and a type byte, then the events (and 3 bytes
    // more in version 1) when there are any.
    for (std::uint32_t i = 0; i < stored; ++i) {
        std::uint8_t count[2];
        if (!source.tryRead(pos, count, sizeof count)) {
            pos += 3 * std::uint64_t{stored - i};
            break;
        }
        const std::uint64_t events = le16(count);
        pos += 3 + (events != 0 ? events * 3 + (version == 1 ? 3 : 0) : 0);
    }

    // The data of sample index n is as long as the last header that names n says.
    std::vector<std::uint32_t> lengths(samples + 1, 0);
    for (const DsmiSample& s : headers)
        lengths[s.index] = s.length;
    std::uint64_t data = 0;
    for (std::uint32_t n = 1; n <= samples; ++n)
        data += lengths[n];
    if (data != 0 && pos >= source.size())
        return Verdict::NoModule;

    Extent extent;
    extent.cover(pos + data);
    return accept(source, start, extent, titleOf(header + 4, 32), found);
}

/// The two formats that share the name AMF: DSMI's Advanced Music Format ("AMF" and a version of
/// 1 or 8 to 14 at the start; kDsmiVariant) and the ASYLUM Music Format (its 25-byte signature at
/// the start; variant 0), which has no title.
///
/// DSMI: a candidate is a module when it has samples, orders and tracks (and 1 to 16 channels
/// before version 12, 1 to 32 from it, 4 before version 9), each sample header says a type of 0
/// or 1 and an index up to the sample count, and its header, orders, sample headers (59 bytes
/// before version 10, 65 from it, 59 in version 10 when read as 65 they are not sane) and track
/// map lie whole in the file. The module ends after the tracks, walked one count after the other
/// (a count cut by the file's end counts 3 bytes for it and each track still to come as missing),
/// and the sample data: for each sample index, the length of the last header that names it.
///
/// ASYLUM: a candidate is a module when it has at most 64 samples and its header, orders and 64
/// sample headers (2662 bytes) lie whole in the file; it ends after its patterns (2048 bytes each)
/// and its samples' data.
Verdict checkAmf(ByteSource& source, std::uint64_t start, unsigned variant, FoundModule& found) {
    return variant == kDsmiVariant ? checkDsmi(source, start, found) : checkAsylum(source, start, found);
}

/// DSMI's version byte is read by the check: one of its values is a line feed, which a signature
/// list of one signature a line cannot hold.
constexpr Signature kSignatures[] = {
    {"AMF", 0, kDsmiVariant},
    {{"ASYLUM Music Format V1.0\0", 25}, 0, 0},
};

constexpr std::string_view kFuzzTokens[] = {"AMF\x01", "AMF\x0a", "AMF\x0e"};

} // namespace

constexpr ModuleFormat kAmfFormat{
    .name = "AMF",
    .longName = "DSMI Advanced Music Format, ASYLUM Music Format",
    .kindName = "amf",
    .extension = ".amf",
    .codePage = CodePage::Cp437,
    .titleWidth = 32, // DSMI's; ASYLUM modules have no title
    .signatures = kSignatures,
    .signatureNote = "the first with a version of 1 or 8 to 14 after it",
    .fuzzTokens = kFuzzTokens,
    .check = checkAmf,
    .stripHue = 196,
};

} // namespace zendrow

#include "engine/formats/module_formats.h"

#include <algorithm>
#include <cstring>

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 126;
constexpr std::size_t kOrderTable = 256;
constexpr std::size_t kDrumData = 274;
constexpr std::size_t kSlotHeader = 36; // a 32-byte name and the u32 size of the slot's data
constexpr std::uint64_t kEnvelopeSize = 4 + 4 * 64;
constexpr std::uint32_t kAutomation = 0x02;
constexpr std::uint32_t kDrumsAutomation = 0x08;
constexpr std::uint32_t kMasterAutomation = 0x10;

/// The plugin count of the extra data's "VST2" chunk, 0 without one. Chunks that run past the
/// extra data end the walk, as they end MadTracker's.
std::uint64_t pluginCount(ByteSource& source, std::uint64_t at, std::uint64_t end) {
    while (end - at >= 8) {
        std::uint8_t chunk[12];
        if (!source.read(at, chunk, 8))
            return 0;
        const std::uint64_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "VST2", 4) == 0) {
            if (size < 4 || !source.read(at + 8, chunk + 8, 4))
                return 0;
            return le32(chunk + 8);
        }
        if (size > end - at - 8)
            return 0;
        at += 8 + size;
    }
    return 0;
}

/// MadTracker 2: "MT20" at the start.
///
/// A candidate is a module when its header is sane (version 2.xx, 1 to 64 channels, at most 256
/// orders, 255 instruments and 256 samples) and every structure the format stores one after the
/// other lies whole in the file: the drum data, the extra data, each pattern (6-byte header and
/// its data, rounded to an even size), the drum patterns, the automation envelopes, the 255
/// instrument and 256 sample slots (36-byte headers and their data), the sample groups and the
/// headers of external samples.
///
/// The module ends after the sample data that follows the groups, in the samples' order; data cut
/// by the file's end counts as missing.
Verdict checkMt2(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const std::uint32_t version = le16(header + 8);
    const std::uint32_t orders = le16(header + 106);
    const std::uint64_t patterns = le16(header + 110);
    const std::uint32_t channels = le16(header + 112);
    const std::uint32_t flags = le32(header + 118);
    const std::uint32_t instruments = le16(header + 122);
    const std::uint32_t samples = le16(header + 124);
    if (version < 0x200 || version >= 0x300 || channels < 1 || channels > 64 || orders > 256 || instruments > 255 ||
        samples > 256)
        return Verdict::NoModule;

    const std::uint64_t fileSize = source.size();
    std::uint64_t pos = start + kHeaderSize + kOrderTable;
    std::uint8_t field[8];
    if (!source.read(pos, field, 2))
        return rejection(source);
    pos += 2;
    std::uint64_t drumPatterns = 0;
    const bool drums = le16(field) != 0;
    if (drums) {
        // MadTracker reads the whole drum data whenever the stored size is not 0, whatever it says.
        if (!source.read(pos, field, 2))
            return rejection(source);
        drumPatterns = le16(field);
        pos += kDrumData;
    }
    if (!source.read(pos, field, 4))
        return rejection(source);
    const std::uint64_t extraAt = pos + 4;
    pos = extraAt + le32(field);
    if (pos > fileSize)
        return Verdict::NoModule;

    for (std::uint64_t i = 0; i < patterns; ++i) {
        if (!source.read(pos, field, 6))
            return rejection(source);
        pos += 6 + ((std::uint64_t{le32(field + 2)} + 1) & ~std::uint64_t{1});
    }
    for (std::uint64_t i = 0; i < drumPatterns; ++i) {
        if (!source.read(pos, field, 2))
            return rejection(source);
        pos += 2 + std::uint64_t{le16(field)} * 32;
    }
    if ((flags & kAutomation) != 0) {
        const std::uint64_t plugins = version >= 0x250 ? pluginCount(source, extraAt, pos) : 0;
        const std::uint64_t envelopes = ((flags & kDrumsAutomation) != 0 && drums ? channels + 8 : channels) + plugins +
                                        ((flags & kMasterAutomation) != 0 ? 1 : 0);
        const std::size_t wide = version >= 0x203 ? 4 : 2;
        // Each envelope's header is read from the file: at most one read for each 4 bytes of it.
        for (std::uint64_t i = 0; i < patterns; ++i)
            for (std::uint64_t e = 0; e < envelopes; ++e) {
                if (!source.read(pos, field, 2 * wide))
                    return rejection(source);
                pos += 2 * wide;
                for (std::uint32_t used = wide == 4 ? le32(field) : le16(field); used != 0; used >>= 1)
                    pos += (used & 1) != 0 ? kEnvelopeSize : 0;
            }
    }

    std::uint64_t groups = 0;
    for (std::uint32_t i = 0; i < 255; ++i) {
        std::uint8_t slot[kSlotHeader];
        if (!source.read(pos, slot, sizeof slot))
            return rejection(source);
        std::uint64_t size = le32(slot + 32);
        if (size == 32)
            size += 108 + 4 * 72; // MadTracker 2.0's instruments store the size of their first part only
        if (version > 0x201 && size != 0)
            size += 4;
        if (i < instruments && size >= 2) {
            if (!source.read(pos + kSlotHeader, field, 2))
                return rejection(source);
            groups += std::uint64_t{le16(field)} * 8;
        }
        pos += kSlotHeader + size;
    }

    struct Data {
        std::uint64_t bytes = 0;
        bool external = false;
    };
    std::array<Data, 256> data{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint8_t slot[kSlotHeader];
        if (!source.read(pos, slot, sizeof slot))
            return rejection(source);
        const std::uint64_t size = le32(slot + 32);
        if (i < samples && size != 0) {
            std::uint8_t sample[26] = {};
            if (!source.read(pos + kSlotHeader, sample, std::min<std::uint64_t>(size, sizeof sample)))
                return rejection(source);
            const std::uint64_t frameBytes = (sample[8] > 1 ? 2 : 1) * (sample[9] > 1 ? 2 : 1);
            data[i] = {le32(sample) / frameBytes * frameBytes, (sample[10] & 5) != 0};
        }
        pos += kSlotHeader + size;
    }
    pos += groups;
    if (pos > fileSize)
        return Verdict::NoModule;

    for (std::uint32_t i = 0; i < samples; ++i) {
        if (!data[i].external) {
            pos += data[i].bytes;
            continue;
        }
        // An external sample's file name: a u32 length, 12 reserved bytes, the name.
        const bool whole = source.tryRead(pos, field, 4);
        pos += 16 + (whole ? le32(field) : 0);
    }
    Extent extent;
    extent.cover(pos);
    return accept(source, start, extent, titleOf(header + 42, 64), found);
}

constexpr Signature kSignatures[] = {{"MT20", 0, 0}};

constexpr std::string_view kFuzzTokens[] = {"VST2", "MadTracker 2.0"};

} // namespace

constexpr ModuleFormat kMt2Format{
    .name = "MT2",
    .longName = "MadTracker 2",
    .kindName = "mt2",
    .extension = ".mt2",
    .codePage = CodePage::Latin1, // a Windows tracker: Windows-1252, of which ISO 8859-1 is the nearest
    .titleWidth = 64,
    .signatures = kSignatures,
    .signatureNote = "version 2.xx, every header in the file",
    .fuzzTokens = kFuzzTokens,
    .check = checkMt2,
    .stripHue = 261,
};

} // namespace zendrow

#include "engine/formats/module_formats.h"

#include <unordered_map>
#include <vector>

#include "engine/formats/it_walk.h"
#include "engine/formats/openmpt_extensions.h"

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 0xC0;
constexpr std::size_t kInstrumentSize = 554;
constexpr std::size_t kSampleHeaderSize = 80;

/// The end of IT 2.14 compressed data at pos: blocks of a u16 byte count and that many bytes.
/// Walks the blocks' counts only; a cut block count ends the walk, counting 2 bytes for each
/// block still to come. Each walk advances 2 bytes a block at least, so it stays within the file.
std::uint64_t compressedEnd(ByteSource& source, std::uint64_t pos, std::uint64_t blocks) {
    for (std::uint64_t block = 0; block < blocks; ++block) {
        std::uint8_t count[2];
        if (!source.tryRead(pos, count, 2))
            return pos + 2 * (blocks - block);
        pos += 2 + std::uint64_t{le16(count)};
    }
    return pos;
}

} // namespace

Verdict walkItLayout(ByteSource& source, std::uint64_t start, ItWalk& walk) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const std::uint32_t orders = le16(header + 0x20);
    const std::uint32_t instruments = le16(header + 0x22);
    const std::uint32_t samples = le16(header + 0x24);
    const std::uint32_t patterns = le16(header + 0x26);
    if (instruments > 255 || samples >= 4000 || patterns > 256)
        return Verdict::NoModule;

    const std::uint64_t fileSize = source.size();
    // Pointers are relative to the module; one that is followed must land past the header, in the file.
    auto lands = [&](std::uint32_t pointer) { return pointer >= kHeaderSize && start + pointer < fileSize; };

    Extent& extent = walk.extent;
    const std::uint64_t tablesAt = start + kHeaderSize + orders;
    std::vector<std::uint8_t> pointers(4 * std::size_t{instruments + samples + patterns});
    if (!source.read(tablesAt, pointers.data(), pointers.size()))
        return rejection(source);
    extent.cover(tablesAt + pointers.size());

    const std::uint16_t messageLength = le16(header + 0x36);
    if ((le16(header + 0x2E) & 1) != 0 && messageLength != 0) {
        const std::uint32_t message = le32(header + 0x38);
        if (!lands(message))
            return Verdict::NoModule;
        extent.cover(start + message + messageLength);
    }

    const std::uint8_t* pointer = pointers.data();
    for (std::uint32_t i = 0; i < instruments; ++i, pointer += 4) {
        const std::uint32_t at = le32(pointer);
        if (!lands(at) || start + at + kInstrumentSize > fileSize)
            return Verdict::NoModule;
        extent.cover(start + at + kInstrumentSize);
    }

    // Sample headers that share compressed data share its walk: the walk is done once.
    std::unordered_map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> walked; // at -> blocks, end
    for (std::uint32_t i = 0; i < samples; ++i, pointer += 4) {
        const std::uint32_t at = le32(pointer);
        if (!lands(at))
            return Verdict::NoModule;
        std::uint8_t sample[kSampleHeaderSize];
        if (!source.read(start + at, sample, sizeof sample))
            return rejection(source);
        extent.cover(start + at + kSampleHeaderSize);
        const std::uint8_t flags = sample[0x12];
        const std::uint64_t length = le32(sample + 0x30);
        if ((flags & 1) == 0 || length == 0)
            continue;
        const std::uint32_t data = le32(sample + 0x48);
        if (!lands(data))
            return Verdict::NoModule;
        const bool sixteenBit = (flags & 2) != 0;
        const std::uint64_t channels = (flags & 4) != 0 ? 2 : 1;
        if ((flags & 8) != 0) {
            const std::uint64_t perBlock = sixteenBit ? 0x4000 : 0x8000;
            const std::uint64_t blocks = (length + perBlock - 1) / perBlock * channels;
            auto [known, added] = walked.try_emplace(start + data, blocks, 0);
            if (added || known->second.first != blocks)
                known->second = {blocks, compressedEnd(source, start + data, blocks)};
            extent.cover(known->second.second);
        } else if (sample[0x2E] == 0xFF && !sixteenBit) {
            extent.cover(start + data + 16 + (length + 1) / 2); // ADPCM: a 16-byte table, then 4 bits a sample
        } else {
            extent.cover(start + data + length * (sixteenBit ? 2 : 1) * channels);
        }
    }

    for (std::uint32_t i = 0; i < patterns; ++i, pointer += 4) {
        const std::uint32_t at = le32(pointer);
        if (at == 0)
            continue; // an empty pattern
        if (!lands(at))
            return Verdict::NoModule;
        std::uint8_t packedLength[2];
        const bool whole = source.tryRead(start + at, packedLength, 2);
        extent.cover(start + at + 8 + (whole ? le16(packedLength) : 0));
    }

    if (extent.end <= fileSize) {
        std::uint64_t end = extent.end;
        OpenMptExtensions::skipProperties(source, end, instruments);
        extent.cover(end);
    }
    walk.trackerVersion = le16(header + 0x28);
    walk.title = titleOf(header + 4, 26);
    return Verdict::Module;
}

std::optional<std::uint64_t> mptmEnd(ByteSource& source, std::uint64_t start, const ItWalk& walk) {
    if (walk.trackerVersion < 0x889 || walk.trackerVersion > 0xFFF || walk.extent.end > source.size())
        return std::nullopt;
    return OpenMptExtensions::mptmTrailerEnd(source, start, walk.extent.end);
}

namespace {

/// Impulse Tracker: "IMPM" at the start.
///
/// A candidate is a module when its header is sane (at most 255 instruments, 3999 samples, 256
/// patterns) and every header it leads to (instruments of 554 bytes, sample headers of 80) lies
/// whole in the file; every pointer that is followed (those headers, patterns, the message, the
/// data of samples that have data) must land inside the file and past the 192-byte header.
/// Pointers to empty patterns and the data of empty samples are not followed.
///
/// The module ends just after the last of its structures, wherever they lie: header, order and
/// pointer tables, message, instruments, sample headers, sample data (plain, ADPCM, or IT 2.14
/// compressed walked block by block), patterns (8 + packed length), then OpenMPT's properties
/// (OpenMptExtensions) when all of those are whole. Data cut by the file's end counts as missing: a
/// compressed sample's blocks still to come have at least their 2-byte count each.
///
/// An MPTM module (mptmEnd) is left to the MPTM row.
Verdict checkIt(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    ItWalk walk;
    if (const Verdict verdict = walkItLayout(source, start, walk); verdict != Verdict::Module)
        return verdict;
    if (mptmEnd(source, start, walk))
        return Verdict::NoModule;
    return accept(source, start, walk.extent, std::move(walk.title), found);
}

constexpr Signature kSignatures[] = {{"IMPM", 0, 0}};

constexpr std::string_view kFuzzTokens[] = {"IMPS", "IMPI", "XTPM", "STPM"};

} // namespace

constexpr ModuleFormat kItFormat{
    .name = "IT",
    .longName = "Impulse Tracker",
    .kindName = "it",
    .extension = ".it",
    .codePage = CodePage::Cp437,
    .titleWidth = 26,
    .signatures = kSignatures,
    .fuzzTokens = kFuzzTokens,
    .check = checkIt,
    .stripHue = 0,
};

} // namespace zendrow

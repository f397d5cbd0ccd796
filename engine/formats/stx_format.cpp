#include "engine/formats/module_formats.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/formats/s3m_rows.h"

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 64;
constexpr std::size_t kSampleSize = 80;
constexpr std::size_t kOrderSize = 5; // the pattern and 4 bytes STM2STX leaves unused

/// Scream Tracker Music Interface Kit (STM2STX): Scream Tracker 2 songs in Scream Tracker 3's
/// packing, "SCRM" 60 bytes in.
///
/// A candidate is a module when its header is sane as STM2STX writes it (its fixed fields 0 and
/// 1, a stored pattern size of 64 to 0x840 or 0x1A, at most 64 patterns, 96 samples and 129 or
/// 257 orders, a printable tracker name), its three tables lie in the file past the 64-byte header,
/// every order is a pattern below 64 or an end mark (99, 255), and every pointer it follows
/// (samples, patterns, PCM samples' data) lands in the file past the header. Empty pattern
/// pointers (0) are not followed.
///
/// The module ends just after the last of its structures: tables, sample headers, sample data and
/// patterns walked row by row (with or without the 2-byte length STM2STX 1.0 put before each).
/// It must reach 64 bytes past the end of its tables, as libopenmpt requires.
Verdict checkStx(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const std::uint32_t patternSize = le16(header + 28);
    const std::uint32_t patterns = le16(header + 48);
    const std::uint32_t samples = le16(header + 50);
    const std::uint32_t orders = le16(header + 52);
    if ((patternSize < 64 && patternSize != 0x1A) || patternSize > 0x840 || le16(header + 30) != 0 ||
        le32(header + 38) != 0 || le32(header + 44) != 1 || (header[42] > 64 && header[42] != 0x58) || patterns > 64 ||
        samples > 96 || (orders > 0x81 && orders != 0x101))
        return Verdict::NoModule;
    for (std::size_t i = 20; i < 28; ++i)
        if (header[i] < 0x20 || header[i] >= 0x7F)
            return Verdict::NoModule;

    const std::uint64_t fileSize = source.size();
    auto lands = [&](std::uint64_t offset, std::uint64_t size) {
        return offset >= kHeaderSize && start + offset + size <= fileSize;
    };
    const std::uint64_t patternTable = std::uint64_t{le16(header + 32)} * 16;
    const std::uint64_t sampleTable = std::uint64_t{le16(header + 34)} * 16;
    const std::uint64_t orderTable = std::uint64_t{le16(header + 36)} * 16 + 32; // after the channels' 32 bytes
    if (!lands(patternTable, 2 * patterns) || !lands(sampleTable, 2 * samples) ||
        !lands(orderTable, kOrderSize * orders))
        return Verdict::NoModule;

    Extent extent;
    std::vector<std::uint8_t> table(kOrderSize * std::size_t{orders});
    if (!source.read(start + orderTable, table.data(), table.size()))
        return rejection(source);
    for (std::size_t i = 0; i < table.size(); i += kOrderSize)
        if (table[i] > 63 && table[i] != 99 && table[i] != 255)
            return Verdict::NoModule;
    extent.cover(start + orderTable + table.size());

    table.resize(2 * std::size_t{samples});
    if (!source.read(start + sampleTable, table.data(), table.size()))
        return rejection(source);
    extent.cover(start + sampleTable + table.size());
    for (std::uint32_t i = 0; i < samples; ++i) {
        const std::uint64_t at = std::uint64_t{le16(table.data() + 2 * i)} * 16;
        if (!lands(at, 1))
            return Verdict::NoModule;
        std::uint8_t sample[kSampleSize];
        if (!source.read(start + at, sample, sizeof sample))
            return rejection(source);
        extent.cover(start + at + kSampleSize);
        const std::uint64_t length = le32(sample + 0x10);
        if (sample[0] != 1 || length == 0)
            continue; // no PCM data
        const std::uint64_t data = ((std::uint64_t{sample[0x0D]} << 16) | le16(sample + 0x0E)) * 16;
        if (!lands(data, 1))
            return Verdict::NoModule;
        const std::uint8_t flags = sample[0x1F];
        extent.cover(start + data + length * ((flags & 2) != 0 ? 2 : 1) * ((flags & 4) != 0 ? 2 : 1));
    }

    table.resize(2 * std::size_t{patterns});
    if (!source.read(start + patternTable, table.data(), table.size()))
        return rejection(source);
    extent.cover(start + patternTable + table.size());
    // STM2STX 1.0 put the packed length before each pattern, as S3M does; 1.1 did not. The first
    // pattern tells which, as players decide.
    std::uint64_t skip = 0;
    if (patterns > 0 && patternSize != 0x1A) {
        const std::uint64_t first = std::uint64_t{le16(table.data())} * 16;
        std::uint8_t length[2] = {};
        if (first != 0 && source.tryRead(start + first, length, 2) && le16(length) == patternSize)
            skip = 2;
    }
    std::unordered_map<std::uint64_t, std::uint64_t> walked; // rows' start -> end
    for (std::uint32_t i = 0; i < patterns; ++i) {
        const std::uint64_t at = std::uint64_t{le16(table.data() + 2 * i)} * 16;
        if (at == 0)
            continue; // an empty pattern
        if (!lands(at, 1))
            return Verdict::NoModule;
        std::uint8_t length[2] = {};
        if (skip != 0 && source.tryRead(start + at, length, 2) && le16(length) > 0x840)
            return Verdict::NoModule; // longer than any pattern
        auto [known, added] = walked.try_emplace(start + at + skip, 0);
        if (added)
            known->second = s3mRowsEnd(source, start + at + skip);
        extent.cover(known->second);
    }
    // libopenmpt wants as many bytes after the header as the tables' offsets reach, as if they
    // counted from the header's end; a module it would not load is no use to anyone.
    const std::uint64_t tablesReach =
        std::max({patternTable + 2 * patterns, sampleTable + 2 * samples, orderTable + kOrderSize * orders});
    if (extent.end < start + kHeaderSize + tablesReach)
        return Verdict::NoModule;
    return accept(source, start, extent, titleOf(header, 20), found);
}

constexpr Signature kSignatures[] = {{"SCRM", 60, 0}};

} // namespace

constexpr ModuleFormat kStxFormat{
    .name = "STX",
    .longName = "Scream Tracker Music Interface Kit",
    .kindName = "stx",
    .extension = ".stx",
    .codePage = CodePage::Cp437,
    .titleWidth = 20,
    .signatures = kSignatures,
    .signatureNote = "with STM2STX's fixed fields",
    .check = checkStx,
    .stripHue = 114,
};

} // namespace zendrow

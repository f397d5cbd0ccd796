#include "engine/formats/mtm_format.h"

#include <vector>

namespace zendrow {

namespace {
constexpr std::size_t kHeaderSize = 66;
constexpr std::size_t kSampleSize = 37;
constexpr std::size_t kOrdersSize = 128;
constexpr std::size_t kTrackSize = 192;       // 64 rows of 3 bytes
constexpr std::size_t kPatternEntrySize = 64; // 32 track numbers of 2 bytes
} // namespace

Verdict checkMtm(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const std::uint32_t tracks = le16(header + 24);
    const std::uint32_t patterns = std::uint32_t{header[26]} + 1;
    const std::uint32_t samples = header[30];
    if (header[3] >= 0x20 || header[27] > 127 || header[32] > 64 || header[33] == 0 || header[33] > 32)
        return Verdict::NoModule;

    std::vector<std::uint8_t> sampleHeaders(kSampleSize * samples);
    if (!source.read(start + kHeaderSize, sampleHeaders.data(), sampleHeaders.size()))
        return rejection(source);
    std::uint64_t sampleBytes = 0;
    for (std::uint32_t i = 0; i < samples; ++i) {
        const std::uint8_t* sample = sampleHeaders.data() + kSampleSize * i;
        if (sample[35] > 64)
            return Verdict::NoModule;
        sampleBytes += le32(sample + 22);
    }

    const std::uint64_t tableAt =
        start + kHeaderSize + sampleHeaders.size() + kOrdersSize + std::uint64_t{kTrackSize} * tracks;
    std::vector<std::uint8_t> table(kPatternEntrySize * patterns);
    if (!source.read(tableAt, table.data(), table.size()))
        return rejection(source);
    for (std::size_t i = 0; i < table.size(); i += 2)
        if (le16(table.data() + i) > tracks)
            return Verdict::NoModule;

    Extent extent;
    extent.cover(tableAt + table.size() + le16(header + 28) + sampleBytes);
    return accept(source, ModuleKind::MTM, start, extent, titleOf(header + 4, 20), found);
}

} // namespace zendrow

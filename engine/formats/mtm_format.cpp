#include "engine/formats/module_formats.h"

#include <vector>

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 66;
constexpr std::size_t kSampleSize = 37;
constexpr std::size_t kOrdersSize = 128;
constexpr std::size_t kTrackSize = 192;       // 64 rows of 3 bytes
constexpr std::size_t kPatternEntrySize = 64; // 32 track numbers of 2 bytes

/// MultiTracker: "MTM" at the start, then a version byte below 0x20.
///
/// A candidate is a module when its header is sane (1 to 32 channels, at most 64 rows a track, a
/// last order below 128), every sample header has a volume up to 64, and every track number of its
/// pattern table (stored after the tracks) is at most the number of tracks saved. The header, the
/// sample headers, the orders, the tracks and the pattern table must be in the file.
///
/// The module ends after the comment and the samples' data, which follow the pattern table in
/// that order; the file has no pointers, so each structure starts where the one before ends.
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
    return accept(source, start, extent, titleOf(header + 4, 20), found);
}

constexpr Signature kSignatures[] = {{"MTM", 0, 0}};

} // namespace

constexpr ModuleFormat kMtmFormat{
    .name = "MTM",
    .longName = "MultiTracker",
    .kindName = "mtm",
    .extension = ".mtm",
    .codePage = CodePage::Cp437,
    .titleWidth = 20,
    .signatures = kSignatures,
    .signatureNote = "with a version below 0x20, 1 to 32 channels and only saved tracks in its patterns",
    .check = checkMtm,
    .stripHue = 65,
};

} // namespace zendrow

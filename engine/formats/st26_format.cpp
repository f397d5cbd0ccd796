#include "engine/formats/module_formats.h"
#include "engine/formats/protracker_samples.h"

namespace zendrow {

namespace {

constexpr std::size_t kOrdersAt = 950;
constexpr std::size_t kTrackTableAt = 952;
constexpr std::size_t kMostOrders = 128;
constexpr std::size_t kHeaderSize = 1468; // the track table ends at 1464, then the 4-byte tag
constexpr std::uint64_t kTrackSize = 64 * 4; // 64 rows of one channel's 4-byte events

/// Soundtracker 2.6 ("MTN\0") and Ice Tracker ("IT10"): ProTracker's title and 31 samples, then
/// patterns made of four tracks each, one per channel, which patterns share.
///
/// A candidate is a module when its 31 sample headers are sane (finetune up to 15, volume up to 64),
/// its song is 1 to 128 orders long and every one of the 128 orders' four track numbers is at most
/// the count of tracks stored (the player takes that one too, though it lies past the tracks).
///
/// The module ends after the header, the tracks (their count at 951) and the samples' data.
Verdict checkSt26(ByteSource& source, std::uint64_t start, unsigned, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const std::optional<std::uint64_t> sampleBytes = proTrackerSampleBytes(header);
    if (!sampleBytes)
        return Verdict::NoModule;
    const std::uint8_t orders = header[kOrdersAt];
    const std::uint8_t tracks = header[kOrdersAt + 1];
    if (orders < 1 || orders > kMostOrders)
        return Verdict::NoModule;
    for (std::size_t i = kTrackTableAt; i < kTrackTableAt + kMostOrders * 4; ++i)
        if (header[i] > tracks)
            return Verdict::NoModule;
    Extent extent;
    extent.cover(start + kHeaderSize + tracks * kTrackSize + *sampleBytes);
    return accept(source, start, extent, titleOf(header, 20), found);
}

constexpr Signature kSignatures[] = {{{"MTN\0", 4}, 1464, 0}, {"IT10", 1464, 0}};

} // namespace

constexpr ModuleFormat kSt26Format{
    .name = "ST26",
    .longName = "Soundtracker 2.6 / Ice Tracker",
    .kindName = "st26",
    .extension = ".st26",
    .codePage = CodePage::Latin1, // the Amiga's character set
    .titleWidth = 20,
    .signatures = kSignatures,
    .signatureNote = "with 1 to 128 orders and no track number above the count of tracks",
    .check = checkSt26,
    .stripHue = 106,
};

} // namespace zendrow

#include "engine/formats/module_formats.h"
#include "engine/formats/protracker_samples.h"

#include <algorithm>

namespace zendrow {

namespace {

constexpr std::size_t kHeaderSize = 1084;

/// ProTracker and its kin: a channel tag 1080 bytes in; 31 samples (no 15-sample MODs).
///
/// A candidate is a module when its 31 sample headers are sane (finetune up to 15, volume up to
/// 64), its song length is 1 to 128 and each of its 128 orders is below 128.
///
/// The module ends after the 1084-byte header, the patterns (the highest of the 128 orders + 1,
/// each 64 rows of 4 bytes a channel) and the 31 samples' data.
Verdict checkMod(ByteSource& source, std::uint64_t start, unsigned channels, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    const std::optional<std::uint64_t> sampleBytes = proTrackerSampleBytes(header);
    if (!sampleBytes)
        return Verdict::NoModule;
    const std::uint8_t songLength = header[950];
    if (songLength < 1 || songLength > 128)
        return Verdict::NoModule;
    std::uint8_t highest = 0;
    for (int i = 0; i < 128; ++i) {
        const std::uint8_t order = header[952 + i];
        if (order >= 128)
            return Verdict::NoModule;
        highest = std::max(highest, order);
    }
    Extent extent;
    extent.cover(start + kHeaderSize + (std::uint64_t{highest} + 1) * 64 * channels * 4 + *sampleBytes);
    return accept(source, start, extent, titleOf(header, 20), found);
}

/// Each tag's variant is its channel count. "FLT8" is not looked for: its patterns are stored in
/// halves, which this check does not know.
constexpr Signature kSignatures[] = {
    {"M.K.", 1080, 4},  {"M!K!", 1080, 4},  {"M&K!", 1080, 4},  {"FLT4", 1080, 4},  {"CD81", 1080, 8},
    {"OKTA", 1080, 8},  {"OCTA", 1080, 8},  {"1CHN", 1080, 1},  {"2CHN", 1080, 2},  {"3CHN", 1080, 3},
    {"4CHN", 1080, 4},  {"5CHN", 1080, 5},  {"6CHN", 1080, 6},  {"7CHN", 1080, 7},  {"8CHN", 1080, 8},
    {"9CHN", 1080, 9},  {"10CH", 1080, 10}, {"11CH", 1080, 11}, {"12CH", 1080, 12}, {"13CH", 1080, 13},
    {"14CH", 1080, 14}, {"15CH", 1080, 15}, {"16CH", 1080, 16}, {"17CH", 1080, 17}, {"18CH", 1080, 18},
    {"19CH", 1080, 19}, {"20CH", 1080, 20}, {"21CH", 1080, 21}, {"22CH", 1080, 22}, {"23CH", 1080, 23},
    {"24CH", 1080, 24}, {"25CH", 1080, 25}, {"26CH", 1080, 26}, {"27CH", 1080, 27}, {"28CH", 1080, 28},
    {"29CH", 1080, 29}, {"30CH", 1080, 30}, {"31CH", 1080, 31}, {"32CH", 1080, 32}, {"TDZ1", 1080, 1},
    {"TDZ2", 1080, 2},  {"TDZ3", 1080, 3},
};

} // namespace

constexpr ModuleFormat kModFormat{
    .name = "MOD",
    .longName = "ProTracker",
    .kindName = "mod",
    .extension = ".mod",
    .codePage = CodePage::Latin1, // the Amiga's character set
    .titleWidth = 20,
    .signatures = kSignatures,
    .check = checkMod,
    .stripHue = 49,
};

} // namespace zendrow

#include "engine/formats/mod_format.h"

#include <algorithm>

namespace zendrow {

namespace {
constexpr std::size_t kHeaderSize = 1084;
} // namespace

Verdict checkMod(ByteSource& source, std::uint64_t start, unsigned channels, FoundModule& found) {
    std::uint8_t header[kHeaderSize];
    if (!source.read(start, header, sizeof header))
        return rejection(source);
    std::uint64_t sampleBytes = 0;
    for (int i = 0; i < 31; ++i) {
        const std::uint8_t* sample = header + 20 + 30 * i;
        if (sample[24] > 15 || sample[25] > 64)
            return Verdict::NoModule;
        sampleBytes += std::uint64_t{be16(sample + 22)} * 2;
    }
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
    extent.cover(start + kHeaderSize + (std::uint64_t{highest} + 1) * 64 * channels * 4 + sampleBytes);
    return accept(source, ModuleKind::MOD, start, extent, titleOf(header, 20), found);
}

} // namespace zendrow

#pragma once

#include <cstdint>
#include <optional>

#include "engine/formats/module_format.h"

namespace zendrow {

/// The 31 sample headers of ProTracker and its kin (MOD, Soundtracker 2.6), 30 bytes each from byte
/// 20 of the module: the bytes of the samples' data (the lengths are big-endian 2-byte words) when
/// every header is sane (finetune up to 15, volume up to 64), else nothing.
inline std::optional<std::uint64_t> proTrackerSampleBytes(const std::uint8_t* module) {
    std::uint64_t bytes = 0;
    for (int i = 0; i < 31; ++i) {
        const std::uint8_t* sample = module + 20 + 30 * i;
        if (sample[24] > 15 || sample[25] > 64)
            return std::nullopt;
        bytes += std::uint64_t{be16(sample + 22)} * 2;
    }
    return bytes;
}

} // namespace zendrow

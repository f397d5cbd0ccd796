#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/file_system.h"

namespace zendrow::player {

/// Reads bytes[offset, offset + length) whole into out; false with error when they cannot be read
/// or end early.
inline bool readModuleBytes(InputFile& bytes, std::uint64_t offset, std::uint64_t length,
                            std::vector<std::uint8_t>& out, std::string& error) {
    out.resize(static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < out.size()) {
        const std::int64_t got = bytes.readAt(offset + done, std::span(out.data() + done, out.size() - done), error);
        if (got < 0)
            return false;
        if (got == 0) {
            error = "the module ends early";
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace zendrow::player

#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/support/fixtures.h"

// Little helpers for the builders of the formats with fixed layouts: each writes into bytes that
// are already there (out.at throws on a builder's own mistake rather than writing past the end).
namespace zendrow::test::writer {

inline void put8(Bytes& out, std::size_t at, unsigned value) {
    out.at(at) = static_cast<char>(value & 0xFF);
}
inline void put16(Bytes& out, std::size_t at, unsigned value) {
    put8(out, at, value);
    put8(out, at + 1, value >> 8);
}
inline void put32(Bytes& out, std::size_t at, std::uint32_t value) {
    put16(out, at, value & 0xFFFF);
    put16(out, at + 2, value >> 16);
}
/// text in a field of width bytes, padded with pad; a longer text is cut.
inline void putText(Bytes& out, std::size_t at, std::string_view text, std::size_t width, char pad = '\0') {
    for (std::size_t i = 0; i < width; ++i)
        out.at(at + i) = i < text.size() ? text[i] : pad;
}
/// bytes at at, as they are.
inline void putRaw(Bytes& out, std::size_t at, std::string_view bytes) {
    out.replace(at, bytes.size(), bytes);
}

} // namespace zendrow::test::writer

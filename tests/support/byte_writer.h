#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/support/fixtures.h"

namespace zendrow::test {

// The bytes of a number, to append: little-endian as the PC's formats and archives store them,
// big-endian as the Amiga's formats do. The value is cut to the width.
inline Bytes u16le(std::uint64_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}
inline Bytes u32le(std::uint64_t value) {
    return u16le(value & 0xFFFF) + u16le(value >> 16 & 0xFFFF);
}
inline Bytes u64le(std::uint64_t value) {
    return u32le(value & 0xFFFFFFFF) + u32le(value >> 32);
}
inline Bytes u16be(std::uint64_t value) {
    return {static_cast<char>(value >> 8 & 0xFF), static_cast<char>(value & 0xFF)};
}
inline Bytes u32be(std::uint64_t value) {
    return u16be(value >> 16 & 0xFFFF) + u16be(value & 0xFFFF);
}

} // namespace zendrow::test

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
/// Big-endian, as the Amiga's formats store their numbers.
inline void putBe16(Bytes& out, std::size_t at, unsigned value) {
    put8(out, at, value >> 8);
    put8(out, at + 1, value);
}
inline void putBe32(Bytes& out, std::size_t at, std::uint32_t value) {
    putBe16(out, at, value >> 16);
    putBe16(out, at + 2, value & 0xFFFF);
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

/// NULs added up to the next multiple of 16 bytes, where paragraph pointers (S3M's, STX's) can point.
inline void alignTo16(Bytes& out) {
    out.resize((out.size() + 15) / 16 * 16, '\0');
}

} // namespace zendrow::test::writer

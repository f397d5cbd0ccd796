#pragma once

#include <cstdint>
#include <string_view>

#include "tests/support/fixtures.h"

// Little writers into a module under construction, for the builders of tests/support.
namespace zendrow::test::put {

inline void u8(Bytes& out, std::size_t at, unsigned value) {
    out.at(at) = static_cast<char>(value & 0xFF);
}
inline void le16(Bytes& out, std::size_t at, unsigned value) {
    u8(out, at, value);
    u8(out, at + 1, value >> 8);
}
inline void le32(Bytes& out, std::size_t at, std::uint32_t value) {
    le16(out, at, value & 0xFFFF);
    le16(out, at + 2, value >> 16);
}
inline void be16(Bytes& out, std::size_t at, unsigned value) {
    u8(out, at, value >> 8);
    u8(out, at + 1, value);
}
inline void be32(Bytes& out, std::size_t at, std::uint32_t value) {
    be16(out, at, value >> 16);
    be16(out, at + 2, value & 0xFFFF);
}
/// text in a field of width bytes, padded with NULs; a longer text is cut.
inline void text(Bytes& out, std::size_t at, std::string_view text, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        out.at(at + i) = i < text.size() ? text[i] : '\0';
}
/// bytes at at, as they are.
inline void raw(Bytes& out, std::size_t at, std::string_view bytes) {
    out.replace(at, bytes.size(), bytes);
}

} // namespace zendrow::test::put

/*
 * Turns bytes written in code page 437 or Latin-1 into UTF-8 text, and checks whether bytes
 * already are well-formed UTF-8. toUtf8 maps each byte to a code point and encodes it with
 * appendUtf8, and utf8OrCodePage uses isUtf8 to choose between keeping the bytes and converting
 * them.
 */
#include "engine/code_page.h"

#include <array>
#include <cstdint>

namespace zendrow {

namespace {

// Code page 437, bytes 0x80 to 0xFF, as Unicode code points.
constexpr std::array<char32_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Writes one, two or three bytes, so it covers code points below U+10000, which holds for every
// value toUtf8 passes. For example, 0xE9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

// Bytes below 0x80, and every byte in Latin-1, stand for themselves; only the high bytes of code
// page 437 go through the table.
std::string toUtf8(std::string_view bytes, CodePage page) {
    // ISO 8859-1 maps each byte to the code point of the same number.
    const bool latin1 = page == CodePage::Latin1;
    std::string out;
    // Each input byte becomes at most three output bytes.
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        appendUtf8(out, c < 0x80 || latin1 ? char32_t{c} : kCp437High[c - 0x80]);
    }
    return out;
}

bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        // The lead byte sets the sequence length. Stray continuation bytes 0x80 to 0xBF, the
        // overlong leads 0xC0 and 0xC1, and bytes 0xF5 to 0xFF get 0 and fail.
        const std::size_t length = c < 0x80                 ? 1
                                   : c >= 0xC2 && c <= 0xDF ? 2
                                   : c >= 0xE0 && c <= 0xEF ? 3
                                   : c >= 0xF0 && c <= 0xF4 ? 4
                                                            : 0;
        // A sequence cut short by the end of the text fails here.
        if (length == 0 || length > text.size() - i)
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80)
                return false;
        // The lead bytes above leave out the overlong two-byte forms; these are the rest, with the
        // surrogates and what lies past U+10FFFF.
        const auto second = static_cast<std::uint8_t>(length > 1 ? text[i + 1] : 0);
        // For example, E0 80 80 is an overlong form of U+0000, and its second byte 0x80 is below
        // 0xA0.
        if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || (c == 0xF0 && second < 0x90) ||
            (c == 0xF4 && second > 0x8F))
            return false;
        i += length;
    }
    return true;
}

// Plain ASCII passes isUtf8, so it comes back unchanged, and empty input stays empty.
std::string utf8OrCodePage(std::string_view bytes, CodePage fallback) {
    return isUtf8(bytes) ? std::string(bytes) : toUtf8(bytes, fallback);
}

} // namespace zendrow

/*
 * Checks that isUtf8 accepts only well-formed UTF-8, rejecting overlong forms, surrogates, values
 * past U+10FFFF and cut-off characters. It also checks that toUtf8 reads each high byte by the
 * given code page, and that utf8OrCodePage keeps input that is already UTF-8 and converts the
 * rest.
 */
#include "engine/code_page.h"

#include <gtest/gtest.h>

namespace zendrow {
namespace {

struct Utf8Case {
    const char* description;
    std::string_view bytes;
    bool wellFormed;
};

TEST(CodePage, TellsWellFormedUtf8) {
    const Utf8Case cases[] = {
        {"ASCII", "song.it", true},
        {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5", true},
        {"the last code point", "\xf4\x8f\xbf\xbf", true},
        {"a lone continuation byte", "\x80", false},
        {"an overlong two-byte form", "\xc0\xaf", false},
        {"an overlong three-byte form", "\xe0\x80\xaf", false},
        {"a surrogate", "\xed\xa0\x80", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"cut in a character", "ok\xe2\x82", false},
        {"Latin-1", "caf\xe9", false},
    };
    // The description is streamed into each expectation so that a failing case names itself.
    for (const Utf8Case& c : cases)
        EXPECT_EQ(isUtf8(c.bytes), c.wellFormed) << c.description;
}

TEST(CodePage, ReadsHighBytesInItsPage) {
    EXPECT_EQ(toUtf8("\xe9\x80\xff", CodePage::Latin1), "\xc3\xa9\xc2\x80\xc3\xbf");
    EXPECT_EQ(toUtf8("\xe9\x80\xff", CodePage::Cp437), "\xce\x98\xc3\x87\xc2\xa0");
    // Well-formed UTF-8 passes unchanged even though a code page is given.
    EXPECT_EQ(utf8OrCodePage("\xc3\xa9", CodePage::Cp437), "\xc3\xa9");
    // The lone 0x82 makes the input invalid UTF-8, so the whole string is read as CP437: 't' stays
    // as it is, and each high byte becomes two UTF-8 bytes.
    EXPECT_EQ(utf8OrCodePage("\x82t\xe9", CodePage::Cp437), "\xc3\xa9t\xce\x98");
}

} // namespace
} // namespace zendrow

/*
 * Tests the naming functions: nameFromTitle turns a module title into a plain file name or refuses
 * it, nameFromSource replaces an item's extension, memberItemName picks a name from archive
 * members, and joinPath and namingRuleFromIndex build paths and rules. Title cases run as two
 * parameterised suites, Accepted and Refused. The expected results show IT, S3M and XM titles read
 * as code page 437 and MOD titles as ISO 8859-1, both converted to UTF-8. Device names, path
 * characters and control characters are refused.
 */
#include "engine/output_naming.h"

#include <gtest/gtest.h>

namespace zendrow {
namespace {

using namespace std::string_literals;

// One title case: the raw title bytes, the module kind that picks both the extension and the
// title's code page, and the expected name.
struct TitleCase {
    std::string title;
    ModuleKind kind;
    std::optional<std::string> name; ///< nothing: the title is refused, the source name is used
};

// Test lists and names show the title, escaped, rather than the case's raw bytes.
void PrintTo(const TitleCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.title);
}

// Names each case by its index, so raw titles with spaces or arbitrary bytes never have to be
// valid test names.
std::string caseNumber(const testing::TestParamInfo<TitleCase>& info) {
    return std::to_string(info.index);
}

class NameFromTitleTest : public testing::TestWithParam<TitleCase> {};

// Comparing the optionals also checks refusals: an empty name must be matched by nameFromTitle
// returning nothing.
TEST_P(NameFromTitleTest, GivesAPlainFileNameOrNothing) {
    const TitleCase& c = GetParam();
    EXPECT_EQ(nameFromTitle(c.title, c.kind), c.name) << "title: " << c.title;
}

// Spaces and leading dots are kept as written. A device name followed by more letters or digits,
// such as CONSOLE, COM00 or LPT10, or preceded by a space, is not the device and is accepted.
// "com" with byte B9 is accepted for IT, where code page 437 reads it as a box-drawing letter,
// unlike the MOD case refused below.
INSTANTIATE_TEST_SUITE_P(
    Accepted, NameFromTitleTest,
    testing::Values(TitleCase{"Song", ModuleKind::IT, "Song.it"}, TitleCase{"Theme", ModuleKind::S3M, "Theme.s3m"},
                    TitleCase{"  Act 1 - Boss (remix) ", ModuleKind::IT, "  Act 1 - Boss (remix) .it"},
                    TitleCase{"CONSOLE", ModuleKind::IT, "CONSOLE.it"}, TitleCase{"COM00", ModuleKind::IT, "COM00.it"},
                    TitleCase{"LPT10", ModuleKind::IT, "LPT10.it"}, TitleCase{" CON", ModuleKind::IT, " CON.it"},
                    TitleCase{"CONIN", ModuleKind::IT, "CONIN.it"}, TitleCase{".hidden", ModuleKind::IT, ".hidden.it"},
                    TitleCase{"..x", ModuleKind::IT, "..x.it"},
                    // Code page 437, as trackers write titles and players show them.
                    TitleCase{"\x9a"
                              "ber",
                              ModuleKind::IT,
                              "\xc3\x9c"
                              "ber.it"},
                    TitleCase{"\xe1\xff\xb0", ModuleKind::S3M, "\xc3\x9f\xc2\xa0\xe2\x96\x91.s3m"},
                    TitleCase{"\x9a"
                              "ber",
                              ModuleKind::XM,
                              "\xc3\x9c"
                              "ber.xm"},
                    TitleCase{"Song", ModuleKind::MOD, "Song.mod"},
                    // MOD titles are ISO 8859-1, as the Amiga wrote them: each byte is its own code point.
                    TitleCase{"\xdc"
                              "ber",
                              ModuleKind::MOD,
                              "\xc3\x9c"
                              "ber.mod"},
                    TitleCase{"\xa0\xe9\xff", ModuleKind::MOD, "\xc2\xa0\xc3\xa9\xc3\xbf.mod"},
                    TitleCase{"com\xb9", ModuleKind::IT, "com\xe2\x95\xa3.it"}),
    caseNumber);

// Refused: empty titles and titles of dots and spaces only; path separators of either kind;
// characters Windows refuses; control characters including DEL. Device names are refused in any
// case, alone or with an extension, and with spaces before the extension.
INSTANTIATE_TEST_SUITE_P(
    Refused, NameFromTitleTest,
    testing::Values(TitleCase{"", ModuleKind::IT, {}}, TitleCase{" . ..", ModuleKind::S3M, {}},
                    TitleCase{"..", ModuleKind::IT, {}}, TitleCase{"Act 1\\Boss", ModuleKind::IT, {}},
                    TitleCase{"../../etc/passwd", ModuleKind::IT, {}}, TitleCase{"/abs", ModuleKind::IT, {}},
                    TitleCase{"Intro?", ModuleKind::IT, {}}, TitleCase{"a<b", ModuleKind::IT, {}},
                    TitleCase{"a>b", ModuleKind::IT, {}}, TitleCase{"C:x", ModuleKind::IT, {}},
                    TitleCase{"say \"hi\"", ModuleKind::IT, {}}, TitleCase{"a|b", ModuleKind::IT, {}},
                    TitleCase{"*", ModuleKind::IT, {}}, TitleCase{"tab\there", ModuleKind::IT, {}},
                    TitleCase{"line\nbreak", ModuleKind::IT, {}}, TitleCase{"del\x7f", ModuleKind::IT, {}},
                    TitleCase{"\x1f", ModuleKind::IT, {}}, TitleCase{"CON", ModuleKind::IT, {}},
                    TitleCase{"nul.x", ModuleKind::IT, {}}, TitleCase{"Aux", ModuleKind::S3M, {}},
                    TitleCase{"prn", ModuleKind::IT, {}}, TitleCase{"com1", ModuleKind::IT, {}},
                    TitleCase{"LPT9.song", ModuleKind::S3M, {}}, TitleCase{"CON ", ModuleKind::IT, {}},
                    TitleCase{"aux  .x", ModuleKind::IT, {}}, TitleCase{"conout$", ModuleKind::IT, {}},
                    TitleCase{"CONIN$", ModuleKind::IT, {}}, TitleCase{"COM\xfd", ModuleKind::IT, {}},
                    TitleCase{"lpt\xfd", ModuleKind::S3M, {}},
                    // Reserved by Windows since these were first refused.
                    TitleCase{"COM0", ModuleKind::IT, {}}, TitleCase{"lpt0", ModuleKind::S3M, {}},
                    TitleCase{"Lpt0.song", ModuleKind::IT, {}}, TitleCase{"CON", ModuleKind::MOD, {}},
                    TitleCase{"a/b", ModuleKind::XM, {}},
                    // 0x80 to 0x9F are control characters in ISO 8859-1, letters in code page 437.
                    TitleCase{"x\x80", ModuleKind::MOD, {}}, TitleCase{"\x9f", ModuleKind::MOD, {}},
                    TitleCase{"\x85"
                              "ber",
                              ModuleKind::MOD,
                              {}},
                    // ISO 8859-1's superscript one makes a device name as code page 437's does not.
                    TitleCase{"com\xb9", ModuleKind::MOD, {}}),
    caseNumber);

// Only the part after the last dot is replaced. A name without a dot gets the extension appended,
// and a name already ending in it comes back unchanged.
TEST(NameFromSource, ReplacesTheExtensionFromTheLastDot) {
    const struct {
        const char* item;
        ModuleKind kind;
        const char* name;
    } cases[] = {
        {"Level1.vnr", ModuleKind::IT, "Level1.it"}, {"a.b.vnr", ModuleKind::IT, "a.b.it"},
        {"Level1", ModuleKind::IT, "Level1.it"},     {"Theme.vnr", ModuleKind::S3M, "Theme.s3m"},
        {"Song.it", ModuleKind::IT, "Song.it"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameFromSource(c.item, c.kind), c.name) << c.item;
}

// Member names come from an archive's bytes: only the innermost one that makes a plain file name
// names a module, and never as a path.
TEST(MemberItemName, TakesTheInnermostUsableNameElseTheContainers) {
    // Only the member name varies between places. The other fields of each ArchivePlace are fixed.
    const auto place = [](std::string name) { return ArchivePlace{"zip", "deflate", std::move(name), 0}; };
    const struct {
        const char* description;
        InsidePath inside;
        const char* name;
    } cases[] = {
        {"the innermost name", {place("outer.zip"), place("song1.xm")}, "song1.xm"},
        {"the last part of a path", {place("music/intro/Theme One.mod")}, "Theme One.mod"},
        {"a Windows path", {place("MUSIC\\BOSS.IT")}, "BOSS.IT"},
        {"a name without an extension", {place("SONG1")}, "SONG1"},
        {"a nameless member takes its parent's", {place("level.zip"), place("")}, "level.zip"},
        {"a folder's way up is no name", {place(".."), place("../..")}, "game.dat"},
        {"a control character", {place("a\x1b[2Jb.xm")}, "game.dat"},
        {"a reserved device name", {place("con.xm")}, "game.dat"},
        {"characters Windows refuses", {place("what?.xm")}, "game.dat"},
        {"bytes that are not UTF-8", {place("caf\xe9.xm")}, "game.dat"},
        {"a name too long for a disk", {place(std::string(300, 'a') + ".xm")}, "game.dat"},
        {"only a dot and spaces", {place(" . .xm")}, "game.dat"},
        {"UTF-8 is kept", {place("Ch\xc3\xa2teau.s3m")}, "Ch\xc3\xa2teau.s3m"},
        {"no member at all", {}, "game.dat"},
    };
    // Whenever no member yields a usable plain name, the container's own name "game.dat" is the
    // result. An empty innermost name yields to its parent's name.
    for (const auto& c : cases)
        EXPECT_EQ(memberItemName(c.inside, "game.dat"), c.name) << c.description;
}

// A separator is added only when the folder does not already end in one. An empty folder yields
// the bare file name.
TEST(JoinPath, PutsExactlyOneSeparatorBetween) {
    const struct {
        const char* folder;
        const char* path;
    } cases[] = {
#ifdef _WIN32
        // The platform's separator is a backslash; a folder that ends in either kind keeps it.
        {"C:\\Music\\Mods", "C:\\Music\\Mods\\Song.it"},
        {"C:\\Music\\Mods\\", "C:\\Music\\Mods\\Song.it"},
        {"C:/Music/Mods/", "C:/Music/Mods/Song.it"},
        {"C:\\", "C:\\Song.it"},
        {"\\\\server\\share", "\\\\server\\share\\Song.it"},
#else
        {"/music/mods", "/music/mods/Song.it"},
        {"/music/mods/", "/music/mods/Song.it"},
        {"/", "/Song.it"},
        {"C:\\Music", "C:\\Music/Song.it"}, // a backslash is a letter of the name here
#endif
        {"", "Song.it"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinPath(c.folder, "Song.it"), c.path) << c.folder;
}

// Only index 0 maps to Original. Every other index, including negative and out-of-range ones, maps
// to FromSourceFiles.
TEST(NamingRule, AnyIndexButZeroMeansFromSourceFiles) {
    EXPECT_EQ(namingRuleFromIndex(0), NamingRule::Original);
    EXPECT_EQ(namingRuleFromIndex(1), NamingRule::FromSourceFiles);
    EXPECT_EQ(namingRuleFromIndex(-1), NamingRule::FromSourceFiles);
    EXPECT_EQ(namingRuleFromIndex(7), NamingRule::FromSourceFiles);
}

} // namespace
} // namespace zendrow

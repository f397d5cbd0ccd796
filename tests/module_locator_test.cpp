/*
 * Tests locateModule and moduleTitle on single head windows. Each case gives the bytes and the
 * expected found flag, kind, start and title. The cases cover the order in which signatures are
 * tried, letter case, signatures cut off at the window's end, titles that run on or stop short,
 * and SCRM, which places the module's start 44 bytes before it.
 */
#include "engine/module_locator.h"

#include <cctype>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"

namespace zendrow {
namespace {

using test::Bytes;

// A view over b's bytes; it is valid only while b lives and is not resized.
std::span<const std::uint8_t> bytesOf(const Bytes& b) {
    return {reinterpret_cast<const std::uint8_t*>(b.data()), b.size()};
}

using namespace std::string_literals;

// A full head window of filler with what at offset.
Bytes at(std::size_t offset, std::string_view what, char filler = '\0') {
    // replace overwrites what.size() bytes, so the window keeps its size as long as what fits
    // before the end.
    Bytes head(kHeadWindowSize, filler);
    head.replace(offset, what.size(), what);
    return head;
}

struct LocateCase {
    const char* description;
    Bytes head;
    bool found;
    ModuleKind kind;
    std::uint64_t start;
    std::string title;
};

void PrintTo(const LocateCase& c, std::ostream* os) { *os << c.description; }

class LocateTest : public testing::TestWithParam<LocateCase> {};

TEST_P(LocateTest, FindsKindStartAndTitle) {
    const LocateCase& c = GetParam();
    // Kind, start and title are checked only when a module is found; the title is read through the
    // located result, so a wrong start shows up as a wrong title.
    const LocateResult r = locateModule(bytesOf(c.head));
    ASSERT_EQ(r.found, c.found);
    if (!c.found)
        return;
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.start, c.start);
    EXPECT_EQ(moduleTitle(bytesOf(c.head), r), c.title);
}

// In "first match wins", SCRM at 150 yields start 150 - 44 = 106, which comes before the IMPM at
// 200. SCRM below 44 cannot have a start 44 bytes earlier, so it is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocateTest,
    testing::Values(
        LocateCase{"plain IT file", test::itModule("Intro"), true, ModuleKind::IT, 0, "Intro"},
        LocateCase{"plain S3M file", test::s3mModule("Theme"), true, ModuleKind::S3M, 0, "Theme"},
        LocateCase{"S3M at 60 in a container", test::container(60, test::s3mModule("Boss")), true, ModuleKind::S3M, 60,
                   "Boss"},
        LocateCase{"first match wins, S3M before IT", at(200, "IMPM").replace(150, 4, "SCRM"), true, ModuleKind::S3M,
                   106, ""},
        LocateCase{"IMPM tried before SCRM at the same offset", at(44, "IMPMSCRM"), true, ModuleKind::IT, 44, "SCRM"},
        LocateCase{"other letter case is no match", at(10, "impm").replace(100, 4, "Scrm"), false, {}, 0, ""},
        LocateCase{"shorter than a signature", Bytes("IMP"), false, {}, 0, ""},
        LocateCase{"empty file", Bytes(), false, {}, 0, ""},
        LocateCase{"signature starting at 252 is cut off", at(252, "IMP"), false, {}, 0, ""},
        LocateCase{"IMPM at 251 has its title past the window", at(251, "IMPM", 'x'), true, ModuleKind::IT, 251, ""},
        LocateCase{"title starting with NUL is empty", test::itModule(""), true, ModuleKind::IT, 0, ""},
        LocateCase{"title filling its field runs on into the header", "IMPM" + Bytes(26, 'T') + "XY\0z"s, true,
                   ModuleKind::IT, 0, Bytes(26, 'T') + "XY"},
        LocateCase{"short read ends the title", Bytes("IMPMab"), true, ModuleKind::IT, 0, "ab"},
        LocateCase{"SCRM below 44 is no module, the search goes on", at(10, "SCRM").replace(120, 4, "IMPM"), true,
                   ModuleKind::IT, 120, ""},
        LocateCase{"SCRM at exactly 44 starts at 0", at(0, "Song").replace(44, 4, "SCRM"), true, ModuleKind::S3M, 0,
                   "Song"},
        LocateCase{"SCRM alone below 44 gives nothing", at(43, "SCRM"), false, {}, 0, ""}),
    [](const testing::TestParamInfo<LocateCase>& info) { return test::caseName(info.param.description); });

} // namespace
} // namespace zendrow

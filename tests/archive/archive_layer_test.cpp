// The layer's two tables: the kinds found at any offset and those taken as a whole, as help texts
// name them, and the whole-file readers tried in order.
#include "archive/archive_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/allegro_datafile.h"
#include "archive/libarchive_reader.h"
#include "archive/packed_stream.h"
#include "tests/support/allegro_builder.h"
#include "tests/support/archive_reader_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/memory_file.h"
#include "tests/support/module_builder.h"

namespace zendrow::archive {
namespace {

using namespace std::string_view_literals;
using test::Bytes;

bool openNothing(ReaderContext&) {
    return false;
}
std::optional<std::uint64_t> openNowhere(ReaderContext&, std::uint64_t, std::span<const std::uint8_t>) {
    return std::nullopt;
}

const AtAnyOffsetReader kTheseAtAnyOffset[] = {
    {{"PK\x03\x04"sv, 0}, openNowhere, "zip"},
    {{"\x1f\x8b\x08"sv, 0}, openNowhere, "gzip"},
    {{"slh."sv, 0}, openNowhere, "Allegro datafiles"},
    {{"slh!"sv, 0}, openNowhere, "Allegro datafiles"},
};
const WholeFileReader kEncrypted{"Allegro datafiles", openNothing};
const WholeFileReader kLibarchiveIn{"7z, rar, cab, lha, tar, bzip2, xz and the other kinds of libarchive", openNothing};
const WholeFileReader kLibarchiveOut{"7z, rar, tar and the other kinds of libarchive", nullptr};

// The CLI's help and the window's tooltip show these words, and the README quotes them.
const std::string kWithLibarchive = "zip, gzip, Allegro datafiles, and at a file's or a member's start 7z, rar, cab, "
                                    "lha, tar, bzip2, xz and the other kinds of libarchive";
const std::string kWithoutLibarchive =
    "zip, gzip and Allegro datafiles; this build does not open 7z, rar, tar and the other kinds of libarchive";

struct KindsCase {
    const char* description;
    std::vector<const WholeFileReader*> wholeFile;
    std::string text;
};

class KindsTextTest : public testing::TestWithParam<KindsCase> {};

TEST_P(KindsTextTest, NamesEachKindOnceAndWhatTheBuildLeavesOut) {
    const KindsCase& c = GetParam();
    EXPECT_EQ(kindsText(kTheseAtAnyOffset, c.wholeFile), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KindsTextTest,
    testing::Values(KindsCase{"with libarchive", {&kEncrypted, &kLibarchiveIn}, kWithLibarchive},
                    KindsCase{"without libarchive", {&kEncrypted, &kLibarchiveOut}, kWithoutLibarchive}),
    [](const testing::TestParamInfo<KindsCase>& info) { return test::caseName(info.param.description); });

// A kind found at any offset whose reader the build leaves out is named with those left out.
TEST(ArchiveLayerTest, KindsAtAnyOffsetWithoutReaderAreLeftOut) {
    const AtAnyOffsetReader rows[] = {
        {{"PK\x03\x04"sv, 0}, openNowhere, "zip"},
        {{"XPKF"sv, 0}, nullptr, "packed streams"},
        {{"RNC\x01"sv, 0}, nullptr, "packed streams"},
    };
    const std::vector<const WholeFileReader*> wholeFile{&kLibarchiveOut};
    EXPECT_EQ(kindsText(rows, wholeFile),
              "zip; this build does not open packed streams and 7z, rar, tar and the other kinds of libarchive");
}

// The builds there are: libarchive and libancient both (Debian), or neither (MinGW).
TEST(ArchiveLayerTest, HelpTextNamesWhatThisBuildOpens) {
    const bool packers = kOpenPackedStream != nullptr;
    if (libarchiveBuiltIn() != packers)
        GTEST_SKIP() << "a build with one of libarchive and libancient only";
    EXPECT_EQ(archiveKindsText(),
              packers ? "zip, gzip, Allegro datafiles, XPK, MMCMP, RNC, CrunchMania and Imploder packed streams, and "
                        "at a file's or a member's start PowerPacker files and 7z, rar, cab, lha, tar, bzip2, xz and "
                        "the other kinds of libarchive"
                      : "zip, gzip and Allegro datafiles; this build does not open XPK, MMCMP, RNC, CrunchMania and "
                        "Imploder packed streams, PowerPacker files and 7z, rar, tar and the other kinds of "
                        "libarchive");
}

// Whole-file readers come before the signatures: an encrypted packfile is opened with its
// password as a whole, and bytes that no whole-file reader takes are left to the search.
TEST(ArchiveLayerTest, TriesTheWholeFileReadersInOrder) {
    const Bytes song = test::buildIt({.title = "locked", .samples = {{.length = 100}}});
    const Bytes locked = test::allegroEncrypted(test::allegroPackfile({{.name = "SONG", .data = song}}), "secret");
    const struct {
        const char* description;
        std::vector<std::string> passwords;
        bool opened;
    } cases[] = {
        {"with the password", {"wrong", "secret"}, true},
        {"without it", {"wrong"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        ArchiveLayer layer(c.passwords);
        test::MemoryFile file(locked);
        UnpackBudget budget(std::uint64_t{1} << 30);
        test::RecordingVisitor visitor;
        EXPECT_EQ(layer.openWhole(file, locked.size(), budget, visitor), c.opened);
        ASSERT_EQ(visitor.events.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(visitor.events[0].line(),
                      "member allegro/stored 'SONG' @40: " + std::to_string(song.size()) + " bytes");
            EXPECT_TRUE(visitor.events[0].bytes == song);
        }
    }
}

} // namespace
} // namespace zendrow::archive

// An independent reader confirms the scanner's work: every module it finds in the fixtures, cut out
// exactly as an output would hold it, loads in libopenmpt with the kind and title expected.
#include "engine/module_scanner.h"

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include "archive/archive_layer.h"
#include "archive/packed_stream.h"
#include "engine/conversion_run.h"
#include "engine/formats/module_formats.h"
#include "tests/support/allegro_builder.h"
#include "tests/support/chunk_orders.h"
#include "tests/support/fake_run_host.h"
#include "tests/support/fixtures.h"
#include "tests/support/format_cases.h"
#include "tests/support/format_samples.h"
#include "tests/support/memory_file.h"
#include "tests/support/module_builder.h"
#include "tests/support/packer_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using ReadBackCase = test::ReadBackModule;

class ModuleScannerReadBackTest : public testing::TestWithParam<ReadBackCase> {};

TEST_P(ModuleScannerReadBackTest, EveryFoundModuleLoadsInLibopenmpt) {
    const ReadBackCase& c = GetParam();
    // The module twice, at odd offsets, with junk and false signatures around it.
    Bytes file = test::junk(333, 1);
    for (const Bytes& fake : test::falseSignatures())
        file += fake;
    const std::size_t first = file.size();
    file += c.module + test::junk(1001, 2);
    const std::size_t second = file.size();
    file += c.module + test::junk(77, 3);

    test::MemoryFile input(file);
    const test::ScanResult scan = test::scanFile(input, file.size());
    ASSERT_TRUE(scan.ok) << scan.error;
    const std::vector<FoundModule>& found = scan.modules;
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].offset, first);
    EXPECT_EQ(found[1].offset, second);

    for (const FoundModule& module : found) {
        EXPECT_EQ(module.length, c.module.size());
        EXPECT_EQ(module.missing, 0u);
        const std::vector<std::uint8_t> bytes(file.begin() + static_cast<std::ptrdiff_t>(module.offset),
                                              file.begin() +
                                                  static_cast<std::ptrdiff_t>(module.offset + module.length));
        std::ostringstream log;
        try {
            openmpt::module player(bytes, log);
            EXPECT_EQ(player.get_metadata("type"), c.type) << log.str();
            EXPECT_EQ(player.get_metadata("title"), c.title) << log.str();
            // A format whose title is packed (J2B) gives none: its modules are named after their container.
            EXPECT_EQ(module.title, moduleFormat(module.kind).titleWidth > 0 ? c.title : "");
        } catch (const openmpt::exception& e) {
            ADD_FAILURE() << "libopenmpt refused the module: " << e.what() << "\n" << log.str();
        }
    }
}

// Every format's read-back modules, from the tests' table (tests/support/format_samples.h), and the
// chunked formats' modules with their chunks in another order (tests/support/chunk_orders.h).
std::vector<ReadBackCase> readBackCases() {
    std::vector<ReadBackCase> cases;
    for (const test::FormatSamples& samples : test::formatSamplesTable())
        for (ReadBackCase& c : samples.readBack())
            cases.push_back(std::move(c));
    for (test::ReorderedModule& m : test::reorderedModules())
        cases.push_back({"reordered " + m.description, std::move(m.module), m.type, m.title});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ModuleScannerReadBackTest, testing::ValuesIn(readBackCases()),
                         [](const testing::TestParamInfo<ReadBackCase>& info) {
                             return std::to_string(info.index) + "_" + test::caseName(info.param.description);
                         });

/// The output written for module holds c's module exactly, and libopenmpt loads it with c's kind and title.
void expectWrittenAndLoading(const ModuleResult& module, const ReadBackCase& c) {
    const Bytes written = test::readFile(module.outputPath);
    EXPECT_EQ(written, c.module);
    std::ostringstream log;
    try {
        openmpt::module player(std::vector<std::uint8_t>(written.begin(), written.end()), log);
        EXPECT_EQ(player.get_metadata("type"), c.type) << log.str();
        EXPECT_EQ(player.get_metadata("title"), c.title) << log.str();
    } catch (const openmpt::exception& e) {
        ADD_FAILURE() << "libopenmpt refused the module: " << e.what() << "\n" << log.str();
    }
}

// The same modules deep in archives, as games pack them: in a zip member, in an LZSS-packed
// Allegro datafile, in a zip member, in a gzip stream glued into junk. The whole-file search finds
// each three archives deep, and what it writes loads in libopenmpt with the kind and title expected.
class ArchiveReadBackTest : public testing::TestWithParam<ReadBackCase> {};

TEST_P(ArchiveReadBackTest, EveryModuleFoundInsideLoadsInLibopenmpt) {
    const ReadBackCase& c = GetParam();
    test::ZipBuilder inner;
    inner.members = {{.name = "music/song.bin", .data = test::junk(37, 4) + c.module + test::junk(11, 5)}};
    const Bytes datafile = test::allegroPackfile({{.name = "MUSIC", .data = inner.build().bytes}}, true);
    test::ZipBuilder outer;
    outer.members = {{.name = "level.dat", .data = datafile, .method = 0}};
    const Bytes file =
        test::junk(501, 6) + test::buildGzip({.data = test::junk(3, 7) + outer.build().bytes}) + test::junk(99, 8);

    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "dest");
    test::writeFile(dir / "game.dat", file);
    test::FakeRun frontEnd =
        test::FakeRun::wholeFileSearch(dir.str(), "game.dat", dir / "dest", std::make_shared<archive::ArchiveLayer>());
    DiskFileSystem disk;
    frontEnd.run(disk);
    ASSERT_EQ(frontEnd.results.size(), 1u);
    const FileResult& result = frontEnd.results[0];
    for (const NotOpenedMember& member : result.notOpened)
        ADD_FAILURE() << "not opened: " << member.reason << " (" << member.inside.size() << " deep)";
    ASSERT_EQ(result.modules.size(), 1u);
    const ModuleResult& module = result.modules[0];
    ASSERT_EQ(module.inside.size(), 4u);
    EXPECT_EQ(module.inside[3].name, "music/song.bin");
    EXPECT_EQ(module.offset, 37u);
    EXPECT_EQ(module.length, c.module.size());
    expectWrittenAndLoading(module, c);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ArchiveReadBackTest, testing::ValuesIn(readBackCases()),
                         [](const testing::TestParamInfo<ReadBackCase>& info) {
                             return std::to_string(info.index) + "_" + test::caseName(info.param.description);
                         });

// The same modules packed as games and module archives packed them, in a zip in a gzip stream
// glued into junk: XPK and MMCMP streams at odd offsets in one member, PowerPacker as a whole
// member, and PowerPacker in the middle of a member (its end unknown: not opened). Each is found
// once, the unpacked module written, and it loads in libopenmpt.
class PackedReadBackTest : public testing::TestWithParam<ReadBackCase> {};

TEST_P(PackedReadBackTest, EveryModuleUnpackedLoadsInLibopenmpt) {
    if (!archive::kOpenPackedStream)
        GTEST_SKIP() << "this build has no libancient";
    const ReadBackCase& c = GetParam();
    const Bytes xpk = test::xpkStored(c.module);
    const Bytes mmcmp = test::mmcmpStored(c.module);
    const Bytes powerPacked = test::powerPackedLiterals(c.module);
    const Bytes streams = test::junk(37, 4) + xpk + test::junk(11, 5) + mmcmp + test::junk(5, 6);
    test::ZipBuilder zip;
    zip.members = {{.name = "music.dat", .data = streams},
                   {.name = "song.pp", .data = powerPacked},
                   {.name = "middle.bin", .data = test::junk(9, 7) + powerPacked + test::junk(9, 8)}};
    const Bytes file = test::junk(501, 6) + test::buildGzip({.data = zip.build().bytes}) + test::junk(99, 8);

    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "dest");
    test::writeFile(dir / "game.dat", file);
    test::FakeRun frontEnd =
        test::FakeRun::wholeFileSearch(dir.str(), "game.dat", dir / "dest", std::make_shared<archive::ArchiveLayer>());
    frontEnd.current.maxUnpacked = std::uint64_t{64} << 20;
    DiskFileSystem disk;
    frontEnd.run(disk);
    ASSERT_EQ(frontEnd.results.size(), 1u);
    const FileResult& result = frontEnd.results[0];
    for (const NotOpenedMember& member : result.notOpened)
        ADD_FAILURE() << "not opened: " << member.reason << " (" << member.inside.size() << " deep)";
    const struct {
        const char* kind;
        std::uint64_t offset;
    } expected[] = {{"xpk-sqsh", 37}, {"mmcmp", 37 + xpk.size() + 11}, {"powerpacker", 0}};
    ASSERT_EQ(result.modules.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ModuleResult& module = result.modules[i];
        SCOPED_TRACE(expected[i].kind);
        ASSERT_EQ(module.inside.size(), 3u);
        EXPECT_EQ(module.inside[2].kind, expected[i].kind);
        EXPECT_EQ(module.inside[2].offset, expected[i].offset);
        EXPECT_EQ(module.offset, 0u);
        EXPECT_EQ(module.length, c.module.size());
        expectWrittenAndLoading(module, c);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PackedReadBackTest, testing::ValuesIn(readBackCases()),
                         [](const testing::TestParamInfo<ReadBackCase>& info) {
                             return std::to_string(info.index) + "_" + test::caseName(info.param.description);
                         });

} // namespace
} // namespace zendrow

#include "player/module_fetch.h"

#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "archive/archive_layer.h"
#include "tests/support/fake_run_host.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace zendrow::player {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

// A game file of an IT in the clear, a zip with two modules in a deflated member and one stored,
// and an S3M after it: modules in the file and inside members, several in one member.
Bytes memberWithTwo(std::uint32_t xmSampleLength) {
    return test::junk(30, 3) +
           test::buildXm({.title = "Tune", .instruments = {{.samples = {{.length = xmSampleLength}}}}}) +
           test::junk(20, 4) + test::buildMod({.title = "Inner", .sampleWords = {300}});
}

Bytes gameFile(std::uint32_t xmSampleLength = 64) {
    const test::BuiltZip zip =
        test::ZipBuilder{.members = {{.name = "music/songs.bin", .data = memberWithTwo(xmSampleLength)},
                                     {.name = "boss.it", .data = test::buildIt({.title = "Boss"}), .method = 0}}}
            .build();
    return test::junk(100) + test::buildIt({.title = "Outer", .samples = {{.length = 50}}}) + test::junk(40, 2) +
           zip.bytes + test::junk(60, 5) + test::buildS3m({.title = "Last", .samples = {{.length = 32}}});
}

class ModuleFetchTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(m_dir.path() / "dest");
        test::writeFile(path(), gameFile());
    }

    std::string path() const { return m_dir / "game.dat"; }

    /// The modules a real run writes of the game file, each with the settings it was found with.
    std::vector<ModuleResult> writeModules() {
        test::FakeRun frontEnd = test::FakeRun::wholeFileSearch(m_dir.str(), "game.dat", m_dir / "dest",
                                                                std::make_shared<archive::ArchiveLayer>());
        m_search = frontEnd.current;
        frontEnd.run(m_disk);
        return frontEnd.results.size() == 1 ? frontEnd.results[0].modules : std::vector<ModuleResult>{};
    }

    test::TempDir m_dir;
    DiskFileSystem m_disk;
    FileSettings m_search;
};

// Every module of the file, in the clear or inside a member, is fetched as the run wrote it.
TEST_F(ModuleFetchTest, GivesTheBytesTheRunWrote) {
    const std::vector<ModuleResult> modules = writeModules();
    ASSERT_EQ(modules.size(), 5u);
    EXPECT_TRUE(modules[0].inside.empty());
    EXPECT_EQ(modules[2].inside.size(), 1u);
    EXPECT_EQ(modules[3].inside.size(), 1u);
    for (std::size_t i = 0; i < modules.size(); ++i) {
        ASSERT_EQ(modules[i].status, ModuleResult::Status::Converted) << modules[i].reason;
        const FetchedModule fetched = fetchModuleBytes(m_disk, {path(), modules[i], i, m_search});
        ASSERT_TRUE(fetched.fetched) << i << ": " << fetched.error;
        EXPECT_EQ(Bytes(fetched.bytes.begin(), fetched.bytes.end()), test::readFile(modules[i].outputPath))
            << modules[i].outputPath;
    }
}

struct ChangeCase {
    std::string description;
    std::size_t module; ///< the index of the module fetched after the change
    std::function<void(const std::string& path)> change;
    std::string errorStart;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.description;
}

class ModuleFetchChangeTest : public ModuleFetchTest, public testing::WithParamInterface<ChangeCase> {};

// A file that no longer holds the module where the run found it says so, and gives no bytes.
TEST_P(ModuleFetchChangeTest, ReportsTheChange) {
    const ChangeCase& c = GetParam();
    const std::vector<ModuleResult> modules = writeModules();
    ASSERT_EQ(modules.size(), 5u);
    c.change(path());
    const FetchedModule fetched = fetchModuleBytes(m_disk, {path(), modules.at(c.module), c.module, m_search});
    EXPECT_FALSE(fetched.fetched);
    EXPECT_TRUE(fetched.error.starts_with(c.errorStart)) << fetched.error;
    EXPECT_TRUE(fetched.bytes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ModuleFetchChangeTest,
    testing::Values(
        ChangeCase{"vanished, module in the clear", 0, [](const std::string& p) { fs::remove(p); }, "cannot open: "},
        ChangeCase{"vanished, module in a member", 2, [](const std::string& p) { fs::remove(p); }, "cannot open: "},
        ChangeCase{"cut before the last module", 4,
                   [](const std::string& p) { fs::resize_file(p, fs::file_size(p) - 10); }, "the file has changed"},
        // The XM in the member is longer: the MOD after it moves on within the member.
        ChangeCase{"a module in the member grew", 3, [](const std::string& p) { test::writeFile(p, gameFile(200)); },
                   "the file has changed"},
        ChangeCase{"the zip is gone", 2,
                   [](const std::string& p) { test::writeFile(p, test::buildIt({.title = "Outer"})); },
                   "the file has changed"}),
    [](const auto& info) { return test::caseName(info.param.description); });

} // namespace
} // namespace zendrow::player

// The whole-file search through an archive opener: modules inside members are found with the way
// to them and named after the innermost member, archives nest at most kMaxArchiveDepth deep, and
// members not opened are reported and counted without failing their file. A small archive kind of
// the test's own stands in for the real ones, so that these cases test the search, not a reader.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "archive/archive_layer.h"
#include "engine/conversion_run.h"
#include "tests/support/fake_run_host.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/fixtures.h"
#include "tests/support/memory_file.h"
#include "tests/support/module_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
namespace fs = std::filesystem;
using namespace std::string_view_literals;

// "TARC", a member count byte, then per member: a name length byte, the name, a flag byte (1: the
// member is reported as not opened), a 32-bit little-endian size and the member's bytes.
struct TestMember {
    std::string name;
    Bytes bytes;
    bool refused = false;
};

Bytes testArchive(const std::vector<TestMember>& members) {
    Bytes bytes = "TARC";
    bytes += static_cast<char>(members.size());
    for (const TestMember& member : members) {
        bytes += static_cast<char>(member.name.size());
        bytes += member.name;
        bytes += static_cast<char>(member.refused ? 1 : 0);
        bytes += test::u32le(static_cast<std::uint32_t>(member.bytes.size()));
        bytes += member.bytes;
    }
    return bytes;
}

class TestArchiveOpener : public ArchiveOpener {
public:
    std::span<const ArchiveSignature> signatures() const override { return kSignatures; }
    bool openWhole(InputFile&, std::uint64_t, UnpackBudget&, MemberVisitor&) override { return false; }
    std::optional<std::uint64_t> open(InputFile& bytes, std::uint64_t size, std::uint64_t start, std::size_t,
                                      std::span<const std::uint8_t>, UnpackBudget&, MemberVisitor& visitor) override {
        std::uint64_t at = start + 4;
        const auto read = [&](std::size_t n) {
            std::string out(n, '\0');
            std::string error;
            if (at + n > size ||
                bytes.readAt(at, {reinterpret_cast<std::uint8_t*>(out.data()), n}, error) != std::int64_t(n))
                throw std::runtime_error("a test archive runs past its bytes");
            at += n;
            return out;
        };
        const int count = static_cast<unsigned char>(read(1)[0]);
        for (int i = 0; i < count; ++i) {
            const std::string name = read(static_cast<unsigned char>(read(1)[0]));
            const bool refused = read(1)[0] != 0;
            const std::string sizeBytes = read(4);
            std::uint32_t memberSize = 0;
            for (int k = 3; k >= 0; --k)
                memberSize = memberSize << 8 | static_cast<unsigned char>(sizeBytes[std::size_t(k)]);
            const ArchivePlace place{"tarc", "stored", name, at};
            test::MemoryFile member(read(memberSize));
            if (refused)
                visitor.notOpened(place, "damaged: refused by the test");
            else if (!visitor.member(place, member, memberSize))
                return at;
        }
        return at;
    }

private:
    static constexpr ArchiveSignature kSignatures[] = {{"TARC"sv, 0}};
};

// Everything the run said about its files, the test folder taken out of the paths.
std::string transcript(const test::FakeRun& run, const RunReport& report, const std::string& root) {
    std::ostringstream text;
    const auto path = [&](const std::string& p) {
        std::string shown = p.starts_with(root) ? "<dir>" + p.substr(root.size()) : p;
        // Windows writes its own separators in the outputs' paths; the expectations use '/'.
        if constexpr (fs::path::preferred_separator == '\\')
            std::replace(shown.begin(), shown.end(), '\\', '/');
        return shown;
    };
    const auto way = [&](const InsidePath& inside) {
        std::string text;
        for (const ArchivePlace& place : inside)
            text += " > " + place.name + " @" + std::to_string(place.offset);
        return text;
    };
    for (const FileResult& r : run.results) {
        text << r.itemName << " outcome " << int(r.outcome) << '\n';
        for (const ModuleResult& m : r.modules)
            text << "  " << extensionOf(m.kind) << way(m.inside) << " @" << m.offset << '+' << m.length << " -> "
                 << path(m.outputPath) << '\n';
        for (const NotOpenedMember& member : r.notOpened)
            text << "  not opened" << way(member.inside) << ": " << member.reason << '\n';
    }
    text << report.summary() << '\n';
    return text.str();
}

struct SearchOutcome {
    std::string transcript;
    std::vector<FileResult> results;
};

SearchOutcome searchFiles(const std::vector<std::pair<std::string, Bytes>>& files, NamingRule naming, int jobs,
                          bool listOnly = true) {
    test::TempDir dir;
    fs::create_directory(dir.path() / "src");
    fs::create_directory(dir.path() / "dest");
    test::FakeRun frontEnd;
    frontEnd.listFolder = dir / "src";
    frontEnd.current.naming = naming;
    frontEnd.current.search = SearchMode::WholeFile;
    frontEnd.current.destination = dir / "dest";
    frontEnd.runSettings.listOnly = listOnly;
    frontEnd.runSettings.jobs = jobs;
    frontEnd.current.archives = std::make_shared<TestArchiveOpener>();
    for (const auto& [name, bytes] : files) {
        test::writeFile(dir / ("src/" + name), bytes);
        frontEnd.items.push_back(name);
        frontEnd.selected.push_back(true);
    }
    test::FaultyFileSystem disk;
    const RunReport report = frontEnd.run(disk);
    return {transcript(frontEnd, report, dir.str()), frontEnd.results};
}

// A file with modules as they are before and after an archive, and inside its members, one of them
// in an archive nested in another.
Bytes gameArchive() {
    const Bytes inner = testArchive({{"deep/boss.mod", test::buildMod({.title = "Boss"})}});
    return testArchive({{"music/Song One.xm", test::junk(5) + test::buildXm({.title = "Tune"})},
                        {"nested.tarc", test::junk(3) + inner},
                        {"broken.it", "x", true}});
}

Bytes gameData() {
    const Bytes archive = gameArchive();
    const Bytes s3m = test::buildS3m({.title = "After"});
    return test::containerOf({{100, test::buildIt({.title = "Before"})}, {700, archive}, {1000 + archive.size(), s3m}},
                             1100 + archive.size() + s3m.size());
}

TEST(ArchiveSearchTest, FindsModulesInsideMembersWithTheWayToThemAndTheirNames) {
    const SearchOutcome bySource = searchFiles({{"game.dat", gameData()}}, NamingRule::FromSourceFiles, 1);
    // A member's offset is where its bytes start in its parent: the archive lies at 700, and each
    // member's bytes follow its name, a flag and a size.
    const std::size_t xmSize = test::buildXm({.title = "Tune"}).size();
    const std::size_t xmMemberAt = 700 + 5 + (1 + 17 + 1 + 4);
    const std::size_t nestedAt = xmMemberAt + 5 + xmSize + (1 + 11 + 1 + 4);
    const std::size_t bossAt = 3 + 5 + (1 + 13 + 1 + 4);
    std::ostringstream expected;
    expected << "game.dat outcome 0\n"
             << "  .it @100+" << test::buildIt({.title = "Before"}).size() << " -> <dir>/dest/game.it\n"
             << "  .xm > music/Song One.xm @" << xmMemberAt << " @5+" << xmSize << " -> <dir>/dest/Song One.xm\n"
             << "  .mod > nested.tarc @" << nestedAt << " > deep/boss.mod @" << bossAt << " @0+"
             << test::buildMod({.title = "Boss"}).size() << " -> <dir>/dest/boss.mod\n"
             << "  .s3m @" << 1000 + gameArchive().size() << "+" << test::buildS3m({.title = "After"}).size()
             << " -> <dir>/dest/game.s3m\n"
             << "  not opened > broken.it @"
             << nestedAt + 3 + testArchive({{"deep/boss.mod", test::buildMod({.title = "Boss"})}}).size() +
                    (1 + 9 + 1 + 4)
             << ": damaged: refused by the test\n"
             << "4 module(s) found,\n0 file(s) skipped.\n1 archive member(s) not opened.\n";
    EXPECT_EQ(bySource.transcript, expected.str());

    // The titles name them under the original rule, as modules found as they are.
    const SearchOutcome byTitle = searchFiles({{"game.dat", gameData()}}, NamingRule::Original, 1);
    for (const char* name : {"Before.it", "Tune.xm", "Boss.mod", "After.s3m"})
        EXPECT_NE(byTitle.transcript.find(std::string("/dest/") + name), std::string::npos) << byTitle.transcript;
}

TEST(ArchiveSearchTest, WritesEachModuleFoundInsideExactlyAsItIs) {
    test::TempDir dir;
    fs::create_directory(dir.path() / "dest");
    test::writeFile(dir / "game.dat", gameData());
    test::FakeRun frontEnd =
        test::FakeRun::wholeFileSearch(dir.str(), "game.dat", dir / "dest", std::make_shared<TestArchiveOpener>());
    DiskFileSystem disk;
    frontEnd.run(disk);
    EXPECT_EQ(test::readFile(dir / "dest/Tune.xm"), test::buildXm({.title = "Tune"}));
    EXPECT_EQ(test::readFile(dir / "dest/Boss.mod"), test::buildMod({.title = "Boss"}));
}

// Archives nested deeper than kMaxArchiveDepth are not opened, and say so.
TEST(ArchiveSearchTest, OpensArchivesFourDeepAndReportsTheFifth) {
    for (const std::size_t depth : {kMaxArchiveDepth, kMaxArchiveDepth + 1}) {
        Bytes bytes = test::buildIt({.title = "Deep"});
        for (std::size_t level = depth; level > 0; --level)
            bytes = testArchive({{"level" + std::to_string(level), bytes}});
        const SearchOutcome outcome = searchFiles({{"nest.dat", test::junk(9) + bytes}}, NamingRule::Original, 1);
        ASSERT_EQ(outcome.results.size(), 1u);
        const FileResult& result = outcome.results[0];
        if (depth == kMaxArchiveDepth) {
            ASSERT_EQ(result.modules.size(), 1u) << outcome.transcript;
            EXPECT_EQ(result.modules[0].inside.size(), depth);
            EXPECT_TRUE(result.notOpened.empty());
        } else {
            EXPECT_TRUE(result.modules.empty()) << outcome.transcript;
            ASSERT_EQ(result.notOpened.size(), 1u) << outcome.transcript;
            EXPECT_EQ(result.notOpened[0].inside.size(), depth);
            EXPECT_EQ(result.notOpened[0].reason, kNestedTooDeep);
            // A member not opened does not fail its file: the rest of it was searched.
            EXPECT_EQ(result.outcome, FileResult::Outcome::Skipped);
        }
    }
}

TEST(ArchiveSearchTest, SeveralJobsReportWhatOneJobReports) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (int i = 0; i < 6; ++i)
        files.push_back({"f" + std::to_string(i) + ".dat", i % 2 ? gameData() : test::junk(500 + i)});
    const std::string one = searchFiles(files, NamingRule::Original, 1).transcript;
    EXPECT_EQ(searchFiles(files, NamingRule::Original, 3).transcript, one);
}

// Bytes crafted as countless damaged archives list only so many members not opened; the rest are
// counted, with one jobs or several, and the modules beside them are still found.
TEST(ArchiveSearchTest, MembersNotOpenedBeyondTheListedAreCountedOnly) {
    const std::size_t total = kMostNotOpenedListed + 5;
    Bytes crafted;
    for (std::size_t left = total; left > 0;) {
        std::vector<TestMember> members(std::min<std::size_t>(left, 250), TestMember{"m", "", true});
        left -= members.size();
        crafted += testArchive(members);
    }
    crafted += test::buildIt({.title = "After"});
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(jobs);
        const SearchOutcome outcome = searchFiles({{"crafted.dat", crafted}, {"plain.dat", gameData()}},
                                                  NamingRule::Original, jobs);
        ASSERT_EQ(outcome.results.size(), 2u);
        const FileResult& result = outcome.results[0];
        EXPECT_EQ(result.notOpened.size(), kMostNotOpenedListed);
        EXPECT_EQ(result.notOpenedUnlisted, 5u);
        ASSERT_EQ(result.modules.size(), 1u);
        EXPECT_EQ(result.modules[0].title, "After");
        // The next file lists its own from the first.
        EXPECT_EQ(outcome.results[1].notOpened.size(), 1u);
        EXPECT_NE(outcome.transcript.find(std::to_string(total + 1) + " archive member(s) not opened."),
                  std::string::npos);
    }
}

// Bombs cost a bounded amount and never stop the search of the rest of the file: a module after
// each is still found, and the member that went past a limit is reported.
TEST(ArchiveSearchTest, BombsAreStoppedAndTheRestOfTheFileIsSearched) {
    const Bytes after = test::buildXm({.title = "After"});
    const auto zipOf = [](test::ZipMember member) {
        test::ZipBuilder zip;
        zip.members = {std::move(member)};
        return zip.build().bytes;
    };
    // Zips in zips, each holding the one before: deeper than allowed, as a zip that holds itself is.
    const auto nest = [&](std::size_t depth) {
        Bytes bytes = test::buildIt({.title = "Core"});
        for (std::size_t level = 0; level < depth; ++level)
            bytes = zipOf({.name = "level" + std::to_string(level) + ".zip", .data = bytes});
        return bytes;
    };
    const struct {
        const char* description;
        Bytes archive;
        std::size_t modulesInside;
        const char* reason; ///< of the one member not opened, or none
    } cases[] = {
        {"a member that claims petabytes",
         zipOf({.name = "huge.it",
                .data = test::buildIt({.title = "Huge"}),
                .zip64 = true,
                .statedUnpacked = std::uint64_t{1} << 52}),
         0, kOverTheLimit},
        {"zeros that expand past the limit", zipOf({.name = "zeros.bin", .data = Bytes(std::size_t{8} << 20, '\0')}), 0,
         kOverTheLimit},
        {"zips four deep", nest(4), 1, nullptr},
        {"zips seven deep, as a zip that holds itself", nest(7), 0, kNestedTooDeep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        test::TempDir dir;
        fs::create_directory(dir.path() / "dest");
        test::writeFile(dir / "bomb.dat", test::junk(100) + c.archive + test::junk(7) + after);
        test::FakeRun frontEnd = test::FakeRun::wholeFileSearch(dir.str(), "bomb.dat", dir / "dest",
                                                                std::make_shared<archive::ArchiveLayer>());
        frontEnd.runSettings.listOnly = true;
        frontEnd.current.maxUnpacked = std::uint64_t{4} << 20;
        DiskFileSystem disk;
        const RunReport report = frontEnd.run(disk);
        ASSERT_EQ(frontEnd.results.size(), 1u);
        const FileResult& result = frontEnd.results[0];
        ASSERT_EQ(result.modules.size(), c.modulesInside + 1);
        EXPECT_EQ(result.modules.back().kind, ModuleKind::XM);
        EXPECT_TRUE(result.modules.back().inside.empty());
        if (c.reason) {
            ASSERT_EQ(result.notOpened.size(), 1u);
            EXPECT_EQ(result.notOpened[0].reason, c.reason);
            EXPECT_EQ(report.counts.notOpened, 1);
        } else {
            EXPECT_TRUE(result.notOpened.empty());
            EXPECT_EQ(result.modules.front().inside.size(), kMaxArchiveDepth);
        }
        EXPECT_EQ(result.outcome, FileResult::Outcome::Converted);
    }
}

// The default cap: 64 times a file's size, but never under a floor that lets a small file of
// level maps or pictures that pack a thousandfold unpack, and never over the ceiling.
TEST(ArchiveSearchTest, TheDefaultCapHasAFloorAndACeiling) {
    constexpr std::uint64_t MiB = std::uint64_t{1} << 20;
    const struct {
        std::uint64_t size;
        std::uint64_t limit;
    } cases[] = {
        {0, 256 * MiB},
        {1000, 256 * MiB},
        {4 * MiB, 256 * MiB},
        {4 * MiB + 1, 256 * MiB + 64},
        {8 * MiB, 512 * MiB},
        {64 * MiB, 4096 * MiB},
        {std::uint64_t{1} << 40, 4096 * MiB},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnpackBudget::defaultLimit(c.size), c.limit) << c.size;

    // A gzip of a few KiB whose module is followed by 8 MiB of zeros: over 64 times its size, under
    // the floor, and opened without --max-unpacked.
    const Bytes module = test::buildIt({.title = "Level"});
    const Bytes packed = test::buildGzip({.data = module + Bytes(8 * MiB, '\0')});
    ASSERT_LT(packed.size() * kUnpackFactor, 8 * MiB);
    test::TempDir dir;
    fs::create_directory(dir.path() / "dest");
    test::writeFile(dir / "level.dat", packed);
    test::FakeRun frontEnd = test::FakeRun::wholeFileSearch(dir.str(), "level.dat", dir / "dest",
                                                            std::make_shared<archive::ArchiveLayer>());
    frontEnd.runSettings.listOnly = true;
    DiskFileSystem disk;
    frontEnd.run(disk);
    ASSERT_EQ(frontEnd.results.size(), 1u);
    EXPECT_TRUE(frontEnd.results[0].notOpened.empty());
    ASSERT_EQ(frontEnd.results[0].modules.size(), 1u);
    EXPECT_EQ(frontEnd.results[0].modules[0].length, module.size());
}

} // namespace
} // namespace zendrow

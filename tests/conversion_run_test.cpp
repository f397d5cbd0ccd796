/*
 * Tests a conversion run driven by the fake front end FakeRun over FaultyFileSystem, which counts
 * file opens in opened and can fail copies. The fixture lays out a source folder and a destination
 * folder. Each test adds items with selection flags, sets the current settings and calls
 * run(disk). It then checks the RunReport's status, counts and summary text, the files left in the
 * destination, and the per-file results the fake collects. The fake's hooks onFileDone and
 * stopAfterFile run between files, so tests can change settings, the list or the selection, or ask
 * for a stop, partway through a run.
 */
#include "engine/conversion_run.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/output_naming.h"
#include "tests/support/fake_run_host.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_builder.h"
#include "tests/support/platform.h"
#include "tests/support/temp_dir.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::readFile;
using test::writeFile;
namespace fs = std::filesystem;

using test::FakeRun;

class ConversionRunTest : public testing::Test {
protected:
    // Every test starts with a src folder as the list folder and an existing dest folder as the
    // destination; tests that need no destination, or another one, overwrite current.destination
    // after this.
    void SetUp() override {
        fs::create_directory(m_dir / "src");
        frontEnd.listFolder = m_dir / "src";
        frontEnd.current.destination = m_dir / "dest";
        fs::create_directory(frontEnd.current.destination);
    }

    // items and selected are parallel vectors indexed together, so any test that adds an item by
    // hand must push to both, as the tests with missing files do.
    void addItem(const std::string& name, const Bytes& bytes, bool selected = true) {
        writeFile(m_dir / ("src/" + name), bytes);
        frontEnd.items.push_back(name);
        frontEnd.selected.push_back(selected);
    }

    // Reads the destination at call time, so after a test changes current.destination this points
    // into the new folder.
    std::string out(const std::string& name) const { return joinPath(frontEnd.current.destination, name); }

    test::TempDir m_dir;
    test::FaultyFileSystem disk;
    FakeRun frontEnd;
};

// b.vnr has no module and is skipped rather than failed, while a.vnr and c.vnr hold modules at
// offsets 10 and 60 inside a container. started records one start call carrying the item count 3.
TEST_F(ConversionRunTest, ThreeFilesOneWithoutAModule) {
    addItem("a.vnr", test::container(10, test::itModule("Alpha")));
    addItem("b.vnr", "no module in here");
    addItem("c.vnr", test::container(60, test::s3mModule("Gamma")));
    const RunReport report = frontEnd.run(disk);

    EXPECT_EQ(report.status, RunReport::Status::Completed);
    EXPECT_EQ(frontEnd.started, std::vector<int>{3});
    ASSERT_EQ(frontEnd.counts.size(), 3u);
    EXPECT_EQ(frontEnd.counts.back().converted, 2);
    EXPECT_EQ(frontEnd.counts.back().skipped, 1);
    EXPECT_EQ(frontEnd.settingsAsked, 4) << "once before the run, then afresh for every file";
    EXPECT_EQ(report.summary(), "2 file(s) converted succesfully,\n1 file(s) skipped.");
    EXPECT_EQ(readFile(out("Alpha.it")), test::itModule("Alpha"));
    EXPECT_EQ(readFile(out("Gamma.s3m")), test::s3mModule("Gamma"));
    EXPECT_EQ(frontEnd.results[1].outcome, FileResult::Outcome::Skipped);
}

// The unselected a.vnr must not even be opened: disk.opened stays at 1, from b.vnr alone.
TEST_F(ConversionRunTest, UnselectedItemsAreNeitherReadNorCounted) {
    addItem("a.vnr", test::itModule("Alpha"), false);
    addItem("b.vnr", test::itModule("Beta"));
    const RunReport report = frontEnd.run(disk);
    EXPECT_EQ(disk.opened, 1);
    EXPECT_EQ(report.counts.converted, 1);
    EXPECT_FALSE(fs::exists(out("Alpha.it")));
}

// One way the destination can be unusable; error may hold a "%s" that the test replaces with the
// full destination path.
struct DestinationCase {
    const char* description;
    const char* destination; ///< relative to the test folder; "" for none
    bool fileInItsPlace;
    const char* error;
};

class DestinationTest : public ConversionRunTest, public testing::WithParamInterface<DestinationCase> {};

// Asking about a missing destination and creating it is the front end's part: the run itself
// refuses to start without an existing folder, before it reads any file or creates anything.
TEST_P(DestinationTest, NoUsableFolderEndsTheRunBeforeAnyFileIsRead) {
    const DestinationCase& c = GetParam();
    addItem("a.vnr", test::itModule("Alpha"));
    // An empty relative path stands for no destination at all; any other is taken under the test
    // folder, so "new/sub" lacks both itself and its parent.
    const std::string destination = *c.destination ? m_dir / c.destination : std::string();
    // A plain file where the folder should be must give the same "does not exist" message as a
    // missing folder, and must be left as it was.
    if (c.fileInItsPlace)
        writeFile(destination, "x");
    frontEnd.current.destination = destination;
    const RunReport report = frontEnd.run(disk);
    EXPECT_EQ(report.status, RunReport::Status::DestinationError);
    std::string expected = c.error;
    // Only the first "%s" is replaced. For the "missing" case the expected text becomes The
    // destination folder "<test folder>/new" does not exist.
    if (const std::size_t at = expected.find("%s"); at != std::string::npos)
        expected.replace(at, 2, destination);
    EXPECT_EQ(report.error, expected);
    EXPECT_EQ(disk.opened, 0);
    EXPECT_TRUE(frontEnd.started.empty());
    // Covers both the "new" and "new/sub" cases: the run must create neither the folder nor any of
    // its parents.
    EXPECT_FALSE(fs::exists(m_dir / "new"));
    if (c.fileInItsPlace) {
        EXPECT_EQ(readFile(destination), "x");
    }
}

// The empty prefix leaves the suite name bare, and the lambda turns each description into the
// test's name, e.g. "missing parents" becomes missing_parents, since parameter names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, DestinationTest,
                         testing::Values(DestinationCase{"none given", "", false, "No destination folder is given."},
                                         DestinationCase{"missing", "new", false,
                                                         "The destination folder \"%s\" does not exist."},
                                         DestinationCase{"missing parents", "new/sub", false,
                                                         "The destination folder \"%s\" does not exist."},
                                         DestinationCase{"a file in its place", "afile", true,
                                                         "The destination folder \"%s\" does not exist."}),
                         [](const testing::TestParamInfo<DestinationCase>& info) {
                             std::string name = info.param.description;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// The destination is given as a link to dest, and the output must appear in dest itself; the test
// is skipped where the process cannot create links.
TEST_F(ConversionRunTest, DestinationReachedThroughALinkIsUsedAsItIs) {
    addItem("a.vnr", test::itModule("Alpha"));
    if (!test::makeLink(frontEnd.current.destination, m_dir / "link", true))
        GTEST_SKIP() << "this process may not make links";
    frontEnd.current.destination = m_dir / "link";
    const RunReport report = frontEnd.run(disk);
    EXPECT_EQ(report.status, RunReport::Status::Completed);
    EXPECT_EQ(readFile(m_dir / "dest/Alpha.it"), test::itModule("Alpha"));
}

TEST_F(ConversionRunTest, UnreadableSourcesFailWithTheirReason) {
    addItem("gone.vnr", test::itModule("Gone"));
    addItem("ok.vnr", test::itModule("Fine"));
    fs::remove(m_dir / "src/gone.vnr");
    fs::create_directory(m_dir / "src/dir.vnr");
    frontEnd.items.push_back("dir.vnr");
    frontEnd.selected.push_back(true);

    const RunReport report = frontEnd.run(disk);
    EXPECT_EQ(report.counts.converted, 1);
    EXPECT_EQ(report.counts.skipped, 0);
    EXPECT_EQ(report.counts.failed, 2);
    EXPECT_EQ(report.summary(), "1 file(s) converted succesfully,\n0 file(s) skipped.\n2 file(s) failed:\n"
                                "gone.vnr: cannot open: " +
                                    test::faultText(test::Fault::NoSuchFile) + "\n" +
                                    "dir.vnr: cannot open: " + test::faultText(test::Fault::IsAFolder));
}

// Thirteen listed items, none present on disk. The summary names the first ten failures, missing0
// to missing9, and then "and 3 more" for the remaining 13 − 10.
TEST_F(ConversionRunTest, SummaryListsTenFailuresThenTheRest) {
    for (int i = 0; i < 13; ++i) {
        frontEnd.items.push_back("missing" + std::to_string(i) + ".vnr");
        frontEnd.selected.push_back(true);
    }
    const std::string summary = frontEnd.run(disk).summary();
    EXPECT_NE(summary.find("13 file(s) failed:\nmissing0.vnr: "), std::string::npos) << summary;
    EXPECT_NE(summary.find("\nmissing9.vnr: "), std::string::npos);
    EXPECT_EQ(summary.find("missing10.vnr"), std::string::npos);
    EXPECT_TRUE(summary.ends_with("\nand 3 more")) << summary;
}

// The injected copy failure hits a.vnr's 5000-byte module: it counts as the one failure, no
// partial Alpha.it may stay behind, and b.vnr is still converted.
TEST_F(ConversionRunTest, FailedWriteIsReportedAndTheRunGoesOn) {
    addItem("a.vnr", test::itModule("Alpha", Bytes(5000, 'a')));
    addItem("b.vnr", test::itModule("Beta"));
    disk.failCopyAfter = 100;
    const RunReport report = frontEnd.run(disk);
    EXPECT_EQ(report.counts.converted, 1);
    EXPECT_EQ(report.counts.failed, 1);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].itemName, "a.vnr");
    EXPECT_FALSE(fs::exists(out("Alpha.it")));
    EXPECT_TRUE(fs::exists(out("Beta.it")));
}

// After the first file, the hook switches naming to source names, points to a new destination and
// deselects c.vnr; after the second file it drops d.vnr from the list. So b.vnr lands in the
// second folder as b.it, and only two files are ever opened.
TEST_F(ConversionRunTest, ChangesDuringTheRunTakeEffectFromTheNextFile) {
    addItem("a.vnr", test::itModule("Alpha"));
    addItem("b.vnr", test::itModule("Beta"));
    addItem("c.vnr", test::itModule("Gamma"));
    addItem("d.vnr", test::itModule("Delta"));
    const std::string secondDest = m_dir / "second";
    fs::create_directory(secondDest);
    frontEnd.onFileDone = [&](FakeRun& h) {
        if (h.results.size() == 1) {
            h.current.naming = NamingRule::FromSourceFiles; // "From source files" from now on
            h.current.destination = secondDest;             // and another destination
            h.selected[2] = false;
        }
        if (h.results.size() == 2)
            h.items.pop_back(); // the list was re-read without d.vnr
    };
    const RunReport report = frontEnd.run(disk);
    EXPECT_EQ(report.counts.converted, 2);
    EXPECT_TRUE(fs::exists(m_dir / "dest/Alpha.it"));
    EXPECT_TRUE(fs::exists(secondDest + "/b.it"));
    EXPECT_EQ(disk.opened, 2);
}

// The destination is checked again for every file. After the first file clears it, b.vnr fails
// with the lowercase per-file reason rather than the up-front DestinationError.
TEST_F(ConversionRunTest, DestinationEmptiedDuringTheRunFailsTheFollowingFiles) {
    addItem("a.vnr", test::itModule("Alpha"));
    addItem("b.vnr", test::itModule("Beta"));
    frontEnd.onFileDone = [](FakeRun& h) { h.current.destination.clear(); };
    const RunReport report = frontEnd.run(disk);
    EXPECT_EQ(report.counts.converted, 1);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].reason, "no destination folder is given");
}

// The stop comes after a.vnr. stoppedBefore counts only the selected files left, b.vnr and d.vnr,
// and leaves out the unselected c.vnr, which is why it is 2 and not 3.
TEST_F(ConversionRunTest, StopEndsTheRunAfterTheFileInHandAndCountsTheRest) {
    addItem("a.vnr", test::itModule("Alpha"));
    addItem("b.vnr", test::itModule("Beta"));
    addItem("c.vnr", test::itModule("Gamma"), false);
    addItem("d.vnr", test::itModule("Delta"));
    frontEnd.stopAfterFile = [](FakeRun& f) { return f.results.size() == 1; };
    const RunReport report = frontEnd.run(disk);
    EXPECT_EQ(report.status, RunReport::Status::Stopped);
    EXPECT_EQ(report.stoppedBefore, 2);
    EXPECT_EQ(disk.opened, 1);
    EXPECT_EQ(report.summary(), "1 file(s) converted succesfully,\n0 file(s) skipped.\nStopped before 2 file(s).");
}

// With no files left after the stop, the run reports Completed and the summary has no "Stopped
// before" line.
TEST_F(ConversionRunTest, StopAfterTheLastFileIsACompleteRun) {
    addItem("a.vnr", test::itModule("Alpha"));
    frontEnd.stopAfterFile = [](FakeRun&) { return true; };
    const RunReport report = frontEnd.run(disk);
    EXPECT_EQ(report.status, RunReport::Status::Completed);
    EXPECT_EQ(report.summary(), "1 file(s) converted succesfully,\n0 file(s) skipped.");
}

// The whole-file search writes every module exactly as long as it is, names repeated titles with
// numbers per extension, and never moves what is in the way.
TEST_F(ConversionRunTest, WholeFileWritesEveryModuleUnderNumberedNames) {
    const Bytes first = test::buildIt({.title = "Song"});
    const Bytes xm = test::buildXm({.title = "Song"});
    const Bytes second = test::buildIt({.title = "Song", .patterns = 2});
    // The modules sit at 1000, then 77 bytes past the end of the first, then 501 bytes past the
    // XM, with 300 trailing bytes. Each gap tests that a module's length comes from the module,
    // not from where the next one begins.
    const std::size_t xmAt = 1000 + first.size() + 77;
    const std::size_t secondAt = xmAt + xm.size() + 501;
    addItem("pak.vnr",
            test::containerOf({{1000, first}, {xmAt, xm}, {secondAt, second}}, secondAt + second.size() + 300));
    // A file the user already has under the first title's name. In whole-file mode it must stay
    // untouched, so the two IT modules take "Song (2).it" and "Song (3).it". The XM gets plain
    // "Song.xm" because numbering is per extension.
    writeFile(out("Song.it"), "the user's own");
    frontEnd.current.search = SearchMode::WholeFile;

    const RunReport report = frontEnd.run(disk);
    EXPECT_EQ(report.counts.converted, 3);
    EXPECT_EQ(report.summary(), "3 file(s) converted succesfully,\n0 file(s) skipped.");
    EXPECT_EQ(readFile(out("Song.it")), "the user's own");
    EXPECT_EQ(readFile(out("Song (2).it")), first);
    EXPECT_EQ(readFile(out("Song.xm")), xm);
    EXPECT_EQ(readFile(out("Song (3).it")), second);
    EXPECT_FALSE(fs::exists(out("Song.it.old")));
    ASSERT_EQ(frontEnd.results.size(), 1u);
    const std::vector<ModuleResult>& modules = frontEnd.results[0].modules;
    ASSERT_EQ(modules.size(), 3u);
    EXPECT_EQ(modules[1].kind, ModuleKind::XM);
    EXPECT_EQ(modules[1].offset, xmAt);
    EXPECT_EQ(modules[1].length, xm.size());
    EXPECT_EQ(modules[1].title, "Song");
}

TEST_F(ConversionRunTest, WholeFileWritesATruncatedModuleAndCountsIt) {
    // The module is cut 1000 bytes short and preceded by 40 junk bytes; the shortened module is
    // still written, named after the source file because of FromSourceFiles, and its result
    // reports missing as exactly 1000.
    const Bytes mod = test::buildMod({.title = "Cut", .sampleWords = {4000}});
    const std::size_t kept = mod.size() - 1000;
    addItem("cut.vnr", test::junk(40) + mod.substr(0, kept));
    frontEnd.current.search = SearchMode::WholeFile;
    frontEnd.current.naming = NamingRule::FromSourceFiles;
    const RunReport report = frontEnd.run(disk);
    EXPECT_EQ(report.counts.truncated, 1);
    EXPECT_EQ(report.summary(), "1 file(s) converted succesfully,\n0 file(s) skipped.\n1 module(s) truncated.");
    EXPECT_EQ(readFile(out("cut.mod")), mod.substr(0, kept));
    ASSERT_EQ(frontEnd.results.at(0).modules.size(), 1u);
    EXPECT_EQ(frontEnd.results[0].modules[0].missing, 1000u);
}

// A run over chosen modules writes those and passes over the rest: the next module of the same
// title still gets the next free name, and a second run over the same choice gives a second file.
TEST_F(ConversionRunTest, ChosenModulesAreTheOnlyOnesWritten) {
    const Bytes first = test::buildIt({.title = "Song"});
    const Bytes xm = test::buildXm({.title = "Tune"});
    const Bytes second = test::buildIt({.title = "Song", .patterns = 2});
    const std::size_t xmAt = 100 + first.size();
    const std::size_t secondAt = xmAt + xm.size() + 10;
    // Here the XM follows the first IT directly and the second IT starts 10 bytes after the XM, so
    // the chosen offset secondAt is the only IT module picked.
    addItem("pak.vnr", test::containerOf({{100, first}, {xmAt, xm}, {secondAt, second}}, secondAt + second.size()));
    addItem("start.vnr", test::itModule("Head"));
    auto chosen = std::make_shared<ModuleChoice>();
    chosen->add("pak.vnr", {}, secondAt);
    chosen->add("pak.vnr", {}, 12345); // no module there: nothing happens
    frontEnd.current.search = SearchMode::WholeFile;
    frontEnd.current.chosen = chosen;

    // The same choice is run twice against the same destination: the first run writes Song.it, the
    // second finds it taken and writes "Song (2).it". results is cleared each time because the
    // fake keeps appending across runs.
    for (const char* written : {"Song.it", "Song (2).it"}) {
        SCOPED_TRACE(written);
        const RunReport report = frontEnd.run(disk);
        EXPECT_EQ(report.counts.converted, 1);
        EXPECT_EQ(readFile(out(written)), second);
        ASSERT_EQ(frontEnd.results.size(), 2u);
        ASSERT_EQ(frontEnd.results[0].modules.size(), 1u);
        EXPECT_EQ(frontEnd.results[0].modules[0].offset, secondAt);
        EXPECT_EQ(frontEnd.results[1].outcome, FileResult::Outcome::Skipped) << "its module is not chosen";
        frontEnd.results.clear();
    }
    EXPECT_FALSE(fs::exists(out("Tune.xm")));
    EXPECT_FALSE(fs::exists(out("Head.it")));

    // With FileStart search the choice for start.vnr at offset 0 makes its module written; before
    // this it had no choice and was skipped.
    frontEnd.current.search = SearchMode::FileStart;
    chosen->add("start.vnr", {}, 0);
    frontEnd.run(disk);
    EXPECT_EQ(readFile(out("Head.it")), test::itModule("Head"));
}

// A listing writes nothing, and gives the names a real run would give at that moment, earlier
// modules of the same run included.
TEST_F(ConversionRunTest, ListingNamesWithoutWriting) {
    struct Case {
        const char* description;
        SearchMode search;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{"file start: .old taken by then", SearchMode::FileStart, {"Song.it", "b.it"}},
                          Case{"whole file: numbered", SearchMode::WholeFile, {"Song (2).it", "Song (3).it"}}}) {
        SCOPED_TRACE(c.description);
        test::TempDir dir;
        // Each case gets a fresh temp folder and a reset fake, so nothing written or recorded by
        // the previous case carries over.
        frontEnd = {};
        frontEnd.listFolder = dir.str();
        frontEnd.current.destination = dir / "dest";
        fs::create_directory(frontEnd.current.destination);
        // The occupant of Song.it shapes the expected names. From the file start, a.vnr would take
        // Song.it and move the occupant to Song.it.old, so b.vnr, finding both names taken, falls
        // back to b.it. In whole-file mode nothing is moved and the names are numbered instead.
        writeFile(dir / "dest/Song.it", "in the way");
        for (const char* name : {"a.vnr", "b.vnr"}) {
            writeFile(dir / name, test::buildIt({.title = "Song"}));
            frontEnd.items.push_back(name);
            frontEnd.selected.push_back(true);
        }
        frontEnd.current.search = c.search;
        frontEnd.runSettings.listOnly = true;
        const RunReport report = frontEnd.run(disk);
        EXPECT_EQ(report.counts.found, 2);
        EXPECT_EQ(report.counts.converted, 0);
        ASSERT_EQ(frontEnd.results.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            ASSERT_EQ(frontEnd.results[i].modules.size(), 1u);
            EXPECT_EQ(frontEnd.results[i].modules[0].status, ModuleResult::Status::Found);
            EXPECT_EQ(frontEnd.results[i].modules[0].outputPath, joinPath(frontEnd.current.destination, c.expected[i]));
        }
        // The destination still holds only the file put there by the test: a listing writes
        // nothing.
        EXPECT_EQ(std::distance(fs::directory_iterator(frontEnd.current.destination), fs::directory_iterator()), 1);
        EXPECT_EQ(report.summary(), "2 module(s) found,\n0 file(s) skipped.");
    }
}

// A title name too long for any disk is not listed: the real run would fall back to the container's.
TEST_F(ConversionRunTest, ListingGivesTheNameTheRunWouldForATitleTooLongForTheDisk) {
    // The title is 200 copies of one byte, too long to be used as a file name, so both the listing
    // and the real run must name the output after the source file, long.it.
    addItem("long.vnr", test::itModule(std::string(200, '\xdb'))); // "█" takes 3 bytes of UTF-8
    frontEnd.runSettings.listOnly = true;
    frontEnd.run(disk);
    ASSERT_EQ(frontEnd.results.at(0).modules.size(), 1u);
    EXPECT_EQ(frontEnd.results[0].modules[0].outputPath, out("long.it"));
    frontEnd.runSettings.listOnly = false;
    frontEnd.results.clear();
    frontEnd.run(disk);
    EXPECT_EQ(frontEnd.results.at(0).outputPath, out("long.it"));
}

// A stop during a long copy abandons the module in hand: nothing of it is published, nothing is
// moved aside, and the file counts as not finished.
TEST_F(ConversionRunTest, StopDuringALongCopyAbandonsTheModuleCleanly) {
    addItem("a.vnr", test::itModule("Alpha"));
    addItem("huge.vnr", test::itModule("Huge"));
    addItem("c.vnr", test::itModule("Gamma"));
    // A 200 MiB module that takes no room: a hole after its header.
    fs::resize_file(m_dir / "src/huge.vnr", std::uint64_t{200} << 20);
    writeFile(out("Huge.it"), "the user's own");
    // The stop is asked for while huge.vnr is being copied: one file is done and progress has been
    // reported for the second.
    frontEnd.stopAfterFile = [&](FakeRun& f) { return f.results.size() == 1 && !f.progress.empty(); };
    const RunReport report = frontEnd.run(disk);
    EXPECT_EQ(report.status, RunReport::Status::Stopped);
    // The abandoned huge.vnr and the untouched c.vnr are the two files the run stopped before; the
    // last progress value must be below the full 200 MiB (209,715,200 bytes), proving the copy did
    // not finish.
    EXPECT_EQ(report.stoppedBefore, 2);
    EXPECT_EQ(report.counts.converted, 1);
    EXPECT_EQ(report.counts.skipped, 0);
    ASSERT_FALSE(frontEnd.progress.empty());
    EXPECT_LT(frontEnd.progress.back(), std::uint64_t{200} << 20);
    EXPECT_EQ(readFile(out("Huge.it")), "the user's own");
    EXPECT_FALSE(fs::exists(out("Huge.it.old")));
    EXPECT_FALSE(fs::exists(out("Gamma.it")));
    EXPECT_EQ(std::distance(fs::directory_iterator(frontEnd.current.destination), fs::directory_iterator()), 2)
        << "Alpha.it and the user's own file, no temporary left";
}

// With the default search from the file start, a later module of the same title moves the earlier
// output aside to the .old name instead of numbering.
TEST_F(ConversionRunTest, SameTitleTwiceLeavesTheFirstAsOld) {
    addItem("a.vnr", test::itModule("Song", "first"));
    addItem("b.vnr", test::itModule("Song", "second"));
    frontEnd.run(disk);
    EXPECT_EQ(readFile(out("Song.it.old")), test::itModule("Song", "first"));
    EXPECT_EQ(readFile(out("Song.it")), test::itModule("Song", "second"));
}

TEST_F(ConversionRunTest, OutputOnItsOwnSourceFailsAndKeepsItWhole) {
    // The list shows the destination folder with a mask that takes the outputs too.
    frontEnd.current.destination = frontEnd.listFolder;
    // This item's output name, Alpha.it in the same folder, is the item itself, so converting it
    // fails and the file must stay whole.
    addItem("Alpha.it", test::itModule("Alpha"));
    addItem("b.vnr", test::itModule("Alpha", "newer"));
    const RunReport report = frontEnd.run(disk);
    EXPECT_EQ(report.counts.failed, 1);
    EXPECT_EQ(report.counts.converted, 1);
    // Alpha.it is a source of this run, so it is not moved aside: b.vnr's module takes its own name.
    EXPECT_FALSE(fs::exists(frontEnd.listFolder + "/Alpha.it.old"));
    EXPECT_EQ(readFile(frontEnd.listFolder + "/Alpha.it"), test::itModule("Alpha"));
    EXPECT_EQ(readFile(frontEnd.listFolder + "/b.it"), test::itModule("Alpha", "newer"));
}

} // namespace
} // namespace zendrow

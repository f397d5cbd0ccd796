// Several jobs read, search and copy files side by side, and must give exactly what one job gives:
// the same names, the same reports in the same order, the same progress and the same summary.
#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "engine/conversion_run.h"
#include "engine/output_naming.h"
#include "tests/support/fake_run_host.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_builder.h"
#include "tests/support/temp_dir.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FakeRun;
namespace fs = std::filesystem;

// A file for the source folder; empty bytes leave the file unwritten but still listed, so the run
// meets a missing file.
struct NamedBytes {
    std::string name;
    Bytes bytes; ///< empty: the file is listed but missing
};

// One scenario; each is run with 1, 2, 3 and 8 jobs, and every result is compared with the
// single-job run.
struct JobsCase {
    const char* description;
    SearchMode search;
    NamingRule naming;
    bool listOnly;
    std::vector<NamedBytes> files;
    std::vector<NamedBytes> inTheWay = {}; ///< in the destination before the run
    std::size_t stopAfter = 0;             ///< files reported before a stop is asked for; 0 for none
    std::string badSectorIn = {};          ///< a file whose reads fail past badSectorAt
    // Passed to failReads as the offset from which reads of badSectorIn fail.
    std::uint64_t badSectorAt = 0;
};

// Lets GoogleTest print a case by its description instead of its bytes.
void PrintTo(const JobsCase& c, std::ostream* os) {
    *os << c.description;
}

// A container holding count small modules of the given kinds in turn, all titled title.
Bytes manyModules(int count, const std::string& title, std::uint32_t seed) {
    // Kinds cycle IT, XM, S3M by i % 3. The first module sits at 50, and each next one starts 30 +
    // i % 7 bytes after the previous one ends; the container pads 100 bytes past the last and
    // fills the gaps from seed.
    std::vector<test::Placed> pieces;
    std::size_t at = 50;
    for (int i = 0; i < count; ++i) {
        Bytes module = i % 3 == 0   ? test::buildIt({.title = title})
                       : i % 3 == 1 ? test::buildXm({.title = title})
                                    : test::buildS3m({.title = title});
        const std::size_t size = module.size();
        pieces.push_back({at, std::move(module)});
        at += size + 30 + static_cast<std::size_t>(i % 7);
    }
    return test::containerOf(pieces, at + 100, seed);
}

// Files with a module at their start, several titled alike, one without a module and one missing.
std::vector<NamedBytes> titledAlike(int count) {
    // Titles repeat, so outputs clash: i % 3 == 0 gives "Song", and the rest give "T" + i % 4 (i =
    // 1 and i = 5 both give T1). Each body differs in length (1000 + i * 37) and filler letter, so
    // clashing outputs still differ in content. The module sits i * 7 % 200 bytes in, for example
    // 91 for i = 13.
    std::vector<NamedBytes> files;
    for (int i = 0; i < count; ++i) {
        const std::string name = "f" + std::to_string(10 + i) + ".vnr";
        const std::string title = i % 3 == 0 ? "Song" : "T" + std::to_string(i % 4);
        files.push_back({name, test::container(static_cast<std::size_t>(i * 7 % 200),
                                               test::itModule(title, Bytes(1000 + i * 37, char('a' + i % 26))))});
    }
    files.push_back({"g-empty.vnr", "no module in here"});
    files.push_back({"g-missing.vnr", ""});
    return files;
}

// Everything a front end sees of a run, with the test folder taken out of the paths.
std::string transcript(const FakeRun& run, const RunReport& report, const std::string& root) {
    // Everything the run reported is flattened into one string, so runs with different job counts
    // can be compared with one EXPECT_EQ, including the order of results.
    std::ostringstream text;
    // Each run has its own temp folder, so its prefix is replaced by "<dir>"; otherwise no two
    // transcripts could be equal.
    const auto path = [&](std::string p) {
        if (p.starts_with(root))
            p = "<dir>" + p.substr(root.size());
        return p;
    };
    for (std::size_t i = 0; i < run.results.size(); ++i) {
        const FileResult& r = run.results[i];
        // at() throws if the run gave fewer count snapshots than results, so a missing snapshot
        // fails the test instead of reading past the end.
        const RunCounts& c = run.counts.at(i);
        text << r.itemName << ' ' << int(r.outcome) << ' ' << path(r.sourcePath) << " -> " << path(r.outputPath) << " ["
             << path(r.reason) << "] counts " << c.converted << ' ' << c.skipped << ' ' << c.failed << ' ' << c.found
             << ' ' << c.truncated << ' ' << c.filesDone << ' ' << c.filesConverted << ' ' << c.filesFailed << ' '
             << c.modulesFailed << '\n';
        for (const ModuleResult& m : r.modules)
            text << "  " << int(m.status) << ' ' << extensionOf(m.kind) << " @" << m.offset << '+' << m.length << '-'
                 << m.missing << " \"" << m.title << "\" -> " << path(m.outputPath) << " [" << path(m.reason) << "]\n";
    }
    text << "progress";
    for (const std::uint64_t done : run.progress)
        text << ' ' << done;
    text << "\nstatus " << int(report.status) << " stopped before " << report.stoppedBefore << '\n'
         << path(report.summary()) << '\n';
    return text.str();
}

// The destination's names and what each holds.
std::string destination(const std::string& folder) {
    // Lines are sorted because directory_iteration order is unspecified; the size and hash stand
    // in for comparing file contents.
    std::vector<std::string> lines;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const Bytes bytes = test::readFile(entry.path().string());
        lines.push_back(entry.path().filename().string() + " (" + std::to_string(bytes.size()) + " bytes) " +
                        std::to_string(std::hash<std::string>{}(bytes)) + "\n");
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

struct Outcome {
    std::string transcript;
    std::string destination;
};

// Each call builds fresh src and dest folders, so runs never see each other's outputs. Every
// listed item is selected, including the missing ones.
Outcome runWith(const JobsCase& c, int jobs) {
    test::TempDir dir;
    fs::create_directory(dir.path() / "src");
    fs::create_directory(dir.path() / "dest");
    FakeRun frontEnd;
    frontEnd.listFolder = dir / "src";
    frontEnd.runSettings = {c.listOnly, jobs};
    frontEnd.current = {c.naming, c.search, dir / "dest"};
    for (const NamedBytes& file : c.files) {
        if (!file.bytes.empty())
            test::writeFile(dir / ("src/" + file.name), file.bytes);
        frontEnd.items.push_back(file.name);
        frontEnd.selected.push_back(true);
    }
    for (const NamedBytes& file : c.inTheWay)
        test::writeFile(dir / ("dest/" + file.name), file.bytes);
    if (c.stopAfter > 0)
        frontEnd.stopAfterFile = [&](FakeRun& f) { return f.results.size() >= c.stopAfter; };
    test::FaultyFileSystem disk;
    if (!c.badSectorIn.empty())
        disk.failReads = [&](const std::string& path, std::uint64_t& from) {
            from = c.badSectorAt;
            return path.ends_with("/" + c.badSectorIn);
        };
    const RunReport report = frontEnd.run(disk);
    return {transcript(frontEnd, report, dir.str()), destination(dir / "dest")};
}

class JobsTest : public testing::TestWithParam<JobsCase> {};

TEST_P(JobsTest, SeveralJobsGiveExactlyWhatOneJobGives) {
    const JobsCase& c = GetParam();
    // The single-job run is the reference that every larger job count must match exactly.
    const Outcome one = runWith(c, 1);
    for (const int jobs : {2, 3, 8}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        const Outcome several = runWith(c, jobs);
        EXPECT_EQ(several.transcript, one.transcript);
        EXPECT_EQ(several.destination, one.destination);
    }
    if (c.stopAfter > 0) {
        // A stopped run must say so in its summary; otherwise the equality checks would pass on
        // runs that never stopped.
        EXPECT_NE(one.transcript.find("Stopped before"), std::string::npos) << one.transcript;
    }
    if (c.listOnly) {
        // A listing may add nothing: dest must hold just as many files as were put in its way.
        // This checks the count only.
        EXPECT_EQ(std::count(one.destination.begin(), one.destination.end(), '\n'), std::ssize(c.inTheWay))
            << "a listing wrote something";
    }
}

// In the read-failure case, reads of bad.vnr fail from 3 << 19 = 1.5 MiB, inside its 2 MiB of
// junk, so its first three modules are readable and its last three are not. The 90 and 80 module
// files give one file many results at once.
INSTANTIATE_TEST_SUITE_P(
    , JobsTest,
    testing::Values(JobsCase{"file start, titles clash between files and with the destination",
                             SearchMode::FileStart,
                             NamingRule::Original,
                             false,
                             titledAlike(14),
                             {{"Song.it", "the user's"}, {"f13.it", "in the way"}}},
                    JobsCase{"file-start listing",
                             SearchMode::FileStart,
                             NamingRule::Original,
                             true,
                             titledAlike(14),
                             {{"Song.it", "the user's"}}},
                    JobsCase{"whole file, numbered names across files, more modules than may wait",
                             SearchMode::WholeFile,
                             NamingRule::Original,
                             false,
                             {{"a.vnr", manyModules(90, "Song", 1)},
                              {"b.vnr", manyModules(5, "Song", 2)},
                              {"c.vnr", "nothing"},
                              {"d.vnr", manyModules(80, "Song", 3)},
                              {"e.vnr", manyModules(3, "", 4)}},
                             {{"Song.it", "the user's"}}},
                    JobsCase{"whole-file listing, source names",
                             SearchMode::WholeFile,
                             NamingRule::FromSourceFiles,
                             true,
                             {{"a.vnr", manyModules(70, "Song", 1)}, {"b.vnr", manyModules(4, "x", 2)}}},
                    JobsCase{"stop in the middle, file start",
                             SearchMode::FileStart,
                             NamingRule::Original,
                             false,
                             titledAlike(12),
                             {},
                             5},
                    JobsCase{"stop in the middle, whole file",
                             SearchMode::WholeFile,
                             NamingRule::Original,
                             false,
                             {{"a.vnr", manyModules(10, "Song", 1)},
                              {"b.vnr", manyModules(10, "Song", 2)},
                              {"c.vnr", manyModules(10, "Song", 3)},
                              {"d.vnr", manyModules(10, "Song", 4)}},
                             {},
                             2},
                    JobsCase{"a read failure in one file",
                             SearchMode::WholeFile,
                             NamingRule::Original,
                             false,
                             {{"a.vnr", manyModules(6, "Song", 1)},
                              {"bad.vnr", manyModules(3, "Song", 2) + test::junk(std::size_t{2} << 20, 5) +
                                              manyModules(3, "Song", 3)},
                              {"c.vnr", manyModules(6, "Song", 4)}},
                             {},
                             0,
                             "bad.vnr",
                             std::uint64_t{3} << 19},
                    JobsCase{"a read failure in one file, file start",
                             SearchMode::FileStart,
                             NamingRule::Original,
                             false,
                             titledAlike(6),
                             {},
                             0,
                             "f12.vnr",
                             0}),
    [](const testing::TestParamInfo<JobsCase>& info) { return test::caseName(info.param.description); });

#ifndef _WIN32
// A run with several jobs killed at any moment (here: as the n-th copy begins, while other files
// are in hand) leaves the destination with whole outputs only, and nothing else but what was there.
TEST(JobsKillTest, LeavesOnlyWholeOutputs) {
    // Each kill point gets its own fresh folders and a new forked run.
    for (const int killAt : {1, 4, 9}) {
        SCOPED_TRACE("killed at copy " + std::to_string(killAt));
        test::TempDir dir;
        fs::create_directory(dir.path() / "src");
        fs::create_directory(dir.path() / "dest");
        FakeRun frontEnd;
        frontEnd.listFolder = dir / "src";
        frontEnd.runSettings = {false, 3};
        frontEnd.current = {NamingRule::Original, SearchMode::FileStart, dir / "dest"};
        std::vector<Bytes> modules;
        for (int i = 0; i < 12; ++i) {
            // Each file is the bare module of 300,000 bytes, so a whole output equals one of these
            // byte strings exactly; odd i are titled "Song", which clashes with the user's
            // Song.it.
            modules.push_back(test::itModule(i % 2 ? "Song" : "T" + std::to_string(i), Bytes(300000, char('a' + i))));
            const std::string name = "f" + std::to_string(10 + i) + ".vnr";
            test::writeFile(dir / ("src/" + name), modules.back());
            frontEnd.items.push_back(name);
            frontEnd.selected.push_back(true);
        }
        test::writeFile(dir / "dest/Song.it", "the user's");
        // The run happens in a child process, which kills itself with SIGKILL as the killAt-th
        // copy starts. The counter is atomic because the three jobs may call beforeCopy at once.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            test::FaultyFileSystem disk;
            std::atomic<int> copies = 0;
            disk.beforeCopy = [&] {
                if (++copies == killAt)
                    ::raise(SIGKILL);
            };
            frontEnd.run(disk);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // If the child reaches _exit(0), the kill never happened, and the test fails here rather
        // than passing on a finished run.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed";
        // The user's file may survive unchanged; every file in dest must equal either it or a
        // whole module, byte for byte.
        std::set<Bytes> whole(modules.begin(), modules.end());
        whole.insert("the user's");
        for (const auto& entry : fs::directory_iterator(dir.path() / "dest")) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(whole.contains(test::readFile(entry.path().string()))) << name << " is not a whole output";
        }
    }
}
#endif

} // namespace
} // namespace zendrow

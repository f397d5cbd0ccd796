/*
 * Checks what the result printer writes for a run: the "[n/m]" progress counter, the lines for
 * modules found inside archives and for archive members not opened, and the --details bracket with
 * its JSON twin. The progress test writes real files into a temporary directory, hands their names
 * to runConversion through Files, and reads the counters back out of the error stream. The other
 * tests build a FileResult by hand and compare the printer's human and JSON output byte for byte,
 * so they touch no files at all.
 */
#include "app/result_printer.h"

#include <filesystem>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/file_system.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_builder.h"
#include "tests/support/temp_dir.h"

namespace zendrow {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

// The files named on the command line, every one selected.
class Files : public RunItems {
public:
    // Names may point at files that were never written; the run then meets them as files that fail
    // to open, and they still count.
    Files(std::string folder, std::vector<std::string> names)
        : m_folder(std::move(folder)), m_names(std::move(names)) {}
    int count() override { return static_cast<int>(m_names.size()); }
    bool isSelected(int) override { return true; }
    // at() throws std::out_of_range for an index past the list, so a run that asks beyond count()
    // fails loudly instead of reading past the vector.
    RunItem item(int index) override { return {m_folder, m_names.at(static_cast<std::size_t>(index))}; }
    // Equal to count() because isSelected is true for every index.
    int selectedCount() override { return count(); }

private:
    std::string m_folder;
    std::vector<std::string> m_names;
};

// One progress run: the search mode, whether the run only lists, each file's bytes in order, and
// the counters expected after each file.
struct ProgressCase {
    const char* description;
    SearchMode search;
    bool listOnly;
    std::vector<Bytes> files; ///< an empty one is not written: it fails to open
    // The captured counters joined by single spaces, e.g. three files give "[1/3] [2/3] [3/3]"
    // whatever number of modules each holds.
    const char* lines;        ///< the progress line after each file
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.description;
}

// Three modules in one container, as an archive holds them.
Bytes threeModules() {
    const Bytes it = test::buildIt({.title = "One"});
    const Bytes xm = test::buildXm({.title = "Two"});
    const Bytes mod = test::buildMod({.title = "Three"});
    // Each module lies 100 bytes after the end of the one before: IT at 100, XM at 200 +
    // it.size(), MOD at 300 + it.size() + xm.size(); the total of 400 plus the three sizes leaves
    // 100 more bytes after the MOD.
    return test::containerOf({{100, it}, {200 + it.size(), xm}, {300 + it.size() + xm.size(), mod}},
                             400 + it.size() + xm.size() + mod.size());
}

class ProgressLineTest : public testing::TestWithParam<ProgressCase> {};

// The progress line counts files, however many modules each holds or fails to give.
TEST_P(ProgressLineTest, CountsFilesNotModules) {
    const ProgressCase& c = GetParam();
    test::TempDir dir;
    // The settings below name dir / "dest" as the destination, so it is made before the run
    // starts.
    fs::create_directory(dir.path() / "dest");
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        // Names run "f0.vnr", "f1.vnr", …; every name is listed even when its file is not written,
        // so unreadable files still add to m in "[n/m]".
        names.push_back("f" + std::to_string(i) + ".vnr");
        if (!c.files[i].empty())
            test::writeFile(dir / names.back(), c.files[i]);
    }
    Files items(dir.str(), names);
    std::ostringstream out, err;
    // items.count() is the total the printer shows after the slash.
    ResultPrinter printer({.showProgress = true}, items.count(), out, err);
    const FileSettings settings{NamingRule::Original, c.search, dir / "dest"};
    DiskFileSystem disk;
    runConversion(
        items, {.listOnly = c.listOnly}, [&] { return settings; }, printer, disk);

    const std::string shown = err.str();
    std::string lines;
    // Each redraw of the progress line starts with a carriage return; only the bracketed counter
    // is captured, so the text after it does not matter.
    const std::regex progress(R"(\r(\[\d+/\d+\]) )");
    for (auto it = std::sregex_iterator(shown.begin(), shown.end(), progress); it != std::sregex_iterator(); ++it)
        lines += (lines.empty() ? "" : " ") + (*it)[1].str();
    // The standard output is attached only to explain a failure.
    EXPECT_EQ(lines, c.lines) << out.str();
}

// The empty prefix leaves the test names as the case names that caseName makes from each
// description.
INSTANTIATE_TEST_SUITE_P(, ProgressLineTest,
                         testing::Values(ProgressCase{"whole file, three modules in the first",
                                                      SearchMode::WholeFile,
                                                      false,
                                                      {threeModules(), test::itModule("A"), "nothing"},
                                                      "[1/3] [2/3] [3/3]"},
                                         ProgressCase{"whole-file listing",
                                                      SearchMode::WholeFile,
                                                      true,
                                                      {threeModules(), threeModules()},
                                                      "[1/2] [2/2]"},
                                         ProgressCase{"whole file, an unreadable file among them",
                                                      SearchMode::WholeFile,
                                                      false,
                                                      {"", threeModules(), ""},
                                                      "[1/3] [2/3] [3/3]"},
                                         ProgressCase{"file start",
                                                      SearchMode::FileStart,
                                                      false,
                                                      {test::itModule("A"), "", "nothing", test::s3mModule("B")},
                                                      "[1/4] [2/4] [3/4] [4/4]"}),
                         [](const testing::TestParamInfo<ProgressCase>& info) {
                             return test::caseName(info.param.description);
                         });

// A module found inside archives shows the way to it, outermost first, in both forms; a member not
// opened has a line of its own after the file's modules, and does not stop the file's line; those
// only counted have one line for all.
TEST(ArchiveLinesTest, ShowTheWayToEachModuleAndTheMembersNotOpened) {
    FileResult result;
    result.outcome = FileResult::Outcome::Converted;
    result.itemName = "music.dat";
    result.sourcePath = "/games/music.dat";
    ModuleResult module;
    module.status = ModuleResult::Status::Converted;
    module.kind = ModuleKind::IT;
    module.offset = 0;
    module.length = 48213;
    module.title = "Song One";
    // The chain runs outermost first; the zip member's offset 0x73040 appears in the JSON as
    // 471104, and neither form shows the inner offsets in the human line.
    module.inside = {{"zip", "deflate", "packs/all.dat", 0x73040}, {"allegro", "lzss", "SONG1", 12}};
    module.outputPath = "/rips/Song One.it";
    result.modules.push_back(module);
    result.notOpened.push_back({{{"zip", "deflate", "secret.xm\x1b[2J", 900}}, "encrypted"});
    // Empty names print as "(unnamed)" in the human form and as "" in JSON; an empty method leaves
    // only the kind in the parentheses, and JSON has no method field at all.
    result.notOpened.push_back({{{"zip", "", "", 7}, {"gzip", "deflate", "", 0}}, "unpacked size over the limit"});
    // Members only counted get one closing line with their number, not one line each.
    result.notOpenedUnlisted = 12345;

    std::ostringstream human, humanErr;
    // The two styles differ only in their second field, which turns this one into JSON; the 1 is
    // the number of files in the run.
    ResultPrinter(PrintStyle{false, false, true, false}, 1, human, humanErr).print(result);
    EXPECT_EQ(human.str(),
              "converted  /games/music.dat > packs/all.dat (zip, deflate) > SONG1 (allegro, lzss) @0x0 (48213 bytes) "
              "-> /rips/Song One.it\n"
              "not opened /games/music.dat > $'secret.xm\\x1b[2J' (zip, deflate): encrypted\n"
              "not opened /games/music.dat > (unnamed) (zip) > (unnamed) (gzip, deflate): unpacked size over the "
              "limit\n"
              "not opened /games/music.dat: 12345 more archive member(s), not listed\n");

    std::ostringstream json, jsonErr;
    ResultPrinter(PrintStyle{false, true, true, false}, 1, json, jsonErr).print(result);
    EXPECT_EQ(json.str(),
              R"({"source":"/games/music.dat","inside":[{"kind":"zip","name":"packs/all.dat","offset":471104},)"
              R"({"kind":"allegro","name":"SONG1","offset":12}],"kind":"it","offset":0,"length":48213,)"
              R"("title":"Song One","output":"/rips/Song One.it","status":"converted"})"
              "\n"
              R"({"source":"/games/music.dat","inside":[{"kind":"zip","name":"secret.xm\u001b[2J","offset":900}],)"
              R"("status":"not opened","reason":"encrypted"})"
              "\n"
              R"({"source":"/games/music.dat","inside":[{"kind":"zip","name":"","offset":7},)"
              R"({"kind":"gzip","name":"","offset":0}],"status":"not opened","reason":"unpacked size over the limit"})"
              "\n"
              R"({"source":"/games/music.dat","status":"not opened","unlisted":12345})"
              "\n");
}

// --details: the duration to the millisecond (rounded, carried into the seconds and minutes), the
// tracker left out when libopenmpt names none, and a module too large to load said so apart from
// one that does not play.
struct DetailsLineCase {
    // What the player reported, with the text each output form should add for it.
    std::string description;
    ModuleDetails details;
    std::string human; ///< what goes between the source and the arrow
    std::string json;  ///< what follows "status"
};

void PrintTo(const DetailsLineCase& c, std::ostream* os) {
    *os << c.description;
}

class DetailsLineTest : public testing::TestWithParam<DetailsLineCase> {};

TEST_P(DetailsLineTest, ShowsWhatThePlayerSaw) {
    const DetailsLineCase& c = GetParam();
    FileResult result;
    result.outcome = FileResult::Outcome::Converted;
    result.sourcePath = "/games/a.vnr";
    ModuleResult module;
    module.status = ModuleResult::Status::Converted;
    module.title = "T";
    module.length = 10;
    module.outputPath = "/rips/T.it";
    module.details = c.details;
    result.modules.push_back(module);

    std::ostringstream human, humanErr;
    ResultPrinter(PrintStyle{.playerDetails = true}, 1, human, humanErr).print(result);
    // The bracket sits between the source path and the arrow, with a leading space carried in
    // c.human.
    EXPECT_EQ(human.str(), "converted  /games/a.vnr" + c.human + " -> /rips/T.it\n");
    std::ostringstream json, jsonErr;
    ResultPrinter(PrintStyle{.json = true, .playerDetails = true}, 1, json, jsonErr).print(result);
    // In JSON the details follow "status" and close the object.
    EXPECT_EQ(json.str(), R"({"source":"/games/a.vnr","kind":"it","offset":0,"length":10,"title":"T",)"
                          R"("output":"/rips/T.it","status":"converted")" +
                              c.json + "}\n");
    // Details the run gave are shown only when asked for.
    std::ostringstream plain, plainErr;
    // A default style prints no details even though the module carries them.
    ResultPrinter(PrintStyle{}, 1, plain, plainErr).print(result);
    EXPECT_EQ(plain.str(), "converted  /games/a.vnr -> /rips/T.it\n");
}

// Worked numbers: 133.4996 s rounds to 133.500, shown as 2:13.500 and in JSON as 133.5; 59.9996 s
// rounds to 60.000 and carries into 1:00.000. An empty tracker is left out of the human bracket
// but written as "" in JSON. Not playable gives "[not playable]" and false without the reason; too
// large gives "not loaded: " plus the reason, and null for playable.
INSTANTIATE_TEST_SUITE_P(
    , DetailsLineTest,
    testing::Values(
        DetailsLineCase{"playable",
                        {.playable = true,
                         .duration = 133.4996,
                         .channels = 8,
                         .patterns = 12,
                         .instruments = 5,
                         .samples = 9,
                         .tracker = "Impulse Tracker 2.14"},
                        " [2:13.500, 8 ch, 12 pat, 5 ins, 9 smp, Impulse Tracker 2.14]",
                        R"(,"duration":133.5,"channels":8,"patterns":12,"instruments":5,"samples":9,)"
                        R"("tracker":"Impulse Tracker 2.14","playable":true)"},
        DetailsLineCase{"no tracker, a minute rounded up",
                        {.playable = true, .duration = 59.9996, .channels = 4, .patterns = 1, .samples = 31},
                        " [1:00.000, 4 ch, 1 pat, 0 ins, 31 smp]",
                        R"(,"duration":60.0,"channels":4,"patterns":1,"instruments":0,"samples":31,"tracker":"",)"
                        R"("playable":true)"},
        DetailsLineCase{
            "not playable", {.reason = "libopenmpt refused it: bad header"}, " [not playable]", R"(,"playable":false)"},
        DetailsLineCase{"too large",
                        {.tooLarge = true, .reason = "larger than 64 MiB"},
                        " [not loaded: larger than 64 MiB]",
                        R"(,"playable":null)"}),
    [](const testing::TestParamInfo<DetailsLineCase>& info) { return test::caseName(info.param.description); });

} // namespace
} // namespace zendrow

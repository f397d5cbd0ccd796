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
    Files(std::string folder, std::vector<std::string> names)
        : m_folder(std::move(folder)), m_names(std::move(names)) {}
    int count() override { return static_cast<int>(m_names.size()); }
    bool isSelected(int) override { return true; }
    RunItem item(int index) override { return {m_folder, m_names.at(static_cast<std::size_t>(index))}; }
    int selectedCount() override { return count(); }

private:
    std::string m_folder;
    std::vector<std::string> m_names;
};

struct ProgressCase {
    const char* description;
    SearchMode search;
    bool listOnly;
    std::vector<Bytes> files; ///< an empty one is not written: it fails to open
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
    return test::containerOf({{100, it}, {200 + it.size(), xm}, {300 + it.size() + xm.size(), mod}},
                             400 + it.size() + xm.size() + mod.size());
}

class ProgressLineTest : public testing::TestWithParam<ProgressCase> {};

// The progress line counts files, however many modules each holds or fails to give.
TEST_P(ProgressLineTest, CountsFilesNotModules) {
    const ProgressCase& c = GetParam();
    test::TempDir dir;
    fs::create_directory(dir.path() / "dest");
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        names.push_back("f" + std::to_string(i) + ".vnr");
        if (!c.files[i].empty())
            test::writeFile(dir / names.back(), c.files[i]);
    }
    Files items(dir.str(), names);
    std::ostringstream out, err;
    ResultPrinter printer({.showProgress = true}, items.count(), out, err);
    const RunSettings settings{NamingRule::Original, c.search, dir / "dest", c.listOnly};
    DiskFileSystem disk;
    runConversion(
        items, [&] { return settings; }, printer, disk);

    const std::string shown = err.str();
    std::string lines;
    const std::regex progress(R"(\r(\[\d+/\d+\]) )");
    for (auto it = std::sregex_iterator(shown.begin(), shown.end(), progress); it != std::sregex_iterator(); ++it)
        lines += (lines.empty() ? "" : " ") + (*it)[1].str();
    EXPECT_EQ(lines, c.lines) << out.str();
}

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
                         [](const testing::TestParamInfo<ProgressCase>& info) { return test::caseName(info.param.description); });

} // namespace
} // namespace zendrow

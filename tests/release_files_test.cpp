// The files that ship beside zendrow-cli in the packages (its manual page, its shell completion, the
// changelog and the AppStream description) are written by hand; these tests fail when they fall out
// of step with the program.
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "engine/file_system.h"

namespace zendrow {
namespace {

bool isOptionChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

/// The file at path in the source tree; false when the tree is not here (a test run elsewhere).
bool readSourceFile(const std::string& path, std::string& text) {
    std::ifstream in(std::string(ZENDROW_SOURCE_DIR) + "/" + path, std::ios::binary);
    if (!in)
        return false;
    std::stringstream read;
    read << in.rdbuf();
    text = read.str();
    return true;
}

/// Every option that text names ("-r", "--dest"): a dash or two after a space, a comma, "*" or a
/// line's start, and letters up to the next character that cannot be in an option.
std::set<std::string> optionsIn(const std::string& text) {
    static const std::regex option(R"((?:^|[\s,*(])(--?[A-Za-z][A-Za-z0-9-]*))");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        options.insert((*it)[1]);
    return options;
}

std::set<std::string> helpOptions() {
    const char* argv[] = {"zendrow-cli", "--help"};
    std::ostringstream out, err;
    DiskFileSystem disk;
    EXPECT_EQ(runCommandLine(2, argv, out, err, disk), 0);
    return optionsIn(out.str());
}

/// Whether text holds option as a word of its own, "--dest" not matching inside "--create-dest".
bool namesOption(const std::string& text, const std::string& option) {
    for (std::size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
        const std::size_t end = at + option.size();
        if ((at == 0 || !isOptionChar(text[at - 1])) && (end == text.size() || !isOptionChar(text[end])))
            return true;
    }
    return false;
}

/// The manual page's items: the lines that start with an option in scdoc's bold ("*--dest* _DIR_",
/// "*-r*, *--recursive*").
std::string manualPageItems(const std::string& page) {
    std::string items;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("*-"))
            items += line + '\n';
    }
    return items;
}

/// fish's options as a command line writes them: "-l dest" as "--dest", "-s r" as "-r".
std::string fishOptions(const std::string& completion) {
    static const std::regex option(R"(\s-([ls]) ([A-Za-z0-9-]+))");
    std::string options;
    for (auto it = std::sregex_iterator(completion.begin(), completion.end(), option); it != std::sregex_iterator();
         ++it)
        options += ((*it)[1] == "l" ? " --" : " -") + std::string((*it)[2]);
    return options;
}

std::string wholeFile(const std::string& text) {
    return text;
}

struct DocumentedOptionsCase {
    std::string name;
    std::string description;
    std::string path;                           ///< in the source tree
    std::string (*options)(const std::string&); ///< the part of the file that must name each option
    bool onlyThose;                             ///< and names no option that --help lacks
};

void PrintTo(const DocumentedOptionsCase& c, std::ostream* os) {
    *os << c.description;
}

class DocumentedOptions : public testing::TestWithParam<DocumentedOptionsCase> {};

TEST_P(DocumentedOptions, AreThoseOfHelp) {
    const DocumentedOptionsCase& c = GetParam();
    std::string text;
    if (!readSourceFile(c.path, text))
        GTEST_SKIP() << "the source tree is not here: " << c.path;
    const std::string named = c.options(text);
    const std::set<std::string> help = helpOptions();
    ASSERT_TRUE(help.contains("--dest")) << "no options read from --help";
    for (const std::string& option : help)
        EXPECT_TRUE(namesOption(named, option)) << c.path << " lacks " << option << ", which --help lists";
    if (c.onlyThose) {
        for (const std::string& option : optionsIn(named))
            EXPECT_TRUE(help.contains(option)) << c.path << " names " << option << ", which --help does not list";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReleaseFiles, DocumentedOptions,
    testing::Values(DocumentedOptionsCase{"ManualPage", "the manual page has an item for each option, and for no other",
                                          "docs/man/zendrow-cli.1.scd", manualPageItems, true},
                    DocumentedOptionsCase{"BashCompletion", "the bash completion offers each option",
                                          "data/completions/zendrow-cli.bash", wholeFile, false},
                    DocumentedOptionsCase{"ZshCompletion", "the zsh completion offers each option",
                                          "data/completions/_zendrow-cli", wholeFile, false},
                    DocumentedOptionsCase{"FishCompletion", "the fish completion offers each option, and no other",
                                          "data/completions/zendrow-cli.fish", fishOptions, true}),
    [](const testing::TestParamInfo<DocumentedOptionsCase>& info) { return info.param.name; });

struct ReleaseVersionCase {
    std::string name;
    std::string description;
    std::string path;
    std::string newestRelease; ///< a regular expression whose first group is the newest release's version
};

void PrintTo(const ReleaseVersionCase& c, std::ostream* os) {
    *os << c.description;
}

class ReleaseVersion : public testing::TestWithParam<ReleaseVersionCase> {};

TEST_P(ReleaseVersion, IsTheProgramsVersion) {
    const ReleaseVersionCase& c = GetParam();
    std::string text;
    if (!readSourceFile(c.path, text))
        GTEST_SKIP() << "the source tree is not here: " << c.path;
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, std::regex(c.newestRelease))) << c.path << " names no release";
    EXPECT_EQ(match[1], ZENDROW_VERSION) << c.path << " does not start with this version's release";
}

INSTANTIATE_TEST_SUITE_P(ReleaseFiles, ReleaseVersion,
                         testing::Values(ReleaseVersionCase{"Changelog", "the changelog's first entry",
                                                            "data/changelog", R"(^zendrow \(([^)]*)\))"},
                                         ReleaseVersionCase{"AppStream", "the AppStream description's first release",
                                                            "data/io.github.zendrow.zendrow.metainfo.xml",
                                                            R"re(<release version="([^"]*)")re"}),
                         [](const testing::TestParamInfo<ReleaseVersionCase>& info) { return info.param.name; });

} // namespace
} // namespace zendrow

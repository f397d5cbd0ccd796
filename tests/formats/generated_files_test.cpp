// The committed files that list the formats are written from kModuleFormats. When a row changes,
// these tests fail until the files are written again:
//   ZENDROW_WRITE_GENERATED=1 build/tests/engine_tests --gtest_filter='*GeneratedFiles*'
// The lists that are not committed (the fuzz dictionary's module tokens, the benchmark's signature
// list, the manual pages' list) are written from the table when they are used.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/formats/module_formats.h"
#include "tests/support/format_lists.h"

namespace zendrow {
namespace {

constexpr std::string_view kReadmeBegin = "  <!-- The formats, written from kModuleFormats "
                                          "(tests/formats/generated_files_test.cpp): do not edit. -->\n";
constexpr std::string_view kReadmeEnd = "  <!-- End of the formats. -->\n";

std::string sourcePath(const std::string& path) {
    return std::string(ZENDROW_SOURCE_DIR) + "/" + path;
}

/// The whole file, or nothing when the source tree is not here.
std::optional<std::string> readSource(const std::string& path) {
    std::ifstream in(sourcePath(path), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream read;
    read << in.rdbuf();
    return read.str();
}

bool writeWanted() {
    return std::getenv("ZENDROW_WRITE_GENERATED") != nullptr;
}

constexpr std::string_view kWriteAgain =
    "Write it again with\n"
    "  ZENDROW_WRITE_GENERATED=1 build/tests/engine_tests --gtest_filter='*GeneratedFiles*'\n"
    "and commit it.";

struct GeneratedCase {
    std::string description;
    std::string path;       ///< in the source tree
    std::string_view begin; ///< the lines between begin and end are written; empty: the whole file
    std::string_view end;
    std::string (*contents)();
};

void PrintTo(const GeneratedCase& c, std::ostream* os) {
    *os << c.description;
}

class GeneratedFiles : public testing::TestWithParam<GeneratedCase> {};

TEST_P(GeneratedFiles, MatchTheFormatTable) {
    const GeneratedCase& c = GetParam();
    const std::string path = sourcePath(c.path);
    const std::optional<std::string> read = readSource(c.path);
    if (!read)
        GTEST_SKIP() << "the source tree is not here: " << path;
    const std::string& committed = *read;

    std::string wanted;
    if (c.begin.empty()) {
        wanted = c.contents();
    } else {
        const std::size_t begin = committed.find(c.begin);
        const std::size_t end = committed.find(c.end);
        ASSERT_NE(begin, std::string::npos) << path << " lacks the line " << c.begin;
        ASSERT_NE(end, std::string::npos) << path << " lacks the line " << c.end;
        ASSERT_LT(begin, end);
        wanted = committed.substr(0, begin + c.begin.size()) + c.contents() + committed.substr(end);
    }
    if (wanted == committed)
        return;
    if (writeWanted()) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << wanted;
        std::printf("wrote %s\n", path.c_str());
        return;
    }
    FAIL() << c.path << " does not list the formats of kModuleFormats. " << kWriteAgain << " It should read:\n"
           << wanted;
}

INSTANTIATE_TEST_SUITE_P(FormatTable, GeneratedFiles,
                         testing::Values(GeneratedCase{"readme_formats", "README.md", kReadmeBegin, kReadmeEnd,
                                                       test::readmeFormatList}),
                         [](const testing::TestParamInfo<GeneratedCase>& info) { return info.param.description; });

/// words joined by single spaces, wrapped at 100 columns.
std::string wrapped(const std::string& words) {
    std::string text;
    std::string line;
    std::istringstream in(words);
    for (std::string word; in >> word;) {
        if (!line.empty() && line.size() + 1 + word.size() > 100) {
            text += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return text + line;
}

/// text with each run of spaces and line ends made one space.
std::string oneLine(std::string_view text) {
    std::string words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;)
        words += (words.empty() ? "" : " ") + word;
    return words;
}

TEST(GeneratedFiles, ReadmeCountsAndNamesEveryFormat) {
    // The README's first paragraph says how many formats the whole-file search finds, and names
    // them; the paragraph may be wrapped anywhere.
    const std::optional<std::string> readme = readSource("README.md");
    if (!readme)
        GTEST_SKIP() << "the source tree is not here";
    constexpr std::string_view kBefore = "for modules of ";
    constexpr std::string_view kAfter = ", also inside";
    const std::size_t begin = readme->find("\n\n") + 2;
    const std::size_t end = readme->find("\n\n", begin);
    ASSERT_NE(end, std::string::npos);
    const std::string paragraph = oneLine(std::string_view(*readme).substr(begin, end - begin));
    const std::size_t from = paragraph.find(kBefore);
    const std::size_t to = paragraph.find(kAfter, from);
    ASSERT_NE(from, std::string::npos) << "README.md's first paragraph lacks \"" << kBefore << "\"";
    ASSERT_NE(to, std::string::npos) << "README.md's first paragraph lacks \"" << kAfter << "\"";
    const std::string wanted =
        paragraph.substr(0, from + kBefore.size()) + test::readmeFormatSummary() + paragraph.substr(to);
    if (wanted == paragraph)
        return;
    if (writeWanted()) {
        std::ofstream(sourcePath("README.md"), std::ios::binary | std::ios::trunc)
            << readme->substr(0, begin) + wrapped(wanted) + readme->substr(end);
        std::printf("wrote README.md\n");
        return;
    }
    FAIL() << "README.md's first paragraph does not count and name the formats of kModuleFormats. " << kWriteAgain
           << " It should read:\n"
           << wrapped(wanted);
}

// The lists written when the fuzzers and the benchmarks run (fuzz/make_seeds.cpp, bench/scan_corpus.cpp).

TEST(GeneratedLists, DictionaryHasEverySignatureAndTokenOnce) {
    const std::string dictionary = test::dictionaryTokens();
    std::set<std::string> lines;
    std::istringstream in(dictionary);
    for (std::string line; std::getline(in, line);)
        EXPECT_TRUE(lines.insert(line).second) << line << " twice";
    for (const ModuleFormat& format : kModuleFormats) {
        for (const Signature& signature : format.signatures)
            EXPECT_EQ(lines.count(test::quoted(signature.bytes)), 1u) << format.name;
        for (std::string_view token : format.fuzzTokens)
            EXPECT_EQ(lines.count(test::quoted(token)), 1u) << format.name;
    }
}

TEST(GeneratedLists, SignatureListHasEverySignatureOnItsOwnLine) {
    // grep -F -f reads one signature a line: a signature with a line end would be two.
    std::size_t signatures = 0;
    for (const ModuleFormat& format : kModuleFormats)
        for (const Signature& signature : format.signatures) {
            ++signatures;
            EXPECT_EQ(signature.bytes.find('\n'), std::string_view::npos) << format.name;
        }
    const std::string list = test::signatureLines();
    EXPECT_EQ(static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')), signatures);
}

} // namespace
} // namespace zendrow

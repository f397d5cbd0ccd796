// The committed files that list the formats are written from kModuleFormats. When a row changes,
// these tests fail until the files are written again:
//   ZENDROW_WRITE_GENERATED=1 build/tests/engine_tests --gtest_filter='GeneratedFiles*'
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/formats/module_formats.h"

namespace zendrow {
namespace {

std::string quoted(std::string_view bytes) {
    std::string text = "\"";
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            text += escape;
        } else {
            text += ch;
        }
    }
    return text + "\"";
}

constexpr std::string_view kDictionaryBegin = "# Module tokens, written from kModuleFormats "
                                              "(tests/formats/generated_files_test.cpp): do not edit.\n";
constexpr std::string_view kDictionaryEnd = "# End of the module tokens.\n";
constexpr std::string_view kReadmeBegin = "  <!-- The formats, written from kModuleFormats "
                                          "(tests/formats/generated_files_test.cpp): do not edit. -->\n";
constexpr std::string_view kReadmeEnd = "  <!-- End of the formats. -->\n";

/// Every signature and other token of every format, each once, in the table's order.
std::string dictionaryTokens() {
    std::string text;
    std::set<std::string_view> seen;
    auto add = [&](std::string_view token) {
        if (seen.insert(token).second)
            text += quoted(token) + "\n";
    };
    for (const ModuleFormat& format : kModuleFormats)
        for (const Signature& signature : format.signatures)
            add(signature.bytes);
    for (const ModuleFormat& format : kModuleFormats)
        for (std::string_view token : format.fuzzTokens)
            add(token);
    return text;
}

/// grep -F -f takes one signature a line.
std::string signatureList() {
    std::string text;
    for (const ModuleFormat& format : kModuleFormats)
        for (const Signature& signature : format.signatures)
            text += std::string(signature.bytes) + "\n";
    return text;
}

std::string placeText(std::uint16_t offset) {
    return offset == 0 ? "at the start" : std::to_string(offset) + " bytes in";
}

/// One bullet a format, wrapped at 100 columns.
std::string readmeList() {
    std::string text;
    for (const ModuleFormat& format : kModuleFormats) {
        std::string line = "  - " + std::string(format.name) + " (" + std::string(format.longName) + ", `" +
                           std::string(format.extension) + "`): ";
        if (format.signatures.size() == 1) {
            line += quoted(format.signatures[0].bytes) + " " + placeText(format.signatures[0].offset);
        } else {
            line += "one of ";
            for (std::size_t i = 0; i < format.signatures.size(); ++i) {
                const std::string word =
                    quoted(format.signatures[i].bytes) + (i + 1 < format.signatures.size() ? "," : "");
                if (line.size() + 1 + word.size() > 100) {
                    text += line + "\n";
                    line = "    " + word;
                } else {
                    line += (line.back() == ' ' ? "" : " ") + word;
                }
            }
            line += " " + placeText(format.signatures[0].offset);
        }
        if (!format.signatureNote.empty())
            line += ", " + std::string(format.signatureNote);
        text += line + "\n";
    }
    return text;
}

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
    const std::string path = std::string(ZENDROW_SOURCE_DIR) + "/" + c.path;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        GTEST_SKIP() << "the source tree is not here: " << path;
    std::stringstream read;
    read << in.rdbuf();
    const std::string committed = read.str();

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
    if (std::getenv("ZENDROW_WRITE_GENERATED") != nullptr) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << wanted;
        std::printf("wrote %s\n", path.c_str());
        return;
    }
    FAIL() << c.path << " does not list the formats of kModuleFormats. Write it again with\n"
           << "  ZENDROW_WRITE_GENERATED=1 build/tests/engine_tests --gtest_filter='*GeneratedFiles*'\n"
           << "and commit it. It should read:\n"
           << wanted;
}

INSTANTIATE_TEST_SUITE_P(
    FormatTable, GeneratedFiles,
    testing::Values(GeneratedCase{"fuzz_dictionary", "fuzz/zendrow.dict", kDictionaryBegin, kDictionaryEnd,
                                  dictionaryTokens},
                    GeneratedCase{"bench_signatures", "bench/scan_signatures.txt", {}, {}, signatureList},
                    GeneratedCase{"readme_formats", "README.md", kReadmeBegin, kReadmeEnd, readmeList}),
    [](const testing::TestParamInfo<GeneratedCase>& info) { return info.param.description; });

} // namespace
} // namespace zendrow

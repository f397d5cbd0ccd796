// X-Tracker modules in the whole-file search: the beta versions' quirks, a message, no "ENDE",
// cuts, and headers or patterns that are not sane.
#include <gtest/gtest.h>

#include "tests/support/dmf_builder.h"
#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> dmfCases() {
    const ModuleKind dmf = ModuleKind::DMF;
    // The header (66 bytes), "SEQU" (16), "PATT" (427), "SMPI" (126), "SMPD" (620), "ENDE" (4).
    const Bytes full = test::buildDmf(
        {.title = "Full DMF", .orders = {0, 1}, .patterns = {{4, 64}, {4, 16}}, .sampleBytes = {500, 0, 100}});
    const std::size_t sequAt = 66;
    const std::size_t pattAt = 82;
    const std::size_t smpiAt = 509;
    const Bytes beta = test::buildDmf({.title = "Beta", .version = 4, .sampleBytes = {30, 20}});

    std::vector<FormatCase> cases;
    test::addWhole(cases, "version 8", dmf, full, "Full DMF");
    test::addWhole(cases, "version 4: the loop's words left out of SEQU's size", dmf, beta, "Beta");
    test::addWhole(cases, "version 3: the loop's start left out of SEQU's size", dmf,
                   test::buildDmf({.title = "Three", .version = 3}), "Three");
    test::addWhole(cases, "version 6: SMPD's size not to trust", dmf,
                   test::buildDmf({.title = "Six", .version = 6, .sampleBytes = {70, 0, 9}}), "Six");
    test::addWhole(cases, "version 2: 9-byte pattern headers", dmf,
                   test::buildDmf({.title = "Two", .version = 2, .patterns = {{4, 8}, {2, 3}}}), "Two");
    test::addWhole(cases, "a message first", dmf, test::buildDmf({.title = "Message", .message = "Hello"}), "Message");
    test::addWhole(cases, "no samples", dmf, test::buildDmf({.title = "Bare", .sampleBytes = {}}), "Bare");
    const Bytes endless = test::buildDmf({.title = "No end", .ende = false});
    cases.push_back({"no ENDE: another id ends it",
                     endless + "XXXX" + test::junk(100, 4),
                     {{dmf, 0, endless.size(), 0, "No end"}}});
    cases.push_back({"the title fills its field",
                     test::buildDmf({.title = std::string(30, 'T') + "XY"}),
                     {{dmf, 0, test::buildDmf({}).size(), 0, std::string(30, 'T')}}});
    // Where "ENDE" would have been cannot be known: the missing bytes count without it.
    test::addCut(cases, "cut in its samples' data", dmf, full, full.size() - 54, "Full DMF", true);
    // "ENDE" is only an id: a module cut just before it looks whole.
    cases.push_back({"cut just before ENDE", full.substr(0, full.size() - 4), {{dmf, 0, full.size() - 4, 0, "Full DMF"}}});
    // A cut in an earlier chunk hides the chunks after it: some of the rest is missing.
    test::addCut(cases, "cut in its sample headers", dmf, full, smpiAt + 40, "Full DMF", true);
    test::addCut(cases, "version 6, cut in its samples' data", dmf,
                 test::buildDmf({.title = "Six", .version = 6, .sampleBytes = {70, 0, 9}}), 560, "Six", true);
    test::addGone(cases, "cut in its patterns", full, pattAt + 200);
    test::addGone(cases, "cut in its header", full, 40);
    cases.push_back({"the signature in junk", "DDMF" + test::junk(300, 5), {}});

    const test::Spoilt spoilt[] = {
        {"version 0", 4, 0},
        {"version 11", 4, 11},
        {"an unknown first chunk", sequAt, 'X'},
        {"no PATT", pattAt, 'X'},
        {"1025 patterns", pattAt + 8, 1025, 2},
        {"no tracks", pattAt + 10, 0},
        {"33 tracks", pattAt + 10, 33},
        {"a pattern longer than PATT", pattAt + 8 + 3 + 4, 1000, 4},
        {"the last pattern longer than PATT", pattAt + 8 + 3 + 328 + 4, 89, 4},
    };
    test::addSpoilt(cases, full, spoilt);

    cases.push_back(test::besideOtherFormats(dmf, full, "Full DMF", beta, "Beta"));
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Dmf, FormatTableTest, testing::ValuesIn(dmfCases()), test::formatCaseName);

} // namespace
} // namespace zendrow

// Digitrakker's MDL through the whole-file search: exact lengths, cuts, false signatures.
#include <gtest/gtest.h>

#include "tests/support/byte_writer.h"
#include "tests/support/dsm_builder.h"
#include "tests/support/format_cases.h"
#include "tests/support/mdl_builder.h"
#include "tests/support/module_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> mdlCases() {
    std::vector<FormatCase> cases;
    const ModuleKind kind = ModuleKind::MDL;
    // This module is reused by the message and sample-data cuts, the breaks and the container
    // case.
    const Bytes full =
        test::buildMdl({.title = "Full MDL", .channels = 8, .samples = {1000, 0, 300}, .message = "For the tests."});
    test::addWhole(cases, "MDL with samples and a message", kind, full, "Full MDL");
    // Puts the sample data before the sample headers, so a cut near the end falls in headers
    // rather than in data.
    const Bytes dataFirst = test::buildMdl({.title = "Data first", .samples = {500}, .dataFirst = true});
    test::addWhole(cases, "MDL with its sample data first", kind, dataFirst, "Data first");
    test::addWhole(cases, "MDL with its song only", kind, test::buildMdl({.title = "Bare"}), "Bare");
    test::addWhole(cases, "MDL title fills its field", kind, test::buildMdl({.title = std::string(32, 'T') + "X"}),
                   std::string(32, 'T'));
    // The two bytes after the module do not start a chunk. The module must therefore end exactly
    // at full.size() and not take in the junk.
    cases.push_back({"MDL before bytes that are no chunk",
                     full + "ZZ" + test::junk(100, 3),
                     {{kind, 0, full.size(), 0, "Full MDL"}}});

    // Cuts: any chunk after IN may be cut; IN may not.
    test::addCut(cases, "MDL cut in its sample data", kind, full, full.size() - 200, "Full MDL");
    test::addCut(cases, "MDL cut in its samples' headers", kind, dataFirst, dataFirst.size() - 20, "Data first");
    // addCut expects the whole module with the rest missing. The next two lines replace that with
    // a module ending 2 bytes before the cut and no missing bytes.
    test::addCut(cases, "MDL cut in a chunk's header", kind, dataFirst, dataFirst.size() - 60 - 4, "Data first");
    cases.back().modules[0].length = dataFirst.size() - 60 - 6; // the cut header is not counted
    cases.back().modules[0].missing = 0;
    test::addGone(cases, "MDL cut in its IN chunk", full, 50);

    // False signatures.
    struct Break {
        const char* what;
        std::size_t at;
        Bytes bytes;
    };
    // 11 + 52 is offset 63, and 11 + 91 + 1 + 8 * 8 is offset 167. The four-byte values hold zero
    // bytes, hence their explicit sizes.
    const Break breaks[] = {
        {"version 0x20", 4, "\x20"},
        {"its IN chunk named ME", 5, "ME"},
        {"an IN of 90 bytes", 7, Bytes("\x5a\0\0\0", 4)},
        {"more orders than its IN holds", 11 + 52, Bytes("\x00\x01", 2)},
        {"an IN past the end", 7, Bytes("\0\0\x10\0", 4)},
        {"a second IN", 11 + 91 + 1 + 8 * 8, "IN"},
    };
    // Each broken copy follows 30 bytes of junk, and none may be found.
    for (const Break& b : breaks) {
        Bytes broken = full;
        test::writer::putRaw(broken, b.at, b.bytes);
        cases.push_back({std::string("MDL with ") + b.what, test::junk(30, 22) + broken, {}});
    }
    // The signature bytes alone must not produce a module.
    cases.push_back({"MDL signature among junk", test::junk(100, 23) + "DMDL\x11" + test::junk(300, 24), {}});

    // Several in one container beside another format.
    const Bytes dsm = test::buildDsm({.title = "DSM"});
    // The DSM starts right where the first MDL ends. Then 5 bytes come before the second MDL, and
    // 7 close the container.
    const std::size_t at2 = 10 + full.size();
    const std::size_t at3 = at2 + dsm.size() + 5;
    cases.push_back({"MDLs beside a DSM",
                     test::containerOf({{10, full}, {at2, dsm}, {at3, dataFirst}}, at3 + dataFirst.size() + 7),
                     {{kind, 10, full.size(), 0, "Full MDL"},
                      {ModuleKind::DSM, at2, dsm.size(), 0, "DSM"},
                      {kind, at3, dataFirst.size(), 0, "Data first"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Mdl, FormatTableTest, testing::ValuesIn(mdlCases()), test::formatCaseName);

} // namespace
} // namespace zendrow

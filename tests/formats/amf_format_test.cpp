// Both AMF formats (DSMI's in each version, and ASYLUM's) through the whole-file search.
#include <gtest/gtest.h>

#include "tests/support/amf_builder.h"
#include "tests/support/byte_writer.h"
#include "tests/support/format_cases.h"
#include "tests/support/imf_builder.h"
#include "tests/support/module_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

// Builds a DSMI file with three samples, one of them empty, and version 14 unless told otherwise.
// Each whole case expects the given title back.
Bytes fullAmf(const std::string& title, int version = 14) {
    return test::buildAmf({.title = title,
                           .version = version,
                           .channels = 6,
                           .orders = 2,
                           .samples = {{.length = 1000, .fill = "amf"}, {.length = 0}, {.length = 300}}});
}

std::vector<FormatCase> amfCases() {
    std::vector<FormatCase> cases;
    const ModuleKind kind = ModuleKind::AMF;
    // Each listed version gets its own file titled after it, so a failed case names the version
    // whose layout was misread.
    for (int version : {1, 8, 9, 10, 11, 12, 13, 14}) {
        const std::string title = "Version " + std::to_string(version);
        test::addWhole(cases, "DSMI AMF " + title, kind, fullAmf(title, version), title);
    }
    test::addWhole(
        cases, "DSMI AMF 10 with 59-byte sample headers", kind,
        test::buildAmf(
            {.title = "Narrow", .version = 10, .samples = {{.length = 99}, {.length = 5}}, .narrowHeaders = true}),
        "Narrow");
    test::addWhole(cases, "DSMI AMF with headers out of index order", kind,
                   test::buildAmf({.title = "Reversed",
                                   .samples = {{.length = 100}, {.length = 7}, {.length = 3000}},
                                   .headersReversed = true}),
                   "Reversed");
    test::addWhole(cases, "DSMI AMF with 32 channels", kind, test::buildAmf({.title = "Wide", .channels = 32}), "Wide");
    // The title is 33 characters, but only the first 32 are expected back, so the trailing "X"
    // must be cut off at the field's end.
    test::addWhole(cases, "DSMI AMF title fills its field", kind, test::buildAmf({.title = std::string(32, 'T') + "X"}),
                   std::string(32, 'T'));
    // Three patterns and samples of 500, 0 and 64. The expected title is empty because ASYLUM
    // files are treated as untitled.
    const Bytes asylum = test::buildAsylum({.patterns = 3, .samples = {500, 0, 64}});
    test::addWhole(cases, "ASYLUM AMF, untitled", kind, asylum, "");
    test::addWhole(cases, "ASYLUM AMF with nothing", kind, test::buildAsylum({.patterns = 0}), "");

    // Cuts: sample data, then the patterns of ASYLUM, may be missing; DSMI's tables may not.
    const Bytes full = fullAmf("Cut");
    // The cut removes the last 500 bytes and must still be found under the title "Cut". The other
    // cuts stay valid only for the parts named in the comment above.
    test::addCut(cases, "DSMI AMF cut in its sample data", kind, full, full.size() - 500, "Cut");
    const Bytes old = fullAmf("Old cut", 1);
    test::addCut(cases, "DSMI AMF 1 cut one byte short", kind, old, old.size() - 1, "Old cut");
    test::addCut(cases, "ASYLUM AMF cut in its sample data", kind, asylum, asylum.size() - 100, "");
    test::addCut(cases, "ASYLUM AMF cut in its patterns", kind, asylum, 2662 + 3000, "");
    // 41 + 32 + 2 + 2 * 14 = 103. The cuts below are measured from here: 100, 203, 103 + 195 + 5 =
    // 303, and 103 + 195 + 44 = 342.
    const std::size_t sampleHeaders = 41 + 32 + 2 + 2 * (2 + 12);
    test::addGone(cases, "DSMI AMF cut in its header", full, 30);
    test::addGone(cases, "DSMI AMF cut in its orders", full, sampleHeaders - 3);
    test::addGone(cases, "DSMI AMF cut in its sample headers", full, sampleHeaders + 100);
    test::addGone(cases, "DSMI AMF cut in its track map", full, sampleHeaders + 3 * 65 + 5);
    test::addGone(cases, "DSMI AMF cut in its tracks", full, sampleHeaders + 3 * 65 + 24 + 20);
    test::addGone(cases, "ASYLUM AMF cut in its sample headers", asylum, 2000);

    // False signatures: each breaks one rule.
    struct Break {
        const char* what;
        std::size_t at;
        Bytes bytes;
    };
    // Each entry overwrites bytes at a fixed offset in a copy of the "Cut" file. For example, "33
    // channels" writes 0x21 at offset 40.
    const Break breaks[] = {
        {"no samples", 36, Bytes(1, '\0')},
        {"no orders", 37, Bytes(1, '\0')},
        {"no tracks", 38, Bytes(2, '\0')},
        {"no channels", 40, Bytes(1, '\0')},
        {"33 channels", 40, "\x21"},
        {"a sample of type 2", sampleHeaders, "\x02"},
        {"a sample index past the count", sampleHeaders + 65 + 46, "\x04"},
    };
    for (const Break& b : breaks) {
        Bytes broken = full;
        test::writer::putRaw(broken, b.at, b.bytes);
        // Thirty bytes of junk go in front so the signature is not at offset 0. The empty
        // expectation means nothing may be reported.
        cases.push_back({std::string("DSMI AMF with ") + b.what, test::junk(30, 22) + broken, {}});
    }
    Bytes eleven = fullAmf("Eleven", 11);
    // Byte 40 set to 17 at version 11 must be refused, while other cases accept 6 channels and one
    // accepts 32.
    test::writer::put8(eleven, 40, 17);
    cases.push_back({"DSMI AMF 11 with 17 channels", eleven, {}});
    Bytes crowded = asylum;
    // Byte 34 of an ASYLUM file set to 65 must cause the whole file to be turned down.
    test::writer::put8(crowded, 34, 65);
    cases.push_back({"ASYLUM AMF with 65 samples", crowded, {}});
    // Three bare "AMF" signatures, each followed by junk, repeated bytes or nothing that forms a
    // module, must yield no match.
    cases.push_back({"AMF signatures among junk",
                     test::junk(100, 23) + "AMF\x0e" + test::junk(300, 24) + "AMF\x02" + Bytes(300, '\x01') + "AMF" +
                         test::junk(100, 25),
                     {}});

    // Several in one container beside another format.
    const Bytes imf = test::buildImf({.title = "IMF"});
    const Bytes v1 = fullAmf("First", 1);
    // The first AMF sits at 10, and the ASYLUM file starts 20 bytes after it ends. The IMF follows
    // one byte later, the last AMF comes directly after the IMF, and the container runs 3 bytes
    // past the end.
    const std::size_t at2 = 10 + v1.size() + 20;
    const std::size_t at3 = at2 + asylum.size() + 1;
    const std::size_t at4 = at3 + imf.size();
    cases.push_back({"AMFs of both kinds beside an IMF",
                     test::containerOf({{10, v1}, {at2, asylum}, {at3, imf}, {at4, full}}, at4 + full.size() + 3),
                     {{kind, 10, v1.size(), 0, "First"},
                      {kind, at2, asylum.size(), 0, ""},
                      {ModuleKind::IMF, at3, imf.size(), 0, "IMF"},
                      {kind, at4, full.size(), 0, "Cut"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Amf, FormatTableTest, testing::ValuesIn(amfCases()), test::formatCaseName);

} // namespace
} // namespace zendrow

// General DigiMusic through the whole-file search: exact lengths, cuts, false signatures.
#include <gtest/gtest.h>

#include "tests/support/byte_writer.h"
#include "tests/support/format_cases.h"
#include "tests/support/gdm_builder.h"
#include "tests/support/module_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

// Builds the GDM most cases reuse: 8 channels, 3 patterns, a message and three samples of 1000
// bytes, none and 600 16-bit bytes. dataFirst goes to the builder, and the cases that pass true
// treat the result as tables last.
Bytes fullGdm(const std::string& title, bool dataFirst = false) {
    return test::buildGdm(
        {.title = title,
         .channels = 8,
         .patterns = 3,
         .samples = {{.length = 1000, .fill = "gdm"}, {.length = 0}, {.length = 600, .sixteenBit = true}},
         .message = "Made for the tests.",
         .dataFirst = dataFirst});
}

std::vector<FormatCase> gdmCases() {
    std::vector<FormatCase> cases;
    const ModuleKind kind = ModuleKind::GDM;
    test::addWhole(cases, "GDM with samples, patterns and a message", kind, fullGdm("Full GDM"), "Full GDM");
    test::addWhole(cases, "GDM stored out of order", kind, fullGdm("Tables last", true), "Tables last");
    test::addWhole(cases, "GDM with one empty sample", kind, test::buildGdm({.title = "Bare"}), "Bare");
    test::addWhole(cases, "GDM with 256 patterns", kind,
                   test::buildGdm({.title = "Long", .channels = 32, .patterns = 256}), "Long");
    // This title is 34 bytes long. Only the first 32 are expected back, so the two bytes past the
    // field must not reach the title.
    const Bytes wide = test::buildGdm({.title = std::string(32, 'T') + "XY"});
    test::addWhole(cases, "GDM title fills its field", kind, wide, std::string(32, 'T'));

    // Cuts: sample data and the message are data; a pattern's length hides the patterns after it.
    const Bytes samplesLast = test::buildGdm({.title = "Cut", .samples = {{.length = 4000}}});
    // Keeps all but the last 3000 bytes, so the cut falls inside the single 4000-byte sample and
    // the module must still be found.
    test::addCut(cases, "GDM cut in its sample data", kind, samplesLast, samplesLast.size() - 3000, "Cut");
    const Bytes full = fullGdm("Cut message");
    test::addCut(cases, "GDM cut in its message", kind, full, full.size() - 5, "Cut message");
    const Bytes patternsLast = test::buildGdm({.title = "Rows", .patterns = 4});
    test::addCut(cases, "GDM cut in its last pattern", kind, patternsLast, patternsLast.size() - 10, "Rows");
    // This cut leaves only part of a pattern's stored length, so the patterns after it cannot be
    // measured. The trailing true marks a case whose missing count can only be bounded.
    test::addCut(cases, "GDM cut in a pattern's length", kind, patternsLast, patternsLast.size() - 2 * 69 + 1, "Rows",
                 true);
    // The out-of-order layout puts the sample headers and orders near the end, so cuts a few bytes
    // from the end hit them. Each of these cuts, like the one at 150 in the header, leaves nothing
    // to find.
    const Bytes tablesLast = fullGdm("Gone", true);
    test::addGone(cases, "GDM cut in its header", tablesLast, 150);
    test::addGone(cases, "GDM cut in its sample headers", tablesLast, tablesLast.size() - 3 - 70);
    test::addGone(cases, "GDM cut in its orders", tablesLast, tablesLast.size() - 1);

    // False signatures: each breaks one rule of the header or an offset.
    struct Break {
        const char* what;
        std::size_t at;
        Bytes bytes;
    };
    // Each entry overwrites bytes of full at a fixed offset. The entries built with an explicit
    // size keep their zero bytes, which a plain string literal would stop at.
    const Break breaks[] = {
        {"format version 2.0", 75, "\x02"},
        {"no original format", 116, Bytes(2, '\0')},
        {"an original format of 10", 116, "\x0a"},
        {"no channels", 81, "\xff"},
        {"no end-of-text mark", 70, " "},
        {"orders in the header", 118, Bytes("\x10\0\0\0", 4)},
        {"sample headers past the end", 128, Bytes("\0\0\x10\0", 4)},
        {"sample data past the end", 132, Bytes("\0\0\x10\0", 4)},
        {"patterns past the end", 123, Bytes("\0\0\x10\0", 4)},
        {"a message in the header", 137, Bytes("\x04\0\0\0", 4)},
    };
    // Each broken copy follows 30 bytes of junk, so the search must look past offset 0. No module
    // is expected, because breaking one rule must be enough to reject the whole GDM.
    for (const Break& b : breaks) {
        Bytes broken = full;
        test::writer::putRaw(broken, b.at, b.bytes);
        cases.push_back({std::string("GDM with ") + b.what, test::junk(30, 22) + broken, {}});
    }
    cases.push_back({"GDM signature among junk", test::junk(500, 23) + "GDM\xFE" + test::junk(500, 24), {}});

    // Several in one container beside other formats.
    const Bytes it = test::buildIt({.title = "IT"});
    const Bytes xm = test::buildXm({.title = "XM"});
    const Bytes other = fullGdm("Second", true);
    // Gaps of 100 bytes come before the first GDM, the IT and the second GDM, and only 1 byte
    // before the XM. The total size leaves 99 bytes after the XM.
    const Bytes file = test::containerOf({{100, full},
                                          {full.size() + 200, it},
                                          {full.size() + it.size() + 300, other},
                                          {full.size() + it.size() + other.size() + 301, xm}},
                                         full.size() + it.size() + other.size() + xm.size() + 400);
    // The first GDM's expected title is "Cut message" because full is the module built for the
    // message cut.
    cases.push_back({"GDMs beside an IT and an XM",
                     file,
                     {{kind, 100, full.size(), 0, "Cut message"},
                      {ModuleKind::IT, full.size() + 200, it.size(), 0, "IT"},
                      {kind, full.size() + it.size() + 300, other.size(), 0, "Second"},
                      {ModuleKind::XM, full.size() + it.size() + other.size() + 301, xm.size(), 0, "XM"}}});
    // With no gap, the second module starts where the first ends, so the first module's length
    // must be exact.
    cases.push_back({"GDMs back to back",
                     full + other,
                     {{kind, 0, full.size(), 0, "Cut message"}, {kind, full.size(), other.size(), 0, "Second"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Gdm, FormatTableTest, testing::ValuesIn(gdmCases()), test::formatCaseName);

} // namespace
} // namespace zendrow

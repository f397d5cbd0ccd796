// Imago Orpheus through the whole-file search: exact lengths, cuts, false signatures.
#include <gtest/gtest.h>

#include "tests/support/byte_writer.h"
#include "tests/support/format_cases.h"
#include "tests/support/gdm_builder.h"
#include "tests/support/imf_builder.h"
#include "tests/support/module_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

// Builds the IMF several cases reuse: 8 channels, 2 patterns plus an empty one, and three
// instruments. The first has a 1000-byte and a 600-byte 16-bit sample, the second has none, and
// the third has an empty and a 300-byte sample.
Bytes fullImf(const std::string& title) {
    return test::buildImf({.title = title,
                           .channels = 8,
                           .patterns = 2,
                           .emptyPatterns = 1,
                           .instruments = {{{{.length = 1000, .fill = "imf"}, {.length = 600, .sixteenBit = true}}},
                                           {},
                                           {{{.length = 0}, {.length = 300}}}}});
}

std::vector<FormatCase> imfCases() {
    std::vector<FormatCase> cases;
    const ModuleKind kind = ModuleKind::IMF;
    const Bytes full = fullImf("Full IMF");
    test::addWhole(cases, "IMF with instruments, samples and an empty pattern", kind, full, "Full IMF");
    const Bytes patternsOnly = test::buildImf({.title = "Notes", .patterns = 3});
    test::addWhole(cases, "IMF with patterns only", kind, patternsOnly, "Notes");
    test::addWhole(cases, "IMF with nothing", kind, test::buildImf({.title = "Bare", .channels = 1, .patterns = 0}),
                   "Bare");
    test::addWhole(cases, "IMF with 32 channels", kind, test::buildImf({.title = "Wide", .channels = 32}), "Wide");
    test::addWhole(cases, "IMF whose last instrument has no samples", kind,
                   test::buildImf({.title = "Empty last", .instruments = {{{{.length = 10}}}, {}}}), "Empty last");
    test::addWhole(cases, "IMF title fills its field", kind, test::buildImf({.title = std::string(32, 'T') + "XY"}),
                   std::string(32, 'T'));

    // Cuts: only the data of the last sample, or the last pattern's rows, may be missing.
    test::addCut(cases, "IMF cut in its last sample's data", kind, full, full.size() - 100, "Full IMF");
    // The third instrument's 300-byte sample ends the module, so even one missing byte is a cut of
    // its data and the module is still found.
    test::addCut(cases, "IMF cut one byte short", kind, full, full.size() - 1, "Full IMF");
    test::addCut(cases, "IMF cut in its last pattern", kind, patternsOnly, patternsOnly.size() - 20, "Notes");
    test::addGone(cases, "IMF cut in its header", full, 500);
    test::addGone(cases, "IMF cut in its orders", full, 576 + 100);
    test::addGone(cases, "IMF cut in a pattern's header", patternsOnly, 576 + 256 + 71 + 2);
    // Unlike the 20-byte cut above, this 67-byte cut must leave nothing to find.
    test::addGone(cases, "IMF cut before its last pattern's rows", patternsOnly, patternsOnly.size() - 67);
    // This works out to 576 + 256 + 213 - 67 = 978. The three cuts below are measured from there,
    // and each loses the module.
    const std::size_t firstInstrument = 576 + 256 + 3 * 71 - 67;
    test::addGone(cases, "IMF cut in an instrument", full, firstInstrument + 200);
    test::addGone(cases, "IMF cut in a sample header", full, firstInstrument + 384 + 30);
    test::addGone(cases, "IMF cut in a sample's data before the next header", full, firstInstrument + 384 + 64 + 500);

    // False signatures: each breaks one rule of the header or of a structure.
    struct Break {
        const char* what;
        std::size_t at;
        Bytes bytes;
    };
    // Counts are written as two bytes, low byte first: "\x01\x01" is 257 and "\x00\x01" is 256.
    // The second needs its explicit size because it starts with a zero byte.
    const Break breaks[] = {
        {"257 orders", 32, Bytes("\x01\x01", 2)},
        {"257 patterns", 34, Bytes("\x01\x01", 2)},
        {"256 instruments", 36, Bytes("\x00\x01", 2)},
        {"a tempo of 31", 49, "\x1f"},
        {"a master volume of 65", 50, "\x41"},
        {"an amplification of 3", 51, "\x03"},
        {"an amplification of 128", 51, "\x80"},
        {"a channel status of 3", 64 + 16 * 20 + 15, "\x03"},
        {"a pattern length of 3", 576 + 256, Bytes("\x03\x00", 2)},
        {"an instrument of 256 samples", firstInstrument + 378, Bytes("\x00\x01", 2)},
    };
    // Each broken copy sits after 30 bytes of junk, and no module may be found.
    for (const Break& b : breaks) {
        Bytes broken = full;
        test::writer::putRaw(broken, b.at, b.bytes);
        cases.push_back({std::string("IMF with ") + b.what, test::junk(30, 22) + broken, {}});
    }
    // Writes 2 into the per-channel byte that the status break also uses, at 79, 95 and so on up
    // to 575 for channel 31. A module with every channel set this way must not be found.
    Bytes silent = full;
    for (std::size_t c = 0; c < 32; ++c)
        test::writer::put8(silent, 64 + 16 * c + 15, 2);
    cases.push_back({"IMF with every channel off", silent, {}});
    cases.push_back({"IMF signature among junk", test::junk(500, 23) + "IM10" + test::junk(1000, 24), {}});

    // Several in one container beside other formats.
    const Bytes s3m = test::buildS3m({.title = "S3M"});
    const Bytes gdm = test::buildGdm({.title = "GDM"});
    // This is the offset of the second IMF. The layout puts 100 bytes before the first IMF, 50
    // before the S3M and 7 before this one; the GDM follows with no gap, and 99 bytes close the
    // container.
    const std::size_t second = 100 + full.size() + 50 + s3m.size() + 7;
    const Bytes file = test::containerOf(
        {{100, full}, {100 + full.size() + 50, s3m}, {second, patternsOnly}, {second + patternsOnly.size(), gdm}},
        second + patternsOnly.size() + gdm.size() + 99);
    cases.push_back({"IMFs beside an S3M and a GDM",
                     file,
                     {{kind, 100, full.size(), 0, "Full IMF"},
                      {ModuleKind::S3M, 100 + full.size() + 50, s3m.size(), 0, "S3M"},
                      {kind, second, patternsOnly.size(), 0, "Notes"},
                      {ModuleKind::GDM, second + patternsOnly.size(), gdm.size(), 0, "GDM"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Imf, FormatTableTest, testing::ValuesIn(imfCases()), test::formatCaseName);

} // namespace
} // namespace zendrow

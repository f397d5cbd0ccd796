// OpenMPT's MPTM modules in the whole-file search: told apart from IT by their version and trailer,
// cut in the trailer or before it, and trailers that are not OpenMPT's.
#include <gtest/gtest.h>

#include "tests/support/byte_writer.h"
#include "tests/support/format_cases.h"
#include "tests/support/it_builder.h"
#include "tests/support/module_builder.h"
#include "tests/support/mptm_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> mptmCases() {
    const ModuleKind mptm = ModuleKind::MPTM;
    const ModuleKind it = ModuleKind::IT;
    const test::MptmLayout fullLayout{.it = {.title = "Full MPTM",
                                             .patterns = 2,
                                             .instruments = 2,
                                             .samples = {{.length = 700, .fill = "228"},
                                                         {.length = 900, .encoding = test::ItSample::Encoding::Compressed}},
                                             .message = "msg"},
                                      .entries = {{"n", Bytes(6, 'd')}, {"mptSeqC", Bytes(40, 's')}}};
    const Bytes full = test::buildMptm(fullLayout);
    const std::size_t trailerAt = test::mptmTrailerAt(fullLayout);
    test::MptmLayout bareLayout = fullLayout;
    bareLayout.properties = false;
    const std::size_t layoutEnd = test::mptmTrailerAt(bareLayout); // the IT layout alone
    const test::MptmLayout wideLayout{.it = {.title = "Wide"}, .entries = {{"a", Bytes(80, 'a')}}, .wideNumbers = true};
    const Bytes wide = test::buildMptm(wideLayout);

    std::vector<FormatCase> cases;
    test::addWhole(cases, "MPTM", mptm, full, "Full MPTM");
    test::addWhole(cases, "numbers of the trailer at their widest", mptm, wide, "Wide");
    test::addWhole(cases, "no properties and an empty trailer", mptm,
                   test::buildMptm({.it = {.title = "Bare"}, .properties = false, .entries = {}}), "Bare");
    test::addWhole(cases, "the highest version OpenMPT reads as MPTM", mptm,
                   test::buildMptm({.it = {.title = "FFF"}, .version = 0x0FFF}), "FFF");

    // A cut trailer is MPTM's, with as much missing as its header tells.
    test::addCut(cases, "cut in the pointer back", mptm, full, full.size() - 2, "Full MPTM", true);
    test::addCut(cases, "cut in the map", mptm, wide, wide.size() - 9, "Wide", true);
    test::addCut(cases, "cut in the block's header", mptm, full, trailerAt + 12, "Full MPTM", true);
    // Cut before its trailer, nothing tells it from IT: the IT layout with the rest missing.
    const std::size_t inSamples = layoutEnd - 500;
    cases.push_back({"cut before its trailer: IT",
                     test::junk(21, 20) + full.substr(0, inSamples),
                     {{it, 21, inSamples, layoutEnd - inSamples, "Full MPTM"}}});

    // Not OpenMPT's trailer: the IT layout and its properties are an IT module, the rest is junk.
    const auto asIt = [&](const char* what, Bytes module) {
        cases.push_back({std::string("IT: ") + what, test::junk(9, 8) + module, {{it, 9, trailerAt, 0, "Full MPTM"}}});
    };
    Bytes pointer = full;
    test::writer::put32(pointer, full.size() - 4, static_cast<std::uint32_t>(trailerAt + 1));
    asIt("a pointer that misses the block", pointer);
    Bytes older = full;
    test::writer::put16(older, 0x28, 0x0888);
    asIt("the version before MPTM's", older);
    Bytes newer = full;
    test::writer::put16(newer, 0x28, 0x1000);
    asIt("a version past MPTM's", newer);
    Bytes noMagic = full;
    noMagic[trailerAt + 2] = '9';
    asIt("no \"228\" after the layout", noMagic);
    Bytes farMap = full;
    farMap[trailerAt + 30] = '\x01'; // the map's place (8 bytes at 23), past the file's end
    asIt("a map past the file's end", farMap);

    cases.push_back(test::besideOtherFormats(mptm, full, "Full MPTM", wide, "Wide"));
    const Bytes plainIt = test::buildIt({.title = "IT"});
    cases.push_back({"back to back with an IT",
                     full + plainIt + wide,
                     {{mptm, 0, full.size(), 0, "Full MPTM"},
                      {it, full.size(), plainIt.size(), 0, "IT"},
                      {mptm, full.size() + plainIt.size(), wide.size(), 0, "Wide"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Mptm, FormatTableTest, testing::ValuesIn(mptmCases()), test::formatCaseName);

} // namespace
} // namespace zendrow

// Both PSM formats (the chunked one and the older one) through the whole-file search.
#include <gtest/gtest.h>

#include "tests/support/amf_builder.h"
#include "tests/support/byte_writer.h"
#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"
#include "tests/support/psm_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> psmCases() {
    std::vector<FormatCase> cases;
    const ModuleKind kind = ModuleKind::PSM;
    // Sample sizes of 1000, 0 and 300 put an empty sample slot between two that hold data.
    const test::PsmLayout full{.title = "Full PSM", .channels = 8, .patterns = 3, .samples = {1000, 0, 300}};
    const Bytes chunked = test::buildPsm(full);
    test::addWhole(cases, "chunked PSM with samples and patterns", kind, chunked, "Full PSM");
    test::addWhole(cases, "chunked PSM with its title and song last", kind,
                   test::buildPsm({.title = "Song last", .samples = {10}, .tablesLast = true}), "Song last");
    test::addWhole(cases, "chunked PSM with nothing", kind, test::buildPsm({.title = "Bare", .patterns = 0}), "Bare");
    test::addWhole(cases, "chunked PSM without a title", kind, test::buildPsm({}), "");
    // A 70-character title comes back as its first 59 characters.
    test::addWhole(cases, "chunked PSM with a long title", kind, test::buildPsm({.title = std::string(70, 'T')}),
                   std::string(59, 'T'));
    const Bytes older = test::buildPsm16({.title = "Older PSM",
                                          .channels = 6,
                                          .patterns = 2,
                                          .samples = {700, 0, 64},
                                          .comment = "Made for the tests."});
    test::addWhole(cases, "older PSM with samples, patterns and a comment", kind, older, "Older PSM");
    test::addWhole(cases, "older PSM with its tables last", kind,
                   test::buildPsm16({.title = "Tables last", .samples = {99}, .tablesLast = true}), "Tables last");
    test::addWhole(cases, "older PSM with nothing", kind, test::buildPsm16({.title = "Bare", .patterns = 0}), "Bare");
    // The older format's title also comes back as 59 characters: the trailing X is dropped.
    test::addWhole(cases, "older PSM title fills its field", kind,
                   test::buildPsm16({.title = std::string(59, 'T') + "X"}), std::string(59, 'T'));

    // Cuts: a chunk, the patterns, the sample data or the comment may be missing; the tables not.
    test::addCut(cases, "chunked PSM cut in its last chunk", kind, chunked, chunked.size() - 50, "Full PSM");
    const Bytes samplesLast = test::buildPsm({.title = "Samples", .samples = {4000}, .tablesLast = true});
    test::addCut(cases, "chunked PSM cut in a sample's data", kind, samplesLast, samplesLast.size() - 3000, "Samples");
    // The last chunk's body is 138 bytes, so its 8-byte header begins 146 bytes from the end and
    // the cut keeps 4 bytes of it; the module is then expected to end where that header begins,
    // with nothing counted as missing.
    test::addCut(cases, "chunked PSM cut in a chunk's header", kind, chunked, chunked.size() - 138 - 4, "Full PSM");
    cases.back().modules[0].length = chunked.size() - 138 - 8; // the cut header is not counted
    cases.back().modules[0].missing = 0;
    test::addCut(cases, "older PSM cut in its comment", kind, older, older.size() - 5, "Older PSM");
    const Bytes olderLast = test::buildPsm16({.title = "Data last", .patterns = 1, .samples = {2000}});
    test::addCut(cases, "older PSM cut in its sample data", kind, olderLast, olderLast.size() - 1500, "Data last");
    // The three patterns come last: 20 bytes from the end lies in the last one, while 100 bytes
    // from the end hides where a later pattern's size would be, and the trailing true goes with
    // that estimated count.
    const Bytes rowsLast = test::buildPsm16({.title = "Rows last", .patterns = 3});
    test::addCut(cases, "older PSM cut in its last pattern", kind, rowsLast, rowsLast.size() - 20, "Rows last");
    // A cut pattern hides the sizes of those after it: each counts 16 bytes at least.
    test::addCut(cases, "older PSM cut before a pattern's size", kind, rowsLast, rowsLast.size() - 100, "Rows last",
                 true);
    // Chunks start at 12, and the first, SDFT, has an 8-byte header ahead of MAINSONG at 20; this
    // cut falls before the song chunk, without which nothing may be reported.
    test::addGone(cases, "chunked PSM cut before its song chunk", chunked, 12 + 16 + 16 + 8 + 5);
    // Cuts before the older format's header and sample headers are whole leave nothing to report.
    test::addGone(cases, "older PSM cut in its header", older, 140);
    test::addGone(cases, "older PSM cut in its sample headers", older, 146 + 4 + 2 + 4 + 6 + 4 + 100);

    // False signatures.
    Bytes noFile = chunked;
    // FILE is expected at offset 8; one changed letter is enough to turn the file down.
    test::writer::putRaw(noFile, 8, "FILF");
    cases.push_back({"chunked PSM without FILE", noFile, {}});
    Bytes otherSong = chunked;
    // The SDFT chunk's body at 20 must read MAINSONG.
    test::writer::putRaw(otherSong, 20, "SIDESONG");
    cases.push_back({"chunked PSM whose SDFT is not MAINSONG", otherSong, {}});
    Bytes packed = chunked;
    // The byte right after "MAINSONG " is set to 2, which the case name gives as a compressed
    // song.
    test::writer::put8(packed, packed.find("MAINSONG ") + 9, 2);
    cases.push_back({"chunked PSM whose song is compressed", packed, {}});
    Bytes unknown = chunked;
    // The first chunk's id at 12 must be SDFT.
    test::writer::putRaw(unknown, 12, "SDFU");
    cases.push_back({"chunked PSM whose first chunk is not of the format", unknown, {}});
    struct Break {
        const char* what;
        std::size_t at;
        Bytes bytes;
    };
    // Offsets into the older format's header: the 0x1A mark at 63, format and pattern versions at
    // 65 and 66, the pattern count at 74, channels at 78, the sample table pointer at 94, the
    // comment pointer at 98 and the orders' id at 146. Values are little-endian: 01 01 is 257,
    // 0x21 is 33 and 00 00 10 00 is 2^20, past this file's end.
    const Break breaks[] = {
        {"no 0x1A", 63, " "},
        {"format version 2", 65, "\x02"},
        {"pattern version 1", 66, "\x01"},
        {"33 channels", 78, "\x21"},
        {"no channels", 78, Bytes(4, '\0')},
        {"257 patterns", 74, Bytes("\x01\x01", 2)},
        {"its orders' id wrong", 146, "PORT"},
        {"its sample table in the header", 94, Bytes("\x20\0\0\0", 4)},
        {"a sample's data past the end", 146 + 4 + 2 + 4 + 6 + 4 + 37, Bytes("\0\0\x10\0", 4)},
        {"a comment past the end", 98, Bytes("\0\0\x10\0", 4)},
    };
    // Each break goes into a fresh copy of older, behind 30 bytes of junk, and no module may be
    // reported.
    for (const Break& b : breaks) {
        Bytes broken = older;
        test::writer::putRaw(broken, b.at, b.bytes);
        cases.push_back({std::string("older PSM with ") + b.what, test::junk(30, 22) + broken, {}});
    }
    // Both signatures, with nothing of a valid header after them, must not be taken for modules.
    cases.push_back({"PSM signatures among junk",
                     test::junk(100, 23) + "PSM " + test::junk(300, 24) + "PSM\xFE" + test::junk(300, 25),
                     {}});

    // Several in one container beside another format.
    const Bytes amf = test::buildAmf({.title = "AMF"});
    // The chunked module sits at 10, the older one right after it, the AMF 33 bytes later and the
    // second chunked module 1 byte after the AMF, ending the container.
    const std::size_t at2 = 10 + chunked.size();
    const std::size_t at3 = at2 + older.size() + 33;
    const std::size_t at4 = at3 + amf.size() + 1;
    cases.push_back({"PSMs of both kinds beside an AMF",
                     test::containerOf({{10, chunked}, {at2, older}, {at3, amf}, {at4, chunked}}, at4 + chunked.size()),
                     {{kind, 10, chunked.size(), 0, "Full PSM"},
                      {kind, at2, older.size(), 0, "Older PSM"},
                      {ModuleKind::AMF, at3, amf.size(), 0, "AMF"},
                      {kind, at4, chunked.size(), 0, "Full PSM"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Psm, FormatTableTest, testing::ValuesIn(psmCases()), test::formatCaseName);

} // namespace
} // namespace zendrow

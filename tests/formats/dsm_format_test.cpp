// DSIK's DSM through the whole-file search: exact lengths, cuts, false signatures.
#include <gtest/gtest.h>

#include "tests/support/byte_writer.h"
#include "tests/support/dsm_builder.h"
#include "tests/support/format_cases.h"
#include "tests/support/module_builder.h"
#include "tests/support/psm_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::FormatCase;
using test::FormatTableTest;

std::vector<FormatCase> dsmCases() {
    std::vector<FormatCase> cases;
    const ModuleKind kind = ModuleKind::DSM;
    // Eight channels, three patterns, and samples of 1000, 0 and 300 bytes. Its last chunk, a
    // pattern, takes 77 bytes, which the RIFF-size cases rely on.
    const Bytes full = test::buildDsm({.title = "Full DSM", .channels = 8, .patterns = 3, .samples = {1000, 0, 300}});
    test::addWhole(cases, "DSM with samples and patterns", kind, full, "Full DSM");
    const Bytes patternsFirst =
        test::buildDsm({.title = "Patterns first", .patterns = 2, .samples = {500}, .patternsFirst = true});
    test::addWhole(cases, "DSM with its patterns first", kind, patternsFirst, "Patterns first");
    test::addWhole(cases, "DSM with nothing", kind, test::buildDsm({.title = "Bare", .patterns = 0}), "Bare");
    test::addWhole(cases, "DSM title fills its field", kind, test::buildDsm({.title = std::string(28, 'T') + "X"}),
                   std::string(28, 'T'));
    // The RIFF's size bounds the walk, and a size that claims more ends where the chunks do.
    const Bytes claims = test::buildDsm({.title = "Claims more", .samples = {64}, .riffSizeAdded = 5000});
    // The RIFF size claims 5000 more than the chunks hold. ABCD after them is no DSM chunk, so the
    // walk stops there, short of the claimed end.
    cases.push_back({"DSM whose RIFF size claims more than its chunks",
                     claims + "ABCD" + test::junk(6000, 3),
                     {{kind, 0, claims.size(), 0, "Claims more"}}});
    Bytes shorter = full;
    // The RIFF size counts from byte 8, so full.size() - 8 - 77 ends before the 77-byte last
    // pattern chunk, and that chunk is left out of the length.
    test::writer::put32(shorter, 4, static_cast<std::uint32_t>(full.size() - 8 - 77));
    cases.push_back(
        {"DSM whose RIFF size leaves out its last pattern", shorter, {{kind, 0, full.size() - 77, 0, "Full DSM"}}});

    // Cuts: any chunk after the song may be cut; the song may not.
    test::addCut(cases, "DSM cut in its last pattern", kind, full, full.size() - 10, "Full DSM");
    // 400 bytes off the end falls inside the last sample, which is 500 bytes.
    test::addCut(cases, "DSM cut in a sample's data", kind, patternsFirst, patternsFirst.size() - 400,
                 "Patterns first");
    // The cut falls three bytes into the last pattern chunk's 8-byte header.
    test::addCut(cases, "DSM cut in a chunk's header", kind, full, full.size() - 77 + 3, "Full DSM");
    cases.back().modules[0].length = full.size() - 77; // the cut header is not counted
    cases.back().modules[0].missing = 0;
    // The song chunk spans bytes 12 to 212, so a cut at 100 leaves no module.
    test::addGone(cases, "DSM cut in its song", full, 100);

    // False signatures.
    struct Break {
        const char* what;
        std::size_t at;
        Bytes bytes;
    };
    // Song fields are offsets from its data at 20: restart at 34, orders at 36, samples at 38, the
    // 16-bit pattern count at 40 and channels at 42. Its 192 bytes end at 212, where the second
    // SONG goes. Counts of 2 fall short of the 3 patterns and 3 samples full holds.
    const Break breaks[] = {
        {"no RIFF", 0, "RIFX"},
        {"no SONG first", 12, "INST"},
        {"a song of 191 bytes", 16, Bytes("\xbf\0\0\0", 4)},
        {"129 orders", 20 + 36, "\x81"},
        {"17 channels", 20 + 42, "\x11"},
        {"257 patterns", 20 + 40, Bytes("\x01\x01", 2)},
        {"a restart position of 129", 20 + 34, "\x81"},
        {"fewer patterns than it holds", 20 + 40, "\x02"},
        {"fewer samples than it holds", 20 + 38, "\x02"},
        {"a second song", 20 + 192, "SONG"},
    };
    for (const Break& b : breaks) {
        // Each break goes over a copy of full behind 30 bytes of junk, and no module may be found.
        Bytes broken = full;
        test::writer::putRaw(broken, b.at, b.bytes);
        cases.push_back({std::string("DSM with ") + b.what, test::junk(30, 22) + broken, {}});
    }
    cases.push_back({"DSM signature among junk", test::junk(100, 23) + "RIFF1234DSMF" + test::junk(300, 24), {}});

    // Several in one container beside another format.
    const Bytes psm = test::buildPsm({.title = "PSM"});
    // The PSM starts right after the first DSM, the third module starts 5 bytes after the PSM, and
    // 7 bytes pad the container's end.
    const std::size_t at2 = 10 + full.size();
    const std::size_t at3 = at2 + psm.size() + 5;
    cases.push_back({"DSMs beside a PSM",
                     test::containerOf({{10, full}, {at2, psm}, {at3, patternsFirst}}, at3 + patternsFirst.size() + 7),
                     {{kind, 10, full.size(), 0, "Full DSM"},
                      {ModuleKind::PSM, at2, psm.size(), 0, "PSM"},
                      {kind, at3, patternsFirst.size(), 0, "Patterns first"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Dsm, FormatTableTest, testing::ValuesIn(dsmCases()), test::formatCaseName);

} // namespace
} // namespace zendrow

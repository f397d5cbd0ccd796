// Oktalyzer in the whole-file search: IFF chunks after "OKTASONG", the song's chunks once each, the
// module ending at the first chunk that is not Oktalyzer's. The format has no title.
#include "tests/support/format_cases.h"
#include "tests/support/j2b_builder.h"
#include "tests/support/module_builder.h"
#include "tests/support/mt2_builder.h"
#include "tests/support/okt_builder.h"

namespace zendrow::test {
namespace {

Bytes fullOkt(bool interleaved = false) {
    return buildOkt({.pairedTracks = 2,
                     .patterns = 3,
                     .samples = {{.length = 1000, .fill = "okt"}, {.length = 0}, {.length = 502}, {.length = 64}},
                     .dataInterleaved = interleaved});
}

/// The module with the chunk at the given place (counted from 0 after the signature) replaced.
Bytes withChunk(const Bytes& module, int index, const Bytes& chunk) {
    // The first chunk starts after the 8-byte "OKTASONG" signature. Each chunk is a 4-byte id, a
    // 4-byte big-endian body length and the body, so each step adds 8 + that length. For example,
    // a CMOD body of 8 bytes moves at forward by 16.
    std::size_t at = 8;
    for (int i = 0; i < index; ++i)
        at += 8 + (static_cast<std::size_t>(static_cast<unsigned char>(module[at + 4])) << 24 |
                   static_cast<std::size_t>(static_cast<unsigned char>(module[at + 5])) << 16 |
                   static_cast<std::size_t>(static_cast<unsigned char>(module[at + 6])) << 8 |
                   static_cast<unsigned char>(module[at + 7]));
    // Only the low two bytes of the replaced chunk's length are read, so the chunk being replaced
    // must have a body under 64 KiB.
    const std::size_t size = 8 + (static_cast<std::size_t>(static_cast<unsigned char>(module[at + 6])) << 8 |
                                  static_cast<unsigned char>(module[at + 7]));
    // The new chunk may differ in length from the old one, so everything after it shifts. A
    // spoiled chunk can therefore also move the chunks that follow.
    return module.substr(0, at) + chunk + module.substr(at + size);
}

std::vector<FormatCase> oktCases() {
    std::vector<FormatCase> cases;
    // Each module is checked alone at offset 0 and again at offset 1001 between junk. Its expected
    // row gives no title or missing bytes.
    auto alone = [&](const std::string& what, const Bytes& module) {
        cases.push_back({what + ", alone", module, {{ModuleKind::OKT, 0, module.size()}}});
        cases.push_back(
            {what + ", in junk", junk(1001, 7) + module + junk(333, 8), {{ModuleKind::OKT, 1001, module.size()}}});
    };
    alone("paired tracks, samples with and without data", fullOkt());
    alone("sample data between the patterns", fullOkt(true));
    alone("no samples", buildOkt({.patterns = 2}));
    alone("four sample headers", buildOkt({.samples = {{.length = 10}}, .sampleSlots = 4}));
    alone("all tracks paired", buildOkt({.pairedTracks = 4, .samples = {{.length = 100}}}));

    // Cuts: a chunk cut, and the sample data after it, count as missing; the song's chunks must be whole.
    const Bytes full = fullOkt();
    // Each of the 3 pattern chunks is 8 + 2 + 64 * 6 * 4 = 1546 bytes, so data is 4638.
    const std::size_t data = 3 * (8 + 2 + 64 * 6 * 4); // the patterns' chunks
    // There is one chunk for each sample with data. The length-0 sample adds none: 1008 + 510 + 72
    // = 1590.
    const std::size_t samples = 8 + 1000 + 8 + 502 + 8 + 64;
    // Everything before the first pattern chunk, which the test treats as the song's chunks.
    const std::size_t song = full.size() - data - samples;
    // "between two samples' chunks" keeps all but the last 8 + 64-byte chunk. "before the first
    // sample's chunk" keeps song and patterns whole.
    const std::vector<std::pair<std::string, std::size_t>> cuts = {
        {"in the last sample's data", full.size() - 10},
        {"between two samples' chunks", full.size() - 8 - 64},
        {"before the first sample's chunk", song + data},
        {"in the last pattern", song + data - 100},
    };
    // Each cut is expected at offset 21 with exactly full.size() - keep bytes missing, and no
    // flag.
    for (const auto& [where, keep] : cuts)
        cases.push_back(
            {"cut " + where, junk(21, 9) + full.substr(0, keep), {{ModuleKind::OKT, 21, keep, full.size() - keep}}});
    // Patterns the file no longer holds are not known: the missing bytes are at least the samples'.
    for (std::size_t keep : {song, song + 100})
        cases.push_back({"cut before the last pattern at " + std::to_string(keep),
                         full.substr(0, keep),
                         {{ModuleKind::OKT, 0, keep, full.size() - keep, "", true}}});
    // 12 ends inside the first chunk's header, and song - 20 ends inside the song's chunks, so
    // neither leaves a module to find.
    for (std::size_t keep : {std::size_t{12}, std::size_t{8 + 16 + 8 + 100}, song - 20})
        cases.push_back({"cut at " + std::to_string(keep), junk(5, 10) + full.substr(0, keep), {}});

    // Each one chunk away from a module.
    const Bytes okt = buildOkt({.patterns = 2, .samples = {{.length = 100}}});
    // The label, the index of the chunk to replace in okt, and the chunk put in its place.
    const struct {
        const char* what;
        int index;
        Bytes chunk;
    } spoiled[] = {
        {"CMOD of 10 bytes", 0, oktChunk("CMOD", Bytes(10, '\0'))},
        {"a track neither single nor paired", 0, oktChunk("CMOD", Bytes("\0\0\0\2\0\0\0\0", 8))},
        {"SAMP that is not whole headers", 1, oktChunk("SAMP", Bytes(33, '\0'))},
        {"SAMP of 37 headers", 1, oktChunk("SAMP", Bytes(37 * 32, '\0'))},
        {"SPEE of 4 bytes", 2, oktChunk("SPEE", Bytes(4, '\6'))},
        {"PATT of 257 orders", 5, oktChunk("PATT", Bytes(257, '\0'))},
        {"PLEN twice", 5, oktChunk("PLEN", Bytes("\0\2", 2))},
        {"a pattern before the order list", 5, oktChunk("PBOD", Bytes(2, '\0'))},
        {"SLEN missing, another id there", 3, oktChunk("SLEM", Bytes(2, '\0'))},
    };
    // The 3 and 300 bytes of junk around each spoiled module must not be taken up into a module
    // either: the expected list is empty.
    for (const auto& s : spoiled)
        cases.push_back({std::string("not a module: ") + s.what,
                         junk(3, 11) + withChunk(okt, s.index, s.chunk) + junk(300, 12),
                         {}});
    // The extra SPEE sits before CMOD, so okt.substr(8) keeps its own SPEE and the song then holds
    // two.
    cases.push_back({"not a module: SPEE twice, once before CMOD",
                     junk(3, 11) + "OKTASONG" + oktChunk("SPEE", Bytes("\0\6", 2)) + okt.substr(8) + junk(30, 12),
                     {}});
    cases.push_back({"the signature alone", junk(40, 13) + "OKTASONG" + junk(500, 14), {}});

    // Beside modules of other kinds, and two back to back: the second's signature ends the first.
    const Bytes it = buildIt({.title = "IT", .samples = {{.length = 100}}});
    const Bytes mt2 = buildMt2({.title = "MT2"});
    const Bytes j2b = buildJ2b({.title = "J2B"});
    // A container holding the IT and a full OKT comes first. It is followed by two OKTs back to
    // back, then an MT2, a J2B and another full OKT.
    const Bytes file =
        containerOf({{10, it}, {20 + it.size(), full}}, 30 + it.size() + full.size()) + okt + okt + mt2 + j2b + full;
    // at is where the container ends and the modules laid back to back begin.
    std::uint64_t at = 30 + it.size() + full.size();
    cases.push_back({"beside other kinds",
                     file,
                     {{ModuleKind::IT, 10, it.size(), 0, "IT"},
                      {ModuleKind::OKT, 20 + it.size(), full.size()},
                      {ModuleKind::OKT, at, okt.size()},
                      {ModuleKind::OKT, at + okt.size(), okt.size()},
                      {ModuleKind::MT2, at + 2 * okt.size(), mt2.size(), 0, "MT2"},
                      {ModuleKind::J2B, at + 2 * okt.size() + mt2.size(), j2b.size()},
                      {ModuleKind::OKT, at + 2 * okt.size() + mt2.size() + j2b.size(), full.size()}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Okt, FormatTableTest, testing::ValuesIn(oktCases()), formatCaseName);

} // namespace
} // namespace zendrow::test

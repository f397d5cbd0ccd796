// DigiBooster Pro in the whole-file search: IFF chunks after "DBM0", each once, the module ending
// at the first chunk that is not DigiBooster's.
#include "tests/support/dbm_builder.h"
#include "tests/support/format_cases.h"
#include "tests/support/med_builder.h"
#include "tests/support/module_builder.h"
#include "tests/support/okt_builder.h"

namespace zendrow::test {
namespace {

// Eight channels, three patterns and four samples at 1, 1, 2 and 4 bytes per frame, so the sample
// data comes to 1000 + 0 + 600 + 400 = 2000 bytes.
Bytes fullDbm(const std::string& title, bool samplesFirst = false) {
    return buildDbm({.title = title,
                     .channels = 8,
                     .patterns = 3,
                     .samples = {{.length = 1000, .fill = "dbm"},
                                 {.length = 0},
                                 {.length = 300, .bytesPerFrame = 2},
                                 {.length = 100, .bytesPerFrame = 4}},
                     .samplesFirst = samplesFirst});
}

/// The module with one chunk (counted from 0 after the 8-byte header) replaced.
Bytes withChunk(const Bytes& module, int index, const Bytes& chunk) {
    // Each chunk is a 4-byte id, a 32-bit big-endian size read by sizeAt, then that many bytes, so
    // the walk steps 8 + size per chunk. The index must name a chunk the module holds.
    std::size_t at = 8;
    auto sizeAt = [&](std::size_t p) {
        std::size_t size = 0;
        for (std::size_t i = 0; i < 4; ++i)
            size = size << 8 | static_cast<unsigned char>(module[p + 4 + i]);
        return size;
    };
    for (int i = 0; i < index; ++i)
        at += 8 + sizeAt(at);
    // An empty chunk drops the old one outright, which the no-NAME and no-INFO cases use.
    return module.substr(0, at) + chunk + module.substr(at + 8 + sizeAt(at));
}

std::vector<FormatCase> dbmCases() {
    std::vector<FormatCase> cases;
    // Adds each module twice: at offset 0, and after 1001 bytes of junk with 333 more after it.
    auto alone = [&](const std::string& what, const Bytes& module, const std::string& title) {
        cases.push_back({what + ", alone", module, {{ModuleKind::DBM, 0, module.size(), 0, title}}});
        cases.push_back({what + ", in junk",
                         junk(1001, 7) + module + junk(333, 8),
                         {{ModuleKind::DBM, 1001, module.size(), 0, title}}});
    };
    alone("8, 16 and 32-bit samples", fullDbm("Full DBM"), "Full DBM");
    alone("samples before the patterns", fullDbm("Samples first", true), "Samples first");
    alone("no samples", buildDbm({.title = "Bare", .channels = 1, .patterns = 0}), "Bare");
    // A title longer than 44 bytes is expected cut to 44.
    const Bytes wide = buildDbm({.title = std::string(44, 'D') + "XY"});
    cases.push_back({"title fills its chunk", wide, {{ModuleKind::DBM, 0, wide.size(), 0, std::string(44, 'D')}}});
    const Bytes latin = buildDbm({.title = "Caf\xe9"});
    cases.push_back({"title keeps its high bytes", latin, {{ModuleKind::DBM, 0, latin.size(), 0, "Caf\xe9"}}});
    // Chunk 0 is NAME. Without it the module is still found, with an empty title.
    const Bytes unnamed = withChunk(buildDbm({.title = "Gone"}), 0, "");
    cases.push_back({"no NAME chunk", unnamed, {{ModuleKind::DBM, 0, unnamed.size(), 0, ""}}});

    // Cuts: a chunk cut counts as missing to its stated end; INFO must be whole.
    const Bytes full = fullDbm("Cut");
    const Bytes first = fullDbm("Cut", true);
    // Both cuts land in the last chunk, the samples' data, so the missing count is just the bytes
    // cut off: 1 and 1000.
    for (std::size_t keep : {full.size() - 1, full.size() - 1000})
        cases.push_back({"cut " + std::to_string(full.size() - keep) + " bytes short",
                         junk(21, 9) + full.substr(0, keep),
                         {{ModuleKind::DBM, 21, keep, full.size() - keep, "Cut"}}});
    // With the samples first, the last 100 bytes are pattern data and count as exactly missing. In
    // full, cutting 2230 bytes goes past the 2040-byte samples' chunk and 190 bytes into the
    // patterns, so that case is flagged.
    cases.push_back({"cut in a pattern, the samples after it",
                     first.substr(0, first.size() - 100),
                     {{ModuleKind::DBM, 0, first.size() - 100, 100, "Cut"}}});
    // Cut in the patterns or between chunks: the chunks after the cut are not known.
    cases.push_back({"cut in the patterns, the samples' chunk unseen",
                     full.substr(0, full.size() - 2230),
                     {{ModuleKind::DBM, 0, full.size() - 2230, 2230, "Cut", true}}});
    // The samples' chunk is last: an 8-byte chunk header, 8 bytes for each of the four samples,
    // and 1000 + 600 + 400 data bytes, 2040 in all. Cutting exactly that leaves a module that
    // looks whole, with nothing missing.
    const std::size_t beforeSamples = full.size() - (8 + 4 * 8 + 1000 + 600 + 400);
    cases.push_back({"cut before the samples' chunk",
                     full.substr(0, beforeSamples),
                     {{ModuleKind::DBM, 0, beforeSamples, 0, "Cut"}}});
    // 12 stops inside the first chunk's header. Reading NAME as 52 bytes, 72 stops 4 bytes into
    // INFO's data, and a partial INFO is no module.
    for (std::size_t keep : {std::size_t{12}, std::size_t{8 + 52 + 12}})
        cases.push_back({"cut at " + std::to_string(keep), junk(5, 10) + full.substr(0, keep), {}});

    // Each one field or chunk away from a module.
    const Bytes dbm = buildDbm({.title = "Spoiled", .patterns = 2, .samples = {{.length = 100}}});
    // INFO's data is five big-endian 16-bit values with the third always 1. A proper INFO holds 10
    // bytes, against the 12 of the spoilt one.
    auto info = [](unsigned instruments, unsigned samples, unsigned patterns, unsigned channels) {
        Bytes out;
        for (unsigned value : {instruments, samples, 1u, patterns, channels})
            out += {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
        return dbmChunk("INFO", out);
    };
    const struct {
        const char* what;
        Bytes module;
    } spoiled[] = {
        {"version 4",
         [&] {
             Bytes m = dbm;
             // Byte 4 holds the version, and 4 is turned down.
             m[4] = 4;
             return m;
         }()},
        {"no channels", withChunk(dbm, 1, info(1, 1, 2, 0))},
        {"255 channels", withChunk(dbm, 1, info(1, 1, 2, 255))},
        {"256 samples", withChunk(dbm, 1, info(1, 256, 2, 4))},
        {"INFO of 12 bytes", withChunk(dbm, 1, dbmChunk("INFO", Bytes(12, '\1')))},
        {"no INFO", withChunk(dbm, 1, "")},
        {"INFO twice", withChunk(dbm, 2, info(1, 1, 2, 4))},
        {"more patterns than PATT holds", withChunk(dbm, 1, info(1, 1, 3, 4))},
        {"more instruments than INST holds", withChunk(dbm, 1, info(2, 1, 2, 4))},
        {"sample data past SMPL", withChunk(dbm, 5, dbmChunk("SMPL", Bytes("\0\0\0\1\0\0\1\0", 8) + Bytes(100, 's')))},
        {"SONG twice, once first", withChunk(dbm, 0, dbmChunk("SONG", Bytes(46, '\0')))},
    };
    // Each spoilt module sits between junk, and no module at all may be found.
    for (const auto& s : spoiled)
        cases.push_back({std::string("not a module: ") + s.what, junk(3, 11) + s.module + junk(300, 12), {}});
    cases.push_back({"the signature alone", junk(40, 13) + "DBM0" + junk(500, 14), {}});

    // Beside modules of other kinds, and back to back: the next signature ends the module.
    const Bytes it = buildIt({.title = "IT", .samples = {{.length = 100}}});
    const Bytes okt = buildOkt({});
    const Bytes med = buildMed({.title = "MED"});
    // The container holds the IT at 10 and full at 20 + its size, and ends at 30 + both sizes. The
    // bare modules follow it back to back from there.
    const Bytes file =
        containerOf({{10, it}, {20 + it.size(), full}}, 30 + it.size() + full.size()) + dbm + dbm + okt + med + full;
    const std::uint64_t at = 30 + it.size() + full.size();
    // Each later offset is at plus the sizes before it. The OKT is expected with no title.
    cases.push_back({"beside other kinds",
                     file,
                     {{ModuleKind::IT, 10, it.size(), 0, "IT"},
                      {ModuleKind::DBM, 20 + it.size(), full.size(), 0, "Cut"},
                      {ModuleKind::DBM, at, dbm.size(), 0, "Spoiled"},
                      {ModuleKind::DBM, at + dbm.size(), dbm.size(), 0, "Spoiled"},
                      {ModuleKind::OKT, at + 2 * dbm.size(), okt.size()},
                      {ModuleKind::MED, at + 2 * dbm.size() + okt.size(), med.size(), 0, "MED"},
                      {ModuleKind::DBM, at + 2 * dbm.size() + okt.size() + med.size(), full.size(), 0, "Cut"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Dbm, FormatTableTest, testing::ValuesIn(dbmCases()), formatCaseName);

} // namespace
} // namespace zendrow::test

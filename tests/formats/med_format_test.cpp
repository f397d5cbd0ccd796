// OctaMED in the whole-file search: offsets from the module's start to its song, blocks and
// instruments, every one within the length the header stores, which is the module's length.
#include "tests/support/format_cases.h"
#include "tests/support/med_builder.h"
#include "tests/support/module_builder.h"
#include "tests/support/okt_builder.h"

namespace zendrow::test {
namespace {

// Builds a MED module of the given version with 6 tracks, 3 blocks and samples of 1000, 0 and 501
// 16-bit bytes. samplesFirst is passed to the builder and gives the instruments-before-song
// layout.
Bytes fullMed(const std::string& title, int version, bool samplesFirst = false) {
    return buildMed({.title = title,
                     .version = version,
                     .tracks = 6,
                     .blocks = 3,
                     .samples = {{.length = 1000, .fill = "med"}, {.length = 0}, {.length = 501, .sixteenBit = true}},
                     .samplesFirst = samplesFirst});
}

// Reads four bytes at at as a big-endian number; for example, 00 00 03 E8 gives 1000. The cases
// use it to follow offsets stored in a built module.
std::uint32_t be32At(const Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Writes value big-endian over four bytes of a copy, so 1000 becomes 00 00 03 E8. The caller's
// module is left unchanged.
Bytes withBe32(Bytes module, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        module[at + i] = static_cast<char>(value >> (24 - 8 * i));
    return module;
}

std::vector<FormatCase> medCases() {
    std::vector<FormatCase> cases;
    // Adds each module twice: alone at 0, and at 1001 after junk with 333 more bytes after it.
    // Both cases expect the same length and title.
    auto alone = [&](const std::string& what, const Bytes& module, const std::string& title) {
        cases.push_back({what + ", alone", module, {{ModuleKind::MED, 0, module.size(), 0, title}}});
        cases.push_back({what + ", in junk",
                         junk(1001, 7) + module + junk(333, 8),
                         {{ModuleKind::MED, 1001, module.size(), 0, title}}});
    };
    // MMD0 to MMD3, each in both layouts, give sixteen cases through alone.
    for (int version = 0; version <= 3; ++version) {
        const std::string name = "MMD" + std::to_string(version);
        alone(name, fullMed(name + " song", version), name + " song");
        alone(name + ", instruments before the song", fullMed(name + " first", version, true), name + " first");
    }
    alone("no expansion data, no title", buildMed({.samples = {{.length = 64}}}), "");
    // A 70-byte name is expected back as its first 64 bytes.
    const Bytes longName = buildMed({.title = std::string(64, 'N') + "beyond", .version = 1});
    cases.push_back({"a song name longer than 64 bytes",
                     longName,
                     {{ModuleKind::MED, 0, longName.size(), 0, std::string(64, 'N')}}});
    // The byte 0xE9 must come back unchanged in the title.
    const Bytes latin = buildMed({.title = "Caf\xe9", .version = 2});
    cases.push_back({"a song name with high bytes", latin, {{ModuleKind::MED, 0, latin.size(), 0, "Caf\xe9"}}});
    // The stored length may reach past the structures the check sees: it is the module's length.
    const Bytes roomy = withBe32(buildMed({.title = "Roomy", .version = 1}), 4,
                                 static_cast<std::uint32_t>(buildMed({.title = "Roomy", .version = 1}).size() + 100));
    // The field at 4 is set 100 bytes past the built size, and the expected length follows it into
    // the junk after the module.
    cases.push_back({"a stored length past the last structure",
                     roomy + junk(300, 9),
                     {{ModuleKind::MED, 0, roomy.size() + 100, 0, "Roomy"}}});

    // Cuts: the stored length says what is missing; the song and the tables must be whole.
    const Bytes full = fullMed("Cut", 1);
    const std::size_t instruments = 1006 + 508;
    // Each keep is written into the case name. For example, keeping full.size() - 600 gives "cut
    // 600 bytes short", found at 21 with 600 bytes missing; the third cut is 1614 bytes short.
    for (std::size_t keep : {full.size() - 2, full.size() - 600, full.size() - instruments - 100})
        cases.push_back({"cut " + std::to_string(full.size() - keep) + " bytes short",
                         junk(21, 9) + full.substr(0, keep),
                         {{ModuleKind::MED, 21, keep, full.size() - keep, "Cut"}}});
    const Bytes first = fullMed("Cut", 1, true);
    // Follows the offset stored at 32, then the one 44 bytes past that point, to where the song
    // name starts. The cut leaves 2 bytes of the name, so the title is expected empty.
    const std::size_t nameAt = be32At(first, be32At(first, 32) + 44);
    cases.push_back({"cut in the song name",
                     first.substr(0, nameAt + 2),
                     {{ModuleKind::MED, 0, nameAt + 2, first.size() - nameAt - 2, ""}}});
    // Keeping 51 or 252 bytes, or 2 bytes past the offsets stored at 16 and 24, cuts before a
    // table, so nothing is found.
    for (std::size_t keep :
         {std::size_t{51}, std::size_t{52 + 200}, std::size_t{be32At(full, 16) + 2}, std::size_t{be32At(full, 24) + 2}})
        cases.push_back({"cut before a table at " + std::to_string(keep), junk(5, 10) + full.substr(0, keep), {}});
    cases.push_back({"cut before the song", first.substr(0, 700), {}});

    // Each one field away from a module.
    const Bytes med = fullMed("Spoiled", 1);
    // These offsets, read from the module, aim the spoils below at the song, the block array and
    // the sample array.
    const std::uint32_t song = be32At(med, 8);
    const std::uint32_t blockArray = be32At(med, 16);
    const std::uint32_t sampleArray = be32At(med, 24);
    const struct {
        const char* what;
        Bytes module;
    } spoiled[] = {
        {"a stored length short of the last sample's data",
         withBe32(med, 4, static_cast<std::uint32_t>(med.size() - 2))},
        {"a song inside the header", withBe32(med, 8, 40)},
        {"a block past the stored length", withBe32(med, blockArray + 4, static_cast<std::uint32_t>(med.size()))},
        {"a block at 0", withBe32(med, blockArray, 0)},
        {"a block of no tracks", withBe32(med, be32At(med, blockArray), 63)},
        {"an instrument past the stored length",
         withBe32(med, sampleArray, static_cast<std::uint32_t>(med.size() - 3))},
        {"sample data past the stored length", withBe32(med, be32At(med, sampleArray), 0x10000)},
        {"64 samples",
         [&] {
             Bytes m = med;
             m[song + 787] = 64;
             return m;
         }()},
        {"an MMD2 song of no tracks",
         [&] {
             Bytes m = fullMed("No tracks", 2);
             m[be32At(m, 8) + 508 + 13] = 0;
             return m;
         }()},
    };
    // Each spoiled module sits between 3 and 300 junk bytes and must yield nothing.
    for (const auto& s : spoiled)
        cases.push_back({std::string("not a module: ") + s.what, junk(3, 11) + s.module + junk(300, 12), {}});
    cases.push_back({"the signature alone", junk(40, 13) + "MMD1" + junk(500, 14), {}});

    // Beside modules of other kinds.
    const Bytes it = buildIt({.title = "IT", .samples = {{.length = 100}}});
    const Bytes okt = buildOkt({});
    const Bytes mmd0 = fullMed("Zero", 0);
    const Bytes mmd3 = fullMed("Three", 3);
    // The container holds the IT at 10 and the MMD0 10 bytes after it. The OKT, the MMD3 and
    // another MMD0 then follow the container with no gaps.
    const Bytes file =
        containerOf({{10, it}, {20 + it.size(), mmd0}}, 30 + it.size() + mmd0.size()) + okt + mmd3 + mmd0;
    const std::uint64_t at = 30 + it.size() + mmd0.size();
    // The OKT is expected without a title.
    cases.push_back({"beside other kinds",
                     file,
                     {{ModuleKind::IT, 10, it.size(), 0, "IT"},
                      {ModuleKind::MED, 20 + it.size(), mmd0.size(), 0, "Zero"},
                      {ModuleKind::OKT, at, okt.size()},
                      {ModuleKind::MED, at + okt.size(), mmd3.size(), 0, "Three"},
                      {ModuleKind::MED, at + okt.size() + mmd3.size(), mmd0.size(), 0, "Zero"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Med, FormatTableTest, testing::ValuesIn(medCases()), formatCaseName);

} // namespace
} // namespace zendrow::test

// Writes the seeds of the fuzz targets:
//   fuzz_make_seeds FOLDER              the seeds of every format, from the tests' table of formats
//                                       (tests/support/format_samples.h), and FOLDER/modules.dict,
//                                       the module tokens of the fuzz dictionary; scripts/fuzz.sh
//                                       writes them into build-fuzz/ before each run
//   fuzz_make_seeds --fixtures FOLDER   the other seeds, from the test fixtures: those committed in
//                                       fuzz/corpus/ (write them again after changing the fixtures)
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/formats/module_formats.h"
#include "tests/support/allegro_builder.h"
#include "tests/support/fixtures.h"
#include "tests/support/format_lists.h"
#include "tests/support/format_samples.h"
#include "tests/support/module_builder.h"
#include "tests/support/zip_builder.h"

using namespace zendrow;
using namespace zendrow::test;
namespace fs = std::filesystem;

namespace {

struct Seed {
    const char* name;
    Bytes bytes;
};

Bytes headWindow(const Bytes& bytes) {
    return bytes.substr(0, 255);
}

// A body longer than the head window, so that copies go past the bytes that were searched.
Bytes longBody() {
    Bytes body;
    for (int i = 0; i < 1500; ++i)
        body += static_cast<char>(i * 7 % 251);
    return body;
}

/// Writes a seed of a target into the folder, counting them.
class SeedWriter {
public:
    explicit SeedWriter(fs::path folder) : m_folder(std::move(folder)) {}

    void operator()(const char* target, const std::string& name, const Bytes& bytes) {
        fs::create_directories(m_folder / target);
        writeFile((m_folder / target / name).string(), bytes);
        ++m_written;
    }
    int written() const { return m_written; }

private:
    fs::path m_folder;
    int m_written = 0;
};

// The whole extraction in the whole-file search (bit 3 of the options byte): once plain, once as
// a listing (bit 4) by container names into a destination that already holds some of them (bit 5).
void writeScanExtractions(SeedWriter& write, const std::string& name, const Bytes& bytes) {
    write("fuzz_extract", "scan_" + name, '\x08' + bytes);
    write("fuzz_extract", "scan_list_" + name, '\x3f' + bytes);
}

/// The seeds of every format of the tests' table: its plain module, its seed modules, and the
/// files of candidates that work its check hard, small enough for the fuzzers.
void writeFormatSeeds(SeedWriter& write) {
    for (std::size_t i = 0; i < kModuleFormats.size(); ++i) {
        const ModuleFormat& format = kModuleFormats[i];
        const FormatSamples& samples = samplesOf(moduleKindAt(i));
        std::vector<FuzzSeed> seeds = samples.fuzzSeeds();
        seeds.push_back({std::string(format.kindName) + "_plain", samples.plain("Seed " + std::string(format.name))});
        for (const FuzzSeed& seed : seeds) {
            write("fuzz_scan", seed.name, seed.bytes);
            writeScanExtractions(write, seed.name, seed.bytes);
        }
        for (const CraftedInput& input : samples.crafted)
            write("fuzz_scan", std::string("crafted_") + input.name, input.make(std::size_t{48} << 10));
    }
}

/// The first seed module of kind's row: the one the fixtures' containers and archives hold.
Bytes seedModule(ModuleKind kind) {
    return samplesOf(kind).fuzzSeeds().front().bytes;
}

/// The seeds made of the test fixtures rather than of one format, committed in fuzz/corpus/.
void writeFixtureSeeds(SeedWriter& write) {
    const Bytes scrmTooEarly = container(20, "SCRM" + Bytes(30, 'x'), "") + s3mModule("Late"); // SCRM at 20
    const Bytes containers[][2] = {
        // name, container
        {"plain_it", itModule("Song")},
        {"plain_s3m", s3mModule("Theme")},
        {"s3m_at_60", container(60, s3mModule("Level 2"), "trailer")},
        {"scrm_below_44", scrmTooEarly},
        {"impm_at_251", container(251, itModule("Cut off"))},
        {"s3m_last_start", container(207, s3mModule("Last"))},
        {"no_module", container(300, "")},
        {"cp437_title", itModule("\x9a"
                                 "ber \xe1\xff\xb0")},
        {"reserved_con", itModule("CON")},
        {"reserved_com1_ext", s3mModule("com1.song")},
        {"slash_title", itModule("../../etc/passwd")},
        {"backslash_title", s3mModule("Act 1\\Boss")},
        {"dots_title", itModule(" . ..")},
        {"long_cp437_title", container(0, "IMPM" + Bytes(251, '\xdb'))},
        {"long_body", container(33, itModule("Big", longBody()), "end")},
    };

    const Seed titles[] = {
        {"plain", "Song"},
        {"cp437", "\x9a"
                  "ber \xe1\xff\xb0"},
        {"reserved_con", "CON"},
        {"reserved_nul_ext", "nul.x"},
        {"reserved_lpt9", "LPT9.song"},
        {"not_reserved", "CONSOLE"},
        {"com0", "COM0"},
        {"slash", "../../etc/passwd"},
        {"backslash", "Act 1\\Boss"},
        {"colon", "C:x"},
        {"dots_spaces", " . .."},
        {"control", "tab\there\x7f"},
        {"long_cp437", Bytes(251, '\xdb')},
    };

    for (const auto& [name, bytes] : containers) {
        write("fuzz_locate", name, headWindow(bytes));
        // The first byte of an extraction input picks the options: bit 0 the naming rule,
        // bit 1 an existing destination, bit 2 a trailing separator on it (fuzz/README.md).
        write("fuzz_extract", name + "_original", '\x00' + bytes);
        write("fuzz_extract", name + "_source", '\x07' + bytes);
    }
    for (const Seed& seed : titles)
        write("fuzz_title_name", seed.name, seed.bytes);

    // Scan mode: the first modules of IT, S3M, XM and MOD together in junk, with OpenMPT's blocks,
    // twice under one title, and false signatures.
    const Bytes it = seedModule(ModuleKind::IT);
    const Bytes s3m = seedModule(ModuleKind::S3M);
    const Bytes xm = seedModule(ModuleKind::XM);
    const Bytes mod = seedModule(ModuleKind::MOD);
    const Bytes properties = openMptProperties({{"VE..", "ab"}}, 1, {{"DT..", "xy"}});
    const Seed scans[] = {
        {"it_properties", it + properties + "IMPM"},
        {"xm_chunks", xm + xmChunk("text", "hi") + xmChunk("PNAM", "p") + properties},
        {"several", containerOf({{3, it},
                                 {it.size() + 10, s3m},
                                 {it.size() + s3m.size() + 17, xm},
                                 {it.size() + s3m.size() + xm.size() + 30, mod}},
                                it.size() + s3m.size() + xm.size() + mod.size() + 41)},
    };
    for (const Seed& seed : scans) {
        write("fuzz_scan", seed.name, seed.bytes);
        writeScanExtractions(write, seed.name, seed.bytes);
    }
    write("fuzz_extract", "scan_same_title_twice",
          '\x2a' + containerOf({{5, it}, {it.size() + 9, it}}, 2 * it.size() + 20));
    int fake = 0;
    for (const Bytes& bytes : falseSignatures())
        write("fuzz_scan", "false_" + std::to_string(++fake), bytes);

    // Archives: each kind the archive layer opens, holding the modules above, nested, encrypted
    // with one of the fuzzer's passwords, damaged, and small bombs.
    ZipBuilder zip;
    zip.members = {{.name = "music/seed.it", .data = it},
                   {.name = "stored.xm", .data = xm, .method = 0},
                   {.name = "secret.mod", .data = mod, .password = "secret"},
                   {.name = "late.s3m", .data = s3m, .descriptor = true}};
    ZipBuilder zip64;
    zip64.members = {{.name = "big.it", .data = it, .zip64 = true}};
    zip64.zip64End = true;
    ZipBuilder bomb;
    bomb.members = {{.name = "zeros", .data = Bytes(std::size_t{1} << 20, '\0')}};
    const Bytes packfile =
        allegroPackfile({{.name = "SONG1", .data = it, .packed = true},
                         {.type = "FILE", .name = "LEVELS", .children = {{.name = "L1", .data = xm}}}},
                        false);
    ZipBuilder nested;
    nested.members = {
        {.name = "level.dat", .data = allegroPackfile({{.name = "ZIP", .data = zip.build().bytes}}, true)}};
    const Seed archives[] = {
        {"zip", zip.build().bytes},
        {"zip64", zip64.build().bytes},
        {"zip_glued", junk(33) + zip.build().bytes + junk(5)},
        {"zip_zero_bomb", bomb.build().bytes},
        {"gzip_named", buildGzip({.data = junk(9) + mod, .name = "song.mod"})},
        {"allegro_plain", packfile},
        {"allegro_packed", junk(3) + allegroPackfile({{.name = "SONG", .data = s3m}}, true)},
        {"allegro_encrypted", allegroEncrypted(packfile, "secret")},
        {"nested", nested.build().bytes},
    };
    for (const Seed& seed : archives)
        write("fuzz_archive", seed.name, seed.bytes);
}

} // namespace

int main(int argc, char** argv) {
    const bool fixtures = argc == 3 && std::string(argv[1]) == "--fixtures";
    if (argc != 2 && !fixtures) {
        std::fprintf(stderr, "usage: %s [--fixtures] FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path folder = argv[argc - 1];
    SeedWriter write(folder);
    if (fixtures)
        writeFixtureSeeds(write);
    else
        writeFormatSeeds(write);
    if (!fixtures)
        writeFile((folder / "modules.dict").string(),
                  "# The tokens of the modules, written from the table of formats by fuzz_make_seeds.\n" +
                      dictionaryTokens());
    std::printf("%d seeds written to %s\n", write.written(), folder.string().c_str());
    return 0;
}

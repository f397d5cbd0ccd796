// Writes the seed corpus of the fuzz targets from the test fixtures:
//   fuzz_make_seeds fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/allegro_builder.h"
#include "tests/support/amf_builder.h"
#include "tests/support/composer669_builder.h"
#include "tests/support/crafted_inputs.h"
#include "tests/support/dbm_builder.h"
#include "tests/support/far_builder.h"
#include "tests/support/dsm_builder.h"
#include "tests/support/fixtures.h"
#include "tests/support/gdm_builder.h"
#include "tests/support/imf_builder.h"
#include "tests/support/j2b_builder.h"
#include "tests/support/mdl_builder.h"
#include "tests/support/med_builder.h"
#include "tests/support/module_builder.h"
#include "tests/support/mt2_builder.h"
#include "tests/support/mtm_builder.h"
#include "tests/support/okt_builder.h"
#include "tests/support/psm_builder.h"
#include "tests/support/ptm_builder.h"
#include "tests/support/stm_builder.h"
#include "tests/support/stx_builder.h"
#include "tests/support/ult_builder.h"
#include "tests/support/zip_builder.h"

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path corpus = argv[1];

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

    int written = 0;
    auto write = [&](const char* target, const std::string& name, const Bytes& bytes) {
        fs::create_directories(corpus / target);
        writeFile((corpus / target / name).string(), bytes);
        ++written;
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

    // Scan mode: small modules of every kind, alone, together in junk, cut, and false signatures.
    using Encoding = ItSample::Encoding;
    const Bytes it = buildIt({.title = "Seed IT",
                              .instruments = 1,
                              .samples = {{.length = 40, .fill = "IMPM"},
                                          {.length = 20, .sixteenBit = true, .stereo = true},
                                          {.length = 30, .encoding = Encoding::Adpcm},
                                          {.length = 50, .encoding = Encoding::Compressed}},
                              .message = "msg"});
    const Bytes s3m = buildS3m({.title = "Seed S3M",
                                .samples = {{.length = 30, .fill = "SCRM"}, {.length = 10, .sixteenBit = true}},
                                .panningTable = true});
    const Bytes xm = buildXm({.title = "Seed XM",
                              .channels = 2,
                              .emptyPatterns = 1,
                              .instruments = {{}, {{{.length = 30, .fill = "M.K."}, {.length = 21, .adpcm = true}}}}});
    const Bytes mod = buildMod({.title = "Seed MOD", .orders = {0, 1}, .sampleWords = {8, 0, 5}});
    const Bytes mod12 = buildMod({.title = "Seed 12CH", .channels = 12, .sampleWords = {4}});
    const Bytes mt2 = buildMt2({.title = "Seed MT2",
                                .packedPatterns = true,
                                .instruments = 1,
                                .samples = {{.length = 20, .fill = "MT20"}, {.length = 8, .external = true}},
                                .drums = true,
                                .automation = true});
    const Bytes properties = openMptProperties({{"VE..", "ab"}}, 1, {{"DT..", "xy"}});
    const Seed scans[] = {
        {"it", it},
        {"s3m", s3m},
        {"xm", xm},
        {"mod", mod},
        {"mod_12ch", mod12},
        {"it_out_of_order", buildIt({.title = "Data first", .samples = {{.length = 16}}, .dataFirst = true})},
        {"s3m_patterns_last", buildS3m({.title = "Rows", .samples = {{.length = 8}}, .patternsLast = true})},
        {"it_properties", it + properties + "IMPM"},
        {"xm_chunks", xm + xmChunk("text", "hi") + xmChunk("PNAM", "p") + properties},
        {"several", containerOf({{3, it},
                                 {it.size() + 10, s3m},
                                 {it.size() + s3m.size() + 17, xm},
                                 {it.size() + s3m.size() + xm.size() + 30, mod}},
                                it.size() + s3m.size() + xm.size() + mod.size() + 41)},
        {"it_cut", it.substr(0, it.size() - 5)},
        {"xm_cut", xm.substr(0, xm.size() - 3)},
        {"mod_cut", junk(7) + mod.substr(0, mod.size() - 9)},
        {"s3m_cut_in_rows", buildS3m({.title = "Cut", .patternsLast = true}).substr(0, 0x60 + 4 + 2 + 40)},
        {"gdm", buildGdm({.title = "Seed GDM", .samples = {{.length = 30, .fill = "GDM"}}, .message = "m"})},
        {"gdm_out_of_order", buildGdm({.title = "Tables last", .patterns = 2, .dataFirst = true})},
        {"imf", buildImf({.title = "Seed IMF", .instruments = {{{{.length = 30, .fill = "IM10"}}}, {}}})},
        {"imf_cut", buildImf({.title = "Cut", .instruments = {{{{.length = 30}, {.length = 40}}}}}).substr(0, 1250)},
        {"amf", buildAmf({.title = "Seed AMF",
                          .samples = {{.length = 20, .fill = "AMF"}, {.length = 3}},
                          .headersReversed = true})},
        {"amf_1", buildAmf({.title = "Seed AMF 1", .version = 1})},
        {"amf_10_narrow", buildAmf({.title = "Narrow", .version = 10, .narrowHeaders = true})},
        {"amf_asylum", buildAsylum({.samples = {20}})},
        {"psm", buildPsm({.title = "Seed PSM", .samples = {20}})},
        {"psm_song_last", buildPsm({.title = "Song last", .tablesLast = true})},
        {"psm16", buildPsm16({.title = "Seed PSM16", .samples = {20}, .comment = "c"})},
        {"psm16_tables_last", buildPsm16({.title = "Tables last", .samples = {9}, .tablesLast = true})},
        {"dsm", buildDsm({.title = "Seed DSM", .samples = {20}})},
        {"dsm_patterns_first",
         buildDsm({.title = "Patterns first", .patterns = 2, .samples = {9}, .patternsFirst = true})},
        {"mdl", buildMdl({.title = "Seed MDL", .samples = {20}, .message = "m"})},
        {"mdl_data_first", buildMdl({.title = "Data first", .samples = {9}, .dataFirst = true})},
        {"gdm_cut", buildGdm({.title = "Cut", .patterns = 3}).substr(0, 157 + 3 + 62 + 69 + 1)},
        {"mt2", mt2},
        {"mt2_cut", mt2.substr(0, mt2.size() - 3)},
        {"j2b", buildJ2b({.title = "Seed J2B"})},
        {"j2b_am_cut", buildJ2b({.title = "Seed AM", .am = true}).substr(0, 40)},
        {"okt", buildOkt({.pairedTracks = 1, .samples = {{.length = 16, .fill = "SBOD"}}, .sampleSlots = 2})},
        {"okt_cut", buildOkt({.samples = {{.length = 16}, {.length = 8}}}).substr(0, 1300)},
        {"med", buildMed({.title = "Seed MED", .version = 1, .samples = {{.length = 16, .fill = "MMD0"}}})},
        {"med_mmd2_cut", buildMed({.title = "Seed MMD2", .version = 2, .samples = {{.length = 32}}}).substr(0, 1200)},
        {"dbm", buildDbm({.title = "Seed DBM", .samples = {{.length = 8, .fill = "DBM0"}, {.length = 4, .bytesPerFrame = 2}}})},
        {"dbm_cut", buildDbm({.title = "Seed DBM", .samples = {{.length = 64}}}).substr(0, 300)},
        {"far", buildFar({.title = "Seed FAR", .rows = 2, .samples = {{.length = 8, .fill = "FAR"}}})},
        {"far_cut", buildFar({.title = "Seed FAR", .rows = 2, .samples = {{.length = 64}}}).substr(0, 1200)},
    };
    for (const Seed& seed : scans) {
        write("fuzz_scan", seed.name, seed.bytes);
        // The whole extraction in the whole-file search (bit 3): once plain, once as a listing
        // (bit 4) by container names into a destination that already holds some of them (bit 5).
        write("fuzz_extract", std::string("scan_") + seed.name, '\x08' + seed.bytes);
        write("fuzz_extract", std::string("scan_list_") + seed.name, '\x3f' + seed.bytes);
    }
    write("fuzz_extract", "scan_same_title_twice",
          '\x2a' + containerOf({{5, it}, {it.size() + 9, it}}, 2 * it.size() + 20));
    // The formats beyond the first four: a module of each, and one cut in its data.
    const Seed formatSeeds[] = {
        {"mtm", buildMtm({.title = "Seed MTM", .samples = {{.length = 30}, {.length = 20, .sixteenBit = true}}})},
        {"669", buildComposer669({.title = "Seed 669", .samples = {30, 20}})},
        {"669_unis", buildComposer669({.title = "Seed UNIS", .unis = true, .patterns = 2})},
        {"stm", buildStm({.title = "Seed STM", .samples = {30, 0, 20}})},
        {"stm_packed", buildStm({.title = "Seed packed", .tracker = "SWavePro", .packedCells = true, .samples = {9}})},
        {"stx", buildStx({.title = "Seed STX", .samples = {{.length = 30}, {.length = 10, .sixteenBit = true}}})},
        {"stx_tables_later", buildStx({.title = "Seed 1.1",
                                       .patterns = 2,
                                       .samples = {{.length = 70}},
                                       .lengthPrefix = false,
                                       .tablesAfterPatterns = true})},
        {"ult", buildUlt({.title = "Seed ULT", .samples = {{.length = 30}, {.length = 10, .sixteenBit = true}}})},
        {"ptm", buildPtm({.title = "Seed PTM",
                          .samples = {{.length = 30}, {.length = 0}, {.length = 8, .sixteenBit = true}}})},
        {"ptm_data_first",
         buildPtm({.title = "Seed data first", .patterns = 2, .samples = {{.length = 9}}, .dataFirst = true})},
        {"ult_v1", buildUlt({.title = "Seed ULT 1", .version = '1', .patterns = 2, .repeats = false})},
    };
    for (const Seed& seed : formatSeeds) {
        write("fuzz_scan", seed.name, seed.bytes);
        write("fuzz_scan", std::string(seed.name) + "_cut", seed.bytes.substr(0, seed.bytes.size() - 7));
    }
    int fake = 0;
    for (const Bytes& bytes : falseSignatures())
        write("fuzz_scan", "false_" + std::to_string(++fake), bytes);
    // Files made of candidates that work the checks hard, small enough for the fuzzers.
    for (const CraftedInput& input : craftedInputs())
        write("fuzz_scan", std::string("crafted_") + input.name, input.make(std::size_t{48} << 10));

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
    std::printf("%d seeds written to %s\n", written, corpus.string().c_str());
    return 0;
}

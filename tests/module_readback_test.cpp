// An independent reader confirms the scanner's work: every module it finds in the fixtures, cut out
// exactly as an output would hold it, loads in libopenmpt with the kind and title expected.
#include "engine/module_scanner.h"

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include "archive/archive_layer.h"
#include "engine/conversion_run.h"
#include "engine/formats/module_formats.h"
#include "tests/support/allegro_builder.h"
#include "tests/support/amf_builder.h"
#include "tests/support/composer669_builder.h"
#include "tests/support/dsm_builder.h"
#include "tests/support/fake_run_host.h"
#include "tests/support/far_builder.h"
#include "tests/support/dbm_builder.h"
#include "tests/support/fixtures.h"
#include "tests/support/gdm_builder.h"
#include "tests/support/imf_builder.h"
#include "tests/support/j2b_builder.h"
#include "tests/support/mdl_builder.h"
#include "tests/support/med_builder.h"
#include "tests/support/memory_file.h"
#include "tests/support/module_builder.h"
#include "tests/support/mt2_builder.h"
#include "tests/support/mtm_builder.h"
#include "tests/support/okt_builder.h"
#include "tests/support/psm_builder.h"
#include "tests/support/ptm_builder.h"
#include "tests/support/stm_builder.h"
#include "tests/support/stx_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ult_builder.h"
#include "tests/support/zip_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::ItSample;

struct ReadBackCase {
    std::string description;
    Bytes module;
    std::string type; ///< libopenmpt's name of the format
    std::string title;
};

void PrintTo(const ReadBackCase& c, std::ostream* os) {
    *os << c.description;
}

class ModuleScannerReadBackTest : public testing::TestWithParam<ReadBackCase> {};

TEST_P(ModuleScannerReadBackTest, EveryFoundModuleLoadsInLibopenmpt) {
    const ReadBackCase& c = GetParam();
    // The module twice, at odd offsets, with junk and false signatures around it.
    Bytes file = test::junk(333, 1);
    for (const Bytes& fake : test::falseSignatures())
        file += fake;
    const std::size_t first = file.size();
    file += c.module + test::junk(1001, 2);
    const std::size_t second = file.size();
    file += c.module + test::junk(77, 3);

    test::MemoryFile input(file);
    std::vector<FoundModule> found;
    std::string error;
    ASSERT_TRUE(ModuleScanner().scan(
        input, file.size(),
        [&](const FoundModule& module) {
            found.push_back(module);
            return true;
        },
        [](std::uint64_t) { return true; }, error))
        << error;
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].offset, first);
    EXPECT_EQ(found[1].offset, second);

    for (const FoundModule& module : found) {
        EXPECT_EQ(module.length, c.module.size());
        EXPECT_EQ(module.missing, 0u);
        const std::vector<std::uint8_t> bytes(file.begin() + static_cast<std::ptrdiff_t>(module.offset),
                                              file.begin() +
                                                  static_cast<std::ptrdiff_t>(module.offset + module.length));
        std::ostringstream log;
        try {
            openmpt::module player(bytes, log);
            EXPECT_EQ(player.get_metadata("type"), c.type) << log.str();
            EXPECT_EQ(player.get_metadata("title"), c.title) << log.str();
            // A format whose title is packed (J2B) gives none: its modules are named after their container.
            EXPECT_EQ(module.title, moduleFormat(module.kind).titleWidth > 0 ? c.title : "");
        } catch (const openmpt::exception& e) {
            ADD_FAILURE() << "libopenmpt refused the module: " << e.what() << "\n" << log.str();
        }
    }
}

std::vector<ReadBackCase> readBackCases() {
    using test::S3mSample;
    using test::XmSample;
    const std::vector<ItSample> itSamples = {
        {.length = 500, .fill = "it8"},
        {.length = 300, .sixteenBit = true},
        {.length = 200, .sixteenBit = true, .stereo = true},
        {.length = 0},
        {.length = 777, .encoding = ItSample::Encoding::Adpcm},
        {.length = 70000, .encoding = ItSample::Encoding::Compressed},
        {.length = 20000, .sixteenBit = true, .stereo = true, .encoding = ItSample::Encoding::Compressed},
    };
    return {
        {"IT, every kind of sample, a message",
         test::buildIt({.title = "Full IT",
                        .patterns = 2,
                        .emptyPatterns = 1,
                        .instruments = 2,
                        .samples = itSamples,
                        .message = "Made for the tests."}),
         "it", "Full IT"},
        {"IT stored out of order", test::buildIt({.title = "Data first", .samples = itSamples, .dataFirst = true}),
         "it", "Data first"},
        {"IT with nothing", test::buildIt({.title = "Empty IT", .patterns = 0}), "it", "Empty IT"},
        {"S3M with panning, 16-bit and stereo samples",
         test::buildS3m({.title = "Full S3M",
                         .channels = 8,
                         .patterns = 2,
                         .emptyPatterns = 1,
                         .samples = {{.length = 1000},
                                     {.length = 500, .sixteenBit = true},
                                     {.length = 300, .stereo = true},
                                     {.length = 0}},
                         .panningTable = true}),
         "s3m", "Full S3M"},
        {"S3M with patterns last",
         test::buildS3m({.title = "Patterns last", .samples = {{.length = 64}}, .patternsLast = true}), "s3m",
         "Patterns last"},
        {"XM with empty and full patterns and instruments, ADPCM",
         test::buildXm({.title = "Full XM",
                        .channels = 6,
                        .patterns = 2,
                        .emptyPatterns = 1,
                        .instruments = {{},
                                        {{XmSample{.length = 1000}, XmSample{.length = 2000, .sixteenBit = true}}},
                                        {{XmSample{.length = 999, .adpcm = true}}}}}),
         "xm", "Full XM"},
        {"XM with nothing", test::buildXm({.title = "Bare XM", .channels = 1, .patterns = 0}), "xm", "Bare XM"},
        {"XM with OpenMPT's blocks",
         test::buildXm({.title = "Chunks", .instruments = {{{XmSample{.length = 100}}}}}) +
             test::xmChunk("text", "Song message") + test::xmChunk("CNAM", Bytes(20, '\0')),
         "xm", "Chunks"},
        {"MOD, 4 channels", test::buildMod({.title = "Four", .orders = {0, 1}, .sampleWords = {100, 0, 50}}), "mod",
         "Four"},
        {"MOD, 6 channels", test::buildMod({.title = "Six", .channels = 6}), "mod", "Six"},
        {"MOD, 8 channels", test::buildMod({.title = "Eight", .channels = 8}), "mod", "Eight"},
        {"MOD, 12 channels", test::buildMod({.title = "Twelve", .channels = 12}), "mod", "Twelve"},
        {"MOD, 31 samples", test::buildMod({.title = "Many", .sampleWords = std::vector<std::uint16_t>(31, 8)}), "mod",
         "Many"},
        {"MTM with 8-bit and 16-bit samples and a comment",
         test::buildMtm({.title = "Full MTM",
                         .channels = 8,
                         .patterns = 3,
                         .spareTracks = 1,
                         .samples = {{.length = 1000}, {.length = 0}, {.length = 600, .sixteenBit = true}},
                         .comment = Bytes(80, 'c')}),
         "mtm", "Full MTM"},
        {"MTM, one channel, nothing else", test::buildMtm({.title = "Bare MTM", .channels = 1}), "mtm", "Bare MTM"},
        {"Composer 669 with samples",
         test::buildComposer669({.title = "Full 669", .patterns = 3, .samples = {1000, 0, 500}}), "669", "Full 669"},
        {"UNIS 669, one pattern", test::buildComposer669({.title = "UNIS 669", .unis = true}), "669", "UNIS 669"},
        {"STM with samples", test::buildStm({.title = "Full STM", .patterns = 3, .samples = {1000, 0, 500}}), "stm",
         "Full STM"},
        {"STM 2.00 by BMOD2STM", test::buildStm({.title = "Old STM", .tracker = "BMOD2STM", .minorVersion = 0}), "stm",
         "Old STM"},
        {"STX with 8-bit and 16-bit samples",
         test::buildStx({.title = "Full STX",
                         .patterns = 3,
                         .samples = {{.length = 1000}, {.length = 0}, {.length = 300, .sixteenBit = true}}}),
         "stx", "Full STX"},
        {"STX without pattern lengths, tables after the patterns",
         test::buildStx(
             {.title = "STX 1.1", .samples = {{.length = 64}}, .lengthPrefix = false, .tablesAfterPatterns = true}),
         "stx", "STX 1.1"},
        {"ULT with 8-bit and 16-bit samples and a message",
         test::buildUlt({.title = "Full ULT",
                         .channels = 6,
                         .patterns = 3,
                         .samples = {{.length = 1000}, {.length = 0}, {.length = 300, .sixteenBit = true}},
                         .messageLines = 2}),
         "ult", "Full ULT"},
        {"ULT version 1, an event a row",
         test::buildUlt({.title = "Old ULT", .version = '1', .samples = {{.length = 64}}, .repeats = false}), "ult",
         "Old ULT"},
        {"PTM with 8-bit and 16-bit samples",
         test::buildPtm({.title = "Full PTM",
                         .channels = 8,
                         .patterns = 3,
                         .samples = {{.length = 1000}, {.length = 0}, {.length = 600, .sixteenBit = true}}}),
         "ptm", "Full PTM"},
        {"PTM with sample data first",
         test::buildPtm({.title = "Data first", .samples = {{.length = 64}}, .dataFirst = true}), "ptm", "Data first"},
        {"GDM with 8- and 16-bit samples and a message",
         test::buildGdm({.title = "Full GDM",
                         .channels = 6,
                         .patterns = 2,
                         .samples = {{.length = 1000}, {.length = 0}, {.length = 600, .sixteenBit = true}},
                         .message = "Made for the tests."}),
         "gdm", "Full GDM"},
        {"GDM stored out of order",
         test::buildGdm({.title = "Tables last", .samples = {{.length = 64}}, .dataFirst = true}), "gdm",
         "Tables last"},
        {"GDM with nothing", test::buildGdm({.title = "Bare GDM"}), "gdm", "Bare GDM"},
        {"IMF with instruments of 8- and 16-bit samples",
         test::buildImf(
             {.title = "Full IMF",
              .channels = 6,
              .patterns = 2,
              .emptyPatterns = 1,
              .instruments = {{{{.length = 1000}, {.length = 600, .sixteenBit = true}}}, {}, {{{.length = 300}}}}}),
         "imf", "Full IMF"},
        {"DSMI AMF 14",
         test::buildAmf({.title = "AMF 14", .channels = 6, .orders = 2, .samples = {{.length = 900}, {.length = 0}}}),
         "amf", "AMF 14"},
        {"DSMI AMF 12", test::buildAmf({.title = "AMF 12", .version = 12, .samples = {{.length = 30}}}), "amf",
         "AMF 12"},
        {"DSMI AMF 10, 59-byte headers",
         test::buildAmf(
             {.title = "AMF 10", .version = 10, .samples = {{.length = 99}, {.length = 5}}, .narrowHeaders = true}),
         "amf", "AMF 10"},
        {"DSMI AMF 9", test::buildAmf({.title = "AMF 9", .version = 9, .channels = 8}), "amf", "AMF 9"},
        {"DSMI AMF 1", test::buildAmf({.title = "AMF 1", .version = 1, .orders = 3}), "amf", "AMF 1"},
        {"DSMI AMF with headers out of index order",
         test::buildAmf({.title = "Reversed", .samples = {{.length = 100}, {.length = 7}}, .headersReversed = true}),
         "amf", "Reversed"},
        {"ASYLUM AMF", test::buildAsylum({.patterns = 2, .samples = {500, 0, 64}}), "amf", ""},
        {"chunked PSM", test::buildPsm({.title = "New PSM", .channels = 8, .patterns = 3, .samples = {1000, 0, 300}}),
         "psm", "New PSM"},
        {"chunked PSM with its song last", test::buildPsm({.title = "Song last", .samples = {10}, .tablesLast = true}),
         "psm", "Song last"},
        {"older PSM",
         test::buildPsm16({.title = "Old PSM",
                           .channels = 6,
                           .patterns = 2,
                           .samples = {700, 0, 64},
                           .comment = "Made for the tests."}),
         "psm", "Old PSM"},
        {"older PSM with its tables last",
         test::buildPsm16({.title = "Tables last", .samples = {99}, .tablesLast = true}), "psm", "Tables last"},
        {"DSM", test::buildDsm({.title = "Full DSM", .channels = 8, .patterns = 3, .samples = {1000, 0, 300}}), "dsm",
         "Full DSM"},
        {"DSM with its patterns first",
         test::buildDsm({.title = "Patterns first", .patterns = 2, .samples = {500}, .patternsFirst = true}), "dsm",
         "Patterns first"},
        {"MDL",
         test::buildMdl({.title = "Full MDL", .channels = 8, .samples = {1000, 0, 300}, .message = "For the tests."}),
         "mdl", "Full MDL"},
        {"MDL with its sample data first", test::buildMdl({.title = "Data first", .samples = {500}, .dataFirst = true}),
         "mdl", "Data first"},
        {"IMF with nothing", test::buildImf({.title = "Bare IMF", .patterns = 0}), "imf", "Bare IMF"},
        {"MT2, every kind of sample, instruments, a message",
         test::buildMt2({.title = "Full MT2",
                         .channels = 6,
                         .patterns = 2,
                         .instruments = 2,
                         .samples = {{.length = 1000},
                                     {.length = 600, .sixteenBit = true},
                                     {.length = 0},
                                     {.length = 401, .stereo = true},
                                     {.length = 803, .sixteenBit = true, .stereo = true},
                                     {.length = 5000, .external = true}},
                         .message = "Made for the tests."}),
         "mt2", "Full MT2"},
        {"MT2, packed patterns, drums, automation",
         test::buildMt2({.title = "Packed MT2",
                         .patterns = 2,
                         .packedPatterns = true,
                         .samples = {{.length = 64}},
                         .drums = true,
                         .automation = true}),
         "mt2", "Packed MT2"},
        {"MT2 with nothing", test::buildMt2({.title = "Bare MT2", .channels = 1, .patterns = 0}), "mt2", "Bare MT2"},
        {"J2B, RIFF AMFF", test::buildJ2b({.title = "Old J2B", .patterns = 3}), "j2b", "Old J2B"},
        {"J2B, RIFF AM", test::buildJ2b({.title = "New J2B", .am = true, .channels = 16, .patterns = 2}), "j2b",
         "New J2B"},
        {"OKT, paired tracks, sample data between the patterns",
         test::buildOkt({.pairedTracks = 2,
                         .patterns = 3,
                         .samples = {{.length = 1000}, {.length = 0}, {.length = 502}},
                         .dataInterleaved = true}),
         "okt", ""},
        {"OKT with nothing", test::buildOkt({.patterns = 0, .sampleSlots = 1}), "okt", ""},
        {"MED, MMD0", test::buildMed({.title = "MMD0 song", .blocks = 2, .samples = {{.length = 100}, {.length = 0}}}),
         "med", "MMD0 song"},
        {"MED, MMD1, instruments first",
         test::buildMed({.title = "MMD1 song",
                         .version = 1,
                         .tracks = 8,
                         .samples = {{.length = 64}, {.length = 300, .sixteenBit = true}},
                         .samplesFirst = true}),
         "med", "MMD1 song"},
        {"MED, MMD2", test::buildMed({.title = "MMD2 song", .version = 2, .blocks = 2, .samples = {{.length = 64}}}),
         "med", "MMD2 song"},
        {"MED, MMD3", test::buildMed({.title = "MMD3 song", .version = 3, .tracks = 16, .samples = {{.length = 64}}}),
         "med", "MMD3 song"},
        {"DBM, 8, 16 and 32-bit samples",
         test::buildDbm({.title = "Full DBM",
                         .channels = 8,
                         .patterns = 3,
                         .samples = {{.length = 1000}, {.length = 0}, {.length = 300, .bytesPerFrame = 2},
                                     {.length = 100, .bytesPerFrame = 4}}}),
         "dbm", "Full DBM"},
        {"DBM, samples first", test::buildDbm({.title = "Samples first", .samples = {{.length = 64}}, .samplesFirst = true}),
         "dbm", "Samples first"},
        {"FAR, song text, sparse slots, 16-bit sample",
         test::buildFar({.title = "Full FAR",
                         .patterns = {3, 0},
                         .samples = {{.slot = 0, .length = 1000}, {.slot = 9, .length = 400, .sixteenBit = true}},
                         .text = std::string(132, 'x'),
                         .headerExtension = 12}),
         "far", "Full FAR"},
        {"FAR, no samples", test::buildFar({.title = "No samples", .rows = 1, .samples = {}}), "far", "No samples"},
    };
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ModuleScannerReadBackTest, testing::ValuesIn(readBackCases()),
                         [](const testing::TestParamInfo<ReadBackCase>& info) {
                             return std::to_string(info.index) + "_" + test::caseName(info.param.description);
                         });

// The same modules deep in archives, as games pack them: in a zip member, in an LZSS-packed
// Allegro datafile, in a zip member, in a gzip stream glued into junk. The whole-file search finds
// each three archives deep, and what it writes loads in libopenmpt with the kind and title expected.
class ArchiveReadBackTest : public testing::TestWithParam<ReadBackCase> {};

TEST_P(ArchiveReadBackTest, EveryModuleFoundInsideLoadsInLibopenmpt) {
    const ReadBackCase& c = GetParam();
    test::ZipBuilder inner;
    inner.members = {{.name = "music/song.bin", .data = test::junk(37, 4) + c.module + test::junk(11, 5)}};
    const Bytes datafile = test::allegroPackfile({{.name = "MUSIC", .data = inner.build().bytes}}, true);
    test::ZipBuilder outer;
    outer.members = {{.name = "level.dat", .data = datafile, .method = 0}};
    const Bytes file =
        test::junk(501, 6) + test::buildGzip({.data = test::junk(3, 7) + outer.build().bytes}) + test::junk(99, 8);

    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "dest");
    test::writeFile(dir / "game.dat", file);
    test::FakeRun frontEnd =
        test::FakeRun::wholeFileSearch(dir.str(), "game.dat", dir / "dest", std::make_shared<archive::ArchiveLayer>());
    // The fixtures' samples are runs that pack a hundredfold and more, past the default budget of
    // so small a file (64 times its size, counted at every level).
    frontEnd.current.maxUnpacked = std::uint64_t{64} << 20;
    DiskFileSystem disk;
    frontEnd.run(disk);
    ASSERT_EQ(frontEnd.results.size(), 1u);
    const FileResult& result = frontEnd.results[0];
    for (const NotOpenedMember& member : result.notOpened)
        ADD_FAILURE() << "not opened: " << member.reason << " (" << member.inside.size() << " deep)";
    ASSERT_EQ(result.modules.size(), 1u);
    const ModuleResult& module = result.modules[0];
    ASSERT_EQ(module.inside.size(), 4u);
    EXPECT_EQ(module.inside[3].name, "music/song.bin");
    EXPECT_EQ(module.offset, 37u);
    EXPECT_EQ(module.length, c.module.size());
    const Bytes written = test::readFile(module.outputPath);
    EXPECT_EQ(written, c.module);
    std::ostringstream log;
    try {
        openmpt::module player(std::vector<std::uint8_t>(written.begin(), written.end()), log);
        EXPECT_EQ(player.get_metadata("type"), c.type) << log.str();
        EXPECT_EQ(player.get_metadata("title"), c.title) << log.str();
    } catch (const openmpt::exception& e) {
        ADD_FAILURE() << "libopenmpt refused the module: " << e.what() << "\n" << log.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ArchiveReadBackTest, testing::ValuesIn(readBackCases()),
                         [](const testing::TestParamInfo<ReadBackCase>& info) {
                             return std::to_string(info.index) + "_" + test::caseName(info.param.description);
                         });

} // namespace
} // namespace zendrow

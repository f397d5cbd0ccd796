/*
 * Tests the module scanner, which finds IT, S3M, XM and MOD modules inside arbitrary bytes and
 * reports each one's kind, start, length, count of bytes missing past the end of the file, and
 * title. Builders from the test support make the modules, and small helpers wrap them in junk,
 * containers, cuts or sparse files. Most cases are FormatCase values run through one parameterized
 * test that calls test::expectScan. Other tests cover files over 4 GiB, stopping through the two
 * callbacks, progress reports, and read errors injected into MemoryFile.
 */
#include "engine/module_scanner.h"

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/format_cases.h"
#include "tests/support/memory_file.h"
#include "tests/support/module_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::MemoryFile;
using test::Placed;

// One step of the scan; the "across the scan's steps" and read-error cases place bytes relative to
// multiples of this value.
constexpr std::uint64_t kMiB = 1 << 20;

using test::ExpectedModule;
using test::expectModules;
using test::FormatCase;
using test::scanFile;
using test::ScanResult;

// --- The modules of the fixtures -----------------------------------------------------------------

using test::ItSample;

// Eight samples, one for each mix of width, channels and encoding (including an empty one). fullIt
// uses all of them together, and singleCases also builds each one alone.
std::vector<ItSample> itSamples() {
    return {
        {.length = 500, .fill = "it8"},
        {.length = 300, .sixteenBit = true},
        {.length = 200, .sixteenBit = true, .stereo = true},
        {.length = 0},
        {.length = 777, .encoding = ItSample::Encoding::Adpcm},
        {.length = 70000, .encoding = ItSample::Encoding::Compressed},
        {.length = 20000, .sixteenBit = true, .stereo = true, .encoding = ItSample::Encoding::Compressed},
        {.length = 333, .stereo = true},
    };
}

// dataFirst stores the sample data before the headers, as in the "stored out of order", "Headers
// last" and far-headers cases.
Bytes fullIt(const std::string& title, bool dataFirst = false) {
    return test::buildIt({.title = title,
                          .patterns = 2,
                          .emptyPatterns = 1,
                          .instruments = 2,
                          .samples = itSamples(),
                          .message = "Made for the tests.\rSecond line.",
                          .dataFirst = dataFirst});
}

// The single-module cases expect the whole built size whether storedPatternLength is 0xFFFF or 2,
// so the module's end cannot come from that stored field.
Bytes fullS3m(const std::string& title, bool patternsLast = false, std::uint16_t storedPatternLength = 0) {
    return test::buildS3m({.title = title,
                           .channels = 8,
                           .patterns = 2,
                           .emptyPatterns = 1,
                           .samples = {{.length = 1000, .fill = "s3m"},
                                       {.length = 500, .sixteenBit = true},
                                       {.length = 300, .stereo = true},
                                       {.length = 0},
                                       {.length = 250, .sixteenBit = true, .stereo = true}},
                           .panningTable = true,
                           .patternsLast = patternsLast,
                           .storedPatternLength = storedPatternLength});
}

// Four instruments: two with no samples, one with an 8-bit and a 16-bit sample, and one with an
// ADPCM sample.
Bytes fullXm(const std::string& title) {
    return test::buildXm({.title = title,
                          .channels = 6,
                          .patterns = 2,
                          .emptyPatterns = 2,
                          .instruments = {{},
                                          {{{.length = 1000, .fill = "xm"}, {.length = 2000, .sixteenBit = true}}},
                                          {{{.length = 999, .adpcm = true}}},
                                          {}}});
}

// A MOD with orders {0, 1, 0}; words gives one entry per sample, defaulting to three samples, one
// of them of zero length.
Bytes mod(const std::string& title, int channels, std::vector<std::uint16_t> words = {100, 0, 37}) {
    return test::buildMod({.title = title, .channels = channels, .orders = {0, 1, 0}, .sampleWords = words});
}

// --- One module, alone and in containers ---------------------------------------------------------

class ModuleScannerTest : public testing::TestWithParam<FormatCase> {};

// Each case gives a description, the file's bytes and the exact list of modules expected, so an
// extra find fails the case just as a missed one does.
TEST_P(ModuleScannerTest, FindsExactlyTheModules) {
    test::expectScan(GetParam());
}

// A single module waiting to be turned into cases: the test's name, the kind expected, the built
// bytes and the title the scanner should report.
struct Sample {
    std::string name;
    ModuleKind kind;
    Bytes bytes;
    std::string title;
};

std::vector<Sample> singleModules() {
    return {
        {"IT with every kind of sample and a message", ModuleKind::IT, fullIt("Full IT"), "Full IT"},
        {"IT stored out of order", ModuleKind::IT, fullIt("Data first", true), "Data first"},
        {"IT with samples only", ModuleKind::IT, test::buildIt({.title = "Samples", .samples = {{.length = 10}}}),
         "Samples"},
        {"IT with nothing", ModuleKind::IT, test::buildIt({.title = "Empty", .patterns = 0}), "Empty"},
        {"S3M with panning, 16-bit and stereo", ModuleKind::S3M, fullS3m("Full S3M"), "Full S3M"},
        {"S3M with patterns last and a wrong stored length", ModuleKind::S3M, fullS3m("Walked", true, 0xFFFF),
         "Walked"},
        {"S3M with a short stored length", ModuleKind::S3M, fullS3m("Short", true, 2), "Short"},
        {"XM with empty and full patterns and instruments", ModuleKind::XM, fullXm("Full XM"), "Full XM"},
        {"XM with nothing", ModuleKind::XM, test::buildXm({.title = "Bare", .channels = 1, .patterns = 0}), "Bare"},
        {"XM with 64 channels", ModuleKind::XM, test::buildXm({.title = "Wide", .channels = 64}), "Wide"},
        {"MOD with 4 channels", ModuleKind::MOD, mod("Four", 4), "Four"},
        {"MOD with 6 channels", ModuleKind::MOD, mod("Six", 6), "Six"},
        {"MOD with 8 channels", ModuleKind::MOD, mod("Eight", 8), "Eight"},
        {"MOD with 12 channels", ModuleKind::MOD, mod("Twelve", 12), "Twelve"},
        {"MOD whose highest order is not played", ModuleKind::MOD,
         test::buildMod({.title = "Unplayed", .orders = {0}, .unplayedOrders = {0, 5, 2}}), "Unplayed"},
        {"MOD with 31 samples", ModuleKind::MOD,
         test::buildMod({.title = "Many", .sampleWords = std::vector<std::uint16_t>(31, 3)}), "Many"},
    };
}

// n is shared by both loops so every title is unique: the IT samples get 1 to 8 and the S3M
// samples 9 to 12.
std::vector<FormatCase> singleCases() {
    std::vector<Sample> modules = singleModules();
    // Each kind of sample data alone, so that its length is the module's end.
    int n = 0;
    for (const ItSample& sample : itSamples()) {
        const std::string title = "IT sample " + std::to_string(++n);
        modules.push_back(
            {title + " alone", ModuleKind::IT, test::buildIt({.title = title, .samples = {sample}}), title});
    }
    for (const test::S3mSample& sample :
         {test::S3mSample{.length = 99, .fill = "x"}, test::S3mSample{.length = 99, .sixteenBit = true},
          test::S3mSample{.length = 99, .stereo = true},
          test::S3mSample{.length = 99, .sixteenBit = true, .stereo = true}}) {
        const std::string title = "S3M sample " + std::to_string(++n);
        modules.push_back(
            {title + " alone", ModuleKind::S3M, test::buildS3m({.title = title, .samples = {sample}}), title});
    }
    std::vector<FormatCase> cases;
    for (const Sample& s : modules)
        test::addWhole(cases, s.name, s.kind, s.bytes, s.title);
    // Every MOD tag, with the channel count it stands for.
    const struct {
        // The four-byte tag written where a MOD keeps it; the second field is the channel count
        // the module is built with.
        const char* tag;
        int channels;
    } tags[] = {{"M.K.", 4},  {"M!K!", 4},  {"M&K!", 4}, {"FLT4", 4}, {"4CHN", 4}, {"6CHN", 6},
                {"8CHN", 8},  {"CD81", 8},  {"OKTA", 8}, {"OCTA", 8}, {"1CHN", 1}, {"9CHN", 9},
                {"10CH", 10}, {"32CH", 32}, {"TDZ1", 1}, {"TDZ2", 2}, {"TDZ3", 3}};
    // Each tag module sits after 77 junk bytes with 5000 after it, so it is expected at start 77
    // with its own size and the tag as its title.
    for (const auto& t : tags) {
        const Bytes bytes = test::buildMod({.title = t.tag, .channels = t.channels, .tag = t.tag});
        cases.push_back({std::string("MOD tag ") + t.tag,
                         test::junk(77, 9) + bytes + test::junk(5000, 10),
                         {{ModuleKind::MOD, 77, bytes.size(), 0, t.tag}}});
    }
    // Titles: the field's width, up to the first NUL, trailing spaces dropped.
    Bytes fullWidth = test::buildIt({.title = std::string(26, 'T') + "XY"});
    // 28 characters go in, and only the 26 that fit the IT title field come back.
    cases.push_back(
        {"IT title fills its field", fullWidth, {{ModuleKind::IT, 0, fullWidth.size(), 0, Bytes(26, 'T')}}});
    // The explicit length 13 keeps the NUL and "junk" in the string. The expected "  Song" keeps
    // its leading spaces and loses the trailing ones and everything from the NUL on.
    Bytes spaced = test::buildS3m({.title = std::string("  Song  \0junk", 13)});
    cases.push_back({"S3M title with spaces and a NUL", spaced, {{ModuleKind::S3M, 0, spaced.size(), 0, "  Song"}}});
    // Exactly 20 characters, filling the XM title field with no terminator.
    Bytes xmTitle = test::buildXm({.title = "Twenty characters!!!"});
    cases.push_back(
        {"XM title fills its field", xmTitle, {{ModuleKind::XM, 0, xmTitle.size(), 0, "Twenty characters!!!"}}});
    // The byte above 0x7F must survive as it is, while the three trailing spaces are dropped.
    Bytes latin = test::buildMod({.title = "Caf\xe9   "});
    cases.push_back({"MOD title keeps its high bytes", latin, {{ModuleKind::MOD, 0, latin.size(), 0, "Caf\xe9"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(OneModule, ModuleScannerTest, testing::ValuesIn(singleCases()), test::formatCaseName);

// --- Several per file, overlaps, false signatures ------------------------------------------------

std::vector<FormatCase> severalCases() {
    // Modules shared by the groups below. Each group is a block so its pieces and expectations
    // stay local.
    std::vector<FormatCase> cases;
    const Bytes it = fullIt("First");
    const Bytes s3m = fullS3m("Second");
    const Bytes xm = fullXm("Third");
    const Bytes mod8 = mod("Fourth", 8);
    {
        std::vector<Placed> pieces;
        std::vector<ExpectedModule> expected;
        // Starts at 333 and leaves 1237 junk bytes after each module. After the loop, at is 1237
        // bytes past the last module, and the container ends 99 bytes beyond that.
        std::size_t at = 333;
        for (const auto& [kind, bytes, title] :
             {std::tuple{ModuleKind::IT, it, "First"}, std::tuple{ModuleKind::S3M, s3m, "Second"},
              std::tuple{ModuleKind::XM, xm, "Third"}, std::tuple{ModuleKind::MOD, mod8, "Fourth"}}) {
            pieces.push_back({at, bytes});
            expected.push_back({kind, at, bytes.size(), 0, title});
            at += bytes.size() + 1237;
        }
        cases.push_back({"four kinds with junk between", test::containerOf(pieces, at + 99), expected});
    }
    {
        // mod("Again", 4) is built twice, here and in the list below, so the builder must give the
        // same bytes both times for the offsets to match.
        const Bytes file = mod8 + xm + s3m + it + mod("Again", 4);
        std::uint64_t at = 0;
        std::vector<ExpectedModule> expected;
        for (const auto& [kind, size, title] :
             {std::tuple{ModuleKind::MOD, mod8.size(), "Fourth"}, std::tuple{ModuleKind::XM, xm.size(), "Third"},
              std::tuple{ModuleKind::S3M, s3m.size(), "Second"}, std::tuple{ModuleKind::IT, it.size(), "First"},
              std::tuple{ModuleKind::MOD, mod("Again", 4).size(), "Again"}}) {
            // Each module starts exactly where the previous one ends, so at is the running sum of
            // sizes.
            expected.push_back({kind, at, size, 0, title});
            at += size;
        }
        cases.push_back({"back to back, no junk", file, expected});
    }
    {
        // False signatures with 50 junk bytes after each one come before the IT, and the same
        // signatures packed together come after it. Only the IT is expected.
        Bytes file;
        for (const Bytes& fake : test::falseSignatures())
            file += fake + test::junk(50, 11);
        const std::size_t at = file.size();
        file += it + test::junk(10, 12);
        for (const Bytes& fake : test::falseSignatures())
            file += fake;
        cases.push_back({"false signatures in the junk", file, {{ModuleKind::IT, at, it.size(), 0, "First"}}});
    }
    {
        // Sample data that holds signatures, and even whole modules: a sample can hold any bytes.
        Bytes signatures;
        for (const Bytes& fake : test::falseSignatures())
            signatures += fake;
        // Each holder's sample data is filled with whole modules or signatures. Only the four
        // holders are expected, each with its full size, so nothing inside an accepted module's
        // sample data may be reported.
        const Bytes holder =
            test::buildIt({.title = "Holder", .samples = {{.length = 200000, .fill = it + xm + signatures}}});
        const Bytes xmHolder =
            test::buildXm({.title = "XM holder", .instruments = {{{{.length = 30000, .fill = mod8 + s3m}}}}});
        const Bytes s3mHolder = test::buildS3m({.title = "S3M holder", .samples = {{.length = 20000, .fill = xm}}});
        const Bytes modHolder = test::buildMod({.title = "MOD holder", .sampleWords = {8000}, .fill = s3m + it});
        const Bytes file =
            test::containerOf({{5, holder},
                               {holder.size() + 10, xmHolder},
                               {holder.size() + xmHolder.size() + 20, s3mHolder},
                               {holder.size() + xmHolder.size() + s3mHolder.size() + 30, modHolder}},
                              holder.size() + xmHolder.size() + s3mHolder.size() + modHolder.size() + 40);
        cases.push_back({"modules and signatures inside sample data are ignored",
                         file,
                         {{ModuleKind::IT, 5, holder.size(), 0, "Holder"},
                          {ModuleKind::XM, holder.size() + 10, xmHolder.size(), 0, "XM holder"},
                          {ModuleKind::S3M, holder.size() + xmHolder.size() + 20, s3mHolder.size(), 0, "S3M holder"},
                          {ModuleKind::MOD, holder.size() + xmHolder.size() + s3mHolder.size() + 30, modHolder.size(),
                           0, "MOD holder"}}});
    }
    {
        // A MOD starts 1080 bytes before its tag. Here its sample names hold a bare but valid IT header,
        // whose signature comes before the MOD's tag but which starts after the MOD: the MOD wins.
        Bytes holder = mod8;
        // MOD sample names start at byte 20, so this writes "IMPM" and the title "In" there. In
        // the file below, that IT signature is at 30 and the MOD's tag is at 10 + 1080 = 1090. The
        // MOD starts at 10, earlier than 30, so it wins and covers the IT header.
        holder.replace(20, 7, Bytes("IMPMIn\0", 7));
        const Bytes file = test::junk(10, 13) + holder + it;
        cases.push_back({"candidates in the order of their starts",
                         file,
                         {{ModuleKind::MOD, 10, mod8.size(), 0, "Fourth"},
                          {ModuleKind::IT, 10 + mod8.size(), it.size(), 0, "First"}}});
        // Cut from byte 20, the same bytes are a complete IT of just its 0xC0-byte header.
        cases.push_back({"the IT header in the MOD's sample names is a module by itself",
                         holder.substr(20),
                         {{ModuleKind::IT, 0, 0xC0, 0, "In"}}});
    }
    {
        // Straddling the scan's 1 MiB steps: a signature cut by a step, a MOD whose tag lies in the next.
        const Bytes small = mod("Small", 4);
        // The IT's four-byte signature is split 2 and 2 across the first step boundary. The MOD's
        // tag at +1080 falls at 2 MiB + 580, inside the next step. The S3M's signature at 44 falls
        // at 3 MiB + 14.
        const Bytes file = test::containerOf({{kMiB - 2, test::buildIt({.title = "Split"})},
                                              {2 * kMiB - 500, small},
                                              {3 * kMiB - 30, test::buildS3m({.title = "Split S3M"})}},
                                             4 * kMiB);
        cases.push_back(
            {"modules across the scan's steps",
             file,
             {{ModuleKind::IT, kMiB - 2, test::buildIt({.title = "Split"}).size(), 0, "Split"},
              {ModuleKind::MOD, 2 * kMiB - 500, small.size(), 0, "Small"},
              {ModuleKind::S3M, 3 * kMiB - 30, test::buildS3m({.title = "Split S3M"}).size(), 0, "Split S3M"}}});
    }
    {
        // An S3M's signature at 44 and an IT's "IMPM" at the same start: IT is tried first.
        Bytes both = test::buildIt({.title = "Both"});
        const Bytes file = both + test::junk(100, 14);
        // "M.K." at offset 0 would put a MOD's start 1080 bytes before the file, so it yields
        // nothing, and the IT is expected at 4.
        cases.push_back({"a module at the very start and a MOD tag too early",
                         "M.K." + file,
                         {{ModuleKind::IT, 4, both.size(), 0, "Both"}}});
    }
    {
        cases.push_back({"empty file", "", {}});
        // More than three steps of junk, the last one partial, with nothing to find.
        cases.push_back({"only junk", test::junk(3 * kMiB + 17, 15), {}});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Several, ModuleScannerTest, testing::ValuesIn(severalCases()), test::formatCaseName);

// --- OpenMPT's extension blocks ------------------------------------------------------------------

std::vector<FormatCase> extensionCases() {
    std::vector<FormatCase> cases;
    const Bytes it = fullIt("Extended IT");
    // Two lists of property blocks with a count between them. The scanner is expected to add all
    // of these bytes to the module's length.
    const Bytes properties = test::openMptProperties({{"VE..", "ab"}, {"MiP.", "c"}}, 2,
                                                     {{"DT..", "\x7d\x01"}, {"RPB.", "\x04\x01\x02\x03"}});
    // The 100 junk bytes after the blocks stay outside the module.
    cases.push_back({"IT keeps its property blocks",
                     test::junk(3, 16) + it + properties + test::junk(100, 17),
                     {{ModuleKind::IT, 3, it.size() + properties.size(), 0, "Extended IT"}}});
    const Bytes second = test::buildIt({.title = "Next"});
    // The second IT is expected right after the blocks, so the blocks must not run over into it.
    cases.push_back({"IT property blocks end where the next module starts",
                     it + properties + second,
                     {{ModuleKind::IT, 0, it.size() + properties.size(), 0, "Extended IT"},
                      {ModuleKind::IT, it.size() + properties.size(), second.size(), 0, "Next"}}});
    // Cutting one byte from the last block drops that whole block, 10 bytes, from the length, and
    // the module is not reported as missing any bytes.
    cases.push_back({"a property block cut by the end of the file is left out",
                     it + properties.substr(0, properties.size() - 1),
                     {{ModuleKind::IT, 0, it.size() + properties.size() - 10, 0, "Extended IT"}}});

    const Bytes xm = fullXm("Extended XM");
    // Known chunk IDs that may follow an XM. All of them are expected to count toward the module's
    // length, before its property blocks.
    const Bytes chunks = test::xmChunk("text", "Song message") + test::xmChunk("MIDI", Bytes(10, 'm')) +
                         test::xmChunk("PNAM", Bytes(64, '\0')) + test::xmChunk("CNAM", Bytes(40, 'c')) +
                         test::xmChunk("CHFX", Bytes(24, '\0')) + test::xmChunk("FX00", Bytes(50, 'p'));
    const Bytes xmProperties = test::openMptProperties({{"VE..", "x"}}, 4, {{"DT..", "\x7d\x01"}});
    cases.push_back({"XM keeps its chunks and property blocks",
                     test::junk(9, 18) + xm + chunks + xmProperties + test::junk(64, 19),
                     {{ModuleKind::XM, 9, xm.size() + chunks.size() + xmProperties.size(), 0, "Extended XM"}}});
    // The unknown "abcd" chunk stops the extension walk, so the known chunks after it are left out
    // as well.
    cases.push_back({"an unknown XM chunk ends the module",
                     xm + test::xmChunk("abcd", "what") + chunks,
                     {{ModuleKind::XM, 0, xm.size(), 0, "Extended XM"}}});
    // Blocks after an S3M are not counted, so the module keeps its own size.
    cases.push_back({"no blocks after an S3M",
                     fullS3m("Plain") + properties,
                     {{ModuleKind::S3M, 0, fullS3m("Plain").size(), 0, "Plain"}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Extensions, ModuleScannerTest, testing::ValuesIn(extensionCases()), test::formatCaseName);

// --- Truncated modules and cuts before a header --------------------------------------------------

std::vector<FormatCase> truncationCases() {
    std::vector<FormatCase> cases;
    using test::addCut;
    using test::addGone;

    // addCut expects a truncated module ending at the cut. addGone expects no module at all,
    // because a header the scanner needs is lost.
    const Bytes it = fullIt("Cut IT");
    addCut(cases, "IT cut in its last sample's data", ModuleKind::IT, it, it.size() - 100, "Cut IT");
    addCut(cases, "IT cut one byte short", ModuleKind::IT, it, it.size() - 1, "Cut IT");
    // The last samples are compressed: a cut in their blocks hides the byte counts of the blocks after it.
    const Bytes compressed =
        test::buildIt({.title = "Packed", .samples = {{.length = 70000, .encoding = ItSample::Encoding::Compressed}}});
    // The 70000 samples are stored as two blocks of 2 + 36864 bytes and a last one of 2 + 5022.
    // dataAt is where the first block's two-byte count begins.
    const std::size_t dataAt = compressed.size() - (2 + 36864) * 2 - (2 + 5022);
    addCut(cases, "IT cut inside a compressed block", ModuleKind::IT, compressed, compressed.size() - 10, "Packed");
    // The cut lands one byte into the second block's two-byte count, just past the first block, so
    // neither the second nor the third block's size can be read.
    addCut(cases, "IT cut before a block's byte count", ModuleKind::IT, compressed, dataAt + 2 + 36864 + 1, "Packed",
           true);
    const Bytes outOfOrder = fullIt("Headers last", true);
    // With the headers stored after the data, losing the last 10 bytes cuts the sample headers,
    // and the module is rejected.
    addGone(cases, "IT cut in its sample headers", outOfOrder, outOfOrder.size() - 10);
    // One byte short of the 0xC0-byte header.
    addGone(cases, "IT cut in its header", it, 0xC0 - 1);
    // 8 bytes past the header, inside the pointer tables that follow it.
    addGone(cases, "IT cut in its pointer tables", it, 0xC0 + 8);
    // Patterns are not headers: a cut pattern is a truncated module.
    const Bytes itPatternsLast = test::buildIt({.title = "Notes last", .patterns = 3});
    addCut(cases, "IT cut in its last pattern", ModuleKind::IT, itPatternsLast, itPatternsLast.size() - 20,
           "Notes last");

    const Bytes s3m = fullS3m("Cut S3M");
    addCut(cases, "S3M cut in its sample data", ModuleKind::S3M, s3m, s3m.size() - 33, "Cut S3M");
    const Bytes s3mPatternsLast = fullS3m("Rows cut", true);
    // 3 empty rows hidden by the cut: the walk knows only that each needs its end byte.
    addCut(cases, "S3M cut in its last pattern's rows", ModuleKind::S3M, s3mPatternsLast, s3mPatternsLast.size() - 3,
           "Rows cut");
    // Cuts 66 bytes from the end of the same walked S3M, inside the note data, and passes the same
    // extra flag as the IT cut before a block's byte count.
    addCut(cases, "S3M cut in a note", ModuleKind::S3M, s3mPatternsLast, s3mPatternsLast.size() - 64 - 2, "Rows cut",
           true);
    // An offset past the 0x60-byte header, in the instrument area, so the module is gone rather
    // than cut.
    addGone(cases, "S3M cut in its instruments", s3m, 0x60 + 8 + 2 * 8 + 32 + 40);
    addGone(cases, "S3M cut in its panning table", s3m, 0x60 + 4 + 2 * 8 + 10);

    const Bytes xm = test::buildXm({.title = "Cut XM", .instruments = {{{{.length = 5000}}}}});
    // Leaves 1000 of the sample's 5000 data bytes.
    addCut(cases, "XM cut in its sample data", ModuleKind::XM, xm, xm.size() - 4000, "Cut XM");
    const Bytes xmAdpcm = test::buildXm({.title = "Cut ADPCM", .instruments = {{{{.length = 5000, .adpcm = true}}}}});
    addCut(cases, "XM cut in ADPCM data", ModuleKind::XM, xmAdpcm, xmAdpcm.size() - 1, "Cut ADPCM");
    const Bytes xmNoInstruments = test::buildXm({.title = "Patterns only", .patterns = 2});
    addCut(cases, "XM cut in its last pattern", ModuleKind::XM, xmNoInstruments, xmNoInstruments.size() - 5,
           "Patterns only");
    // 20 bytes before the 5000 data bytes, inside the sample header.
    addGone(cases, "XM cut in its sample header", xm, xm.size() - 5000 - 20);
    // Back past the sample header's 40 bytes and 100 more, inside the instrument header.
    addGone(cases, "XM cut in its instrument header", xm, xm.size() - 5000 - 40 - 100);
    // 336 is where the first pattern header begins here, so the cut is 5 bytes into it.
    addGone(cases, "XM cut in a pattern header", xmNoInstruments, 336 + 5);
    addGone(cases, "XM cut in its header", xm, 300);

    const Bytes mod4 = mod("Cut MOD", 4, {1000});
    addCut(cases, "MOD cut in its sample data", ModuleKind::MOD, mod4, mod4.size() - 1999, "Cut MOD");
    // 1084 is the 1080-byte lead plus the four-byte tag. The cut is 100 bytes into the pattern
    // data.
    addCut(cases, "MOD cut in its patterns", ModuleKind::MOD, mod4, 1084 + 100, "Cut MOD");
    // The tag covers bytes 1080 to 1083, so a file of 1083 bytes loses its last tag byte and no
    // MOD is found.
    addGone(cases, "MOD cut before its tag ends", mod4, 1083);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Truncated, ModuleScannerTest, testing::ValuesIn(truncationCases()), test::formatCaseName);

// --- Files over 4 GiB ----------------------------------------------------------------------------

std::size_t findBytes(const Bytes& in, std::string_view what) {
    // A miss is recorded as a test failure, but npos is still returned to the caller.
    const std::size_t at = in.find(what);
    EXPECT_NE(at, Bytes::npos);
    return at;
}

TEST(ModuleScannerLarge, OffsetsAndLengthsOver4GiB) {
    // An IT whose one 16-bit stereo sample is 4.5 GiB of zeros, then an XM past 4 GiB, then a MOD
    // cut by the end of the file. Only the headers are real bytes; the rest of the file is sparse.
    Bytes it = test::buildIt({.title = "Huge", .samples = {{.length = 1, .sixteenBit = true, .stereo = true}}});
    // The sample's length field sits at 0x30 in its "IMPS" header. 0x48000000 frames of 4 bytes
    // each (16-bit stereo) is 0x120000000 bytes, which is 4.5 GiB.
    const std::size_t header = findBytes(it, "IMPS");
    const std::uint32_t frames = 0x48000000;
    it.replace(header + 0x30, 4, test::u32le(frames));
    const std::uint64_t itAt = 1000;
    // The builder wrote one 4-byte frame. Its 4 bytes are taken off and replaced by the full data
    // length, and the placed copy below drops them too, so the data is sparse zeros.
    const std::uint64_t itLength = it.size() - 4 + std::uint64_t{frames} * 4;
    const Bytes xm = fullXm("Far");
    const std::uint64_t xmAt = itAt + itLength + 12345;
    const Bytes mod4 = mod("Last", 4, {5000});
    const std::uint64_t modAt = xmAt + xm.size() + 3 * kMiB + 1;
    // The file ends 777 bytes short of the MOD's end, so the MOD is expected with that many bytes
    // missing.
    const std::uint64_t size = modAt + mod4.size() - 777;
    MemoryFile file(size, {{itAt, it.substr(0, it.size() - 4)}, {xmAt, xm}, {modAt, mod4}});

    const ScanResult result = scanFile(file, size);
    ASSERT_TRUE(result.ok) << result.error;
    expectModules(result.modules, {{ModuleKind::IT, itAt, itLength, 0, "Huge"},
                                   {ModuleKind::XM, xmAt, xm.size(), 0, "Far"},
                                   {ModuleKind::MOD, modAt, mod4.size() - 777, 777, "Last"}});
    // Only the headers may be read: no read may pass the end, none may exceed two steps, and less
    // than 16 MiB may be read in total across a 4.5 GiB sample.
    EXPECT_FALSE(file.readPastEnd);
    EXPECT_LE(file.largestRead, 2 * kMiB);
    EXPECT_LT(file.bytesRead, 16 * kMiB) << "the sample data of an accepted module is not read";
}

TEST(ModuleScannerLarge, TruncationOver4GiB) {
    Bytes it = test::buildIt({.title = "Cut huge", .samples = {{.length = 1, .sixteenBit = true}}});
    const std::size_t header = findBytes(it, "IMPS");
    it.replace(header + 0x30, 4, test::u32le(0xFFFFFFFF));
    // 0xFFFFFFFF 16-bit frames is 8589934590 bytes, but the file is 5 GiB (5368709120 bytes). The
    // module is expected to fill the file and report wanted - size bytes missing.
    const std::uint64_t wanted = it.size() - 2 + std::uint64_t{0xFFFFFFFF} * 2;
    const std::uint64_t size = std::uint64_t{5} << 30;
    MemoryFile file(size, {{0, it.substr(0, it.size() - 2)}});
    const ScanResult result = scanFile(file, size);
    ASSERT_TRUE(result.ok) << result.error;
    expectModules(result.modules, {{ModuleKind::IT, 0, size, wanted - size, "Cut huge"}});
}

// --- Stopping, progress and read errors ----------------------------------------------------------

TEST(ModuleScannerControl, StopsWhenTheCallbacksSaySo) {
    // Two ITs, at 100 and at 20 MiB, in a 40 MiB file, scanned twice with the same scanner object.
    const Bytes file = test::containerOf(
        {{100, test::buildIt({.title = "One"})}, {20 * kMiB, test::buildIt({.title = "Two"})}}, 40 * kMiB);
    MemoryFile memory(file);
    ModuleScanner scanner;
    std::string error;
    int modules = 0;
    // The found callback returns false on the first module, and the scan is still expected to
    // return true having reported only that one.
    ASSERT_TRUE(scanner.scan(
        memory, file.size(), [&](const FoundModule&) { return ++modules < 1; }, [](std::uint64_t) { return true; },
        error));
    EXPECT_EQ(modules, 1);

    modules = 0;
    std::vector<std::uint64_t> progress;
    // This time the progress callback refuses once 10 MiB has been scanned. The last report must
    // lie between 10 and 20 MiB, before the second IT is reached.
    ASSERT_TRUE(scanner.scan(
        memory, file.size(),
        [&](const FoundModule&) {
            ++modules;
            return true;
        },
        [&](std::uint64_t scanned) {
            progress.push_back(scanned);
            return scanned < 10 * kMiB;
        },
        error));
    EXPECT_EQ(modules, 1) << "the scan stopped before the second module";
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_GE(progress.back(), 10 * kMiB);
    EXPECT_LT(progress.back(), 20 * kMiB);
}

TEST(ModuleScannerControl, ReportsProgressToTheEnd) {
    // 20 MiB and 5 bytes of junk, so the scan needs several steps and the last one is only 5
    // bytes.
    const Bytes file = test::junk(20 * kMiB + 5, 22);
    MemoryFile memory(file);
    std::vector<std::uint64_t> progress;
    std::string error;
    ASSERT_TRUE(ModuleScanner().scan(
        memory, file.size(), [](const FoundModule&) { return true; },
        [&](std::uint64_t scanned) {
            progress.push_back(scanned);
            return true;
        },
        error));
    ASSERT_GE(progress.size(), 2u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The final report must equal the whole size, the partial last step included.
    EXPECT_EQ(progress.back(), file.size());
}

struct FailureCase {
    std::string description;
    Bytes file;
    // Offset at which the MemoryFile fails. UINT64_MAX means no injected failure.
    std::uint64_t failAt;
    std::uint64_t claimedSize; ///< 0: the file's own size
    int modulesBefore;         ///< found before the failure
};

// Lets gtest print a failing case by its description instead of a dump of its bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.description;
}

class ModuleScannerFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(ModuleScannerFailureTest, FailsWithTheReason) {
    const FailureCase& c = GetParam();
    MemoryFile file(c.file);
    file.failAt = c.failAt;
    // A claimed size larger than the bytes makes the file end early without any injected failure.
    const ScanResult result = scanFile(file, c.claimedSize != 0 ? c.claimedSize : c.file.size());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    // Only an injected failure has a fixed message. An early end may give any non-empty error.
    if (c.failAt != UINT64_MAX) {
        EXPECT_EQ(result.error, "Input/output error");
    }
    // Modules reported before the failure are kept, and their number must match exactly.
    EXPECT_EQ(static_cast<int>(result.modules.size()), c.modulesBefore);
}

std::vector<FailureCase> failureCases() {
    // The far IT keeps 3 MiB of data before its sample headers, so checking it needs bytes well
    // past the step in which it starts.
    const Bytes first = test::buildIt({.title = "Before"});
    // Sample headers stored after 3 MiB of sample data: checking them reads outside the scan's chunk.
    const Bytes far = test::buildIt(
        {.title = "Far headers", .samples = {{.length = 3 * 1024 * 1024, .fill = "abc"}}, .dataFirst = true});
    // The first IT is at 10 and the far one at 1 MiB, with 100 junk bytes after it.
    const Bytes file = test::containerOf({{10, first}, {kMiB, far}}, kMiB + far.size() + 100);
    // The cases, in order: a failure on the very first read; a failure at 3 MiB + 5, inside the
    // fourth step of plain junk; a failure 40 bytes before the far IT's end, among its headers,
    // after the first IT was reported; and a claimed size 3 MiB beyond a whole IT, expected to
    // fail with no module reported.
    return {
        {"the first read", file, 0, 0, 0},
        {"a later chunk", test::junk(5 * kMiB, 23), 3 * kMiB + 5, 0, 0},
        {"a header outside the chunk", file, kMiB + far.size() - 40, 0, 1},
        {"a file shorter than its size", first, UINT64_MAX, first.size() + 3 * kMiB, 0},
    };
}

// Each test is named after its case's description through test::caseName.
INSTANTIATE_TEST_SUITE_P(ReadErrors, ModuleScannerFailureTest, testing::ValuesIn(failureCases()),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return test::caseName(info.param.description);
                         });

} // namespace
} // namespace zendrow

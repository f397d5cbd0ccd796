/*
 * Tests archive::openZip through test::runReader on files built by ZipBuilder, often with junk
 * before or after the zip. Each expected visitor call is rebuilt as a VisitEvent from the member's
 * method, name and data offset in the file, and expectEvents compares their text lines first, then
 * the bytes. The suites cover whole zips of every member kind, files cut short, reads that fail,
 * local headers that only look like a zip, and the budget and stopping limits. Most runs also
 * check where the reader says the walk ends.
 */
#include "archive/zip_archive.h"

#include <functional>

#include <gtest/gtest.h>

#include "tests/support/archive_reader_run.h"
#include "tests/support/memory_file.h"
#include "tests/support/module_builder.h"
#include "tests/support/zip_builder.h"

namespace zendrow {
namespace {

using namespace std::string_literals;
using test::Bytes;
using test::VisitEvent;
using test::ZipBuilder;
using test::ZipMember;

// Each song is built once, on first use, and shared by every case that refers to it.
const Bytes& itSong() {
    static const Bytes bytes = test::buildIt({.title = "Zipped IT", .samples = {{.length = 3000, .fill = "\x10\x30"}}});
    return bytes;
}
const Bytes& xmSong() {
    static const Bytes bytes =
        test::buildXm({.title = "Zipped XM", .instruments = {{.samples = {{.length = 5000, .fill = "\x01\x7f"}}}}});
    return bytes;
}
const Bytes& modSong() {
    static const Bytes bytes = test::buildMod({.title = "Zipped MOD", .sampleWords = {1500}, .fill = "\x22\x44"});
    return bytes;
}
const Bytes& s3mSong() {
    static const Bytes bytes = test::buildS3m({.title = "Zipped S3M", .samples = {{.length = 2500, .fill = "\x05"}}});
    return bytes;
}

/// An IT module with junk behind it, so that its deflate stream has several blocks.
const Bytes& longSong() {
    static const Bytes bytes = itSong() + test::junk(200000, 7);
    return bytes;
}

using Options = test::ReaderOptions;
using Opened = test::ReaderRun;

// start is where the reader is run in the file, the offset of the zip's first signature in these
// tests.
Opened openZipIn(const Bytes& file, std::uint64_t start, const Options& options = {}) {
    return test::runReader(archive::openZip, file, start, options);
}

// Gives the method text the reader puts in an event's place for a zip method number; any number
// not listed gives "?".
std::string methodText(std::uint16_t method) {
    switch (method) {
    case 0:
        return "stored";
    case 8:
        return "deflate";
    case 9:
        return "deflate64";
    case 12:
        return "bzip2";
    case 99:
        return "aes";
    default:
        return "?";
    }
}

/// One call the reader should make: member (reason empty) or notOpened, for member number index.
struct Expect {
    // Index into the ZipBuilder's members, and with it into the BuiltZip's dataOffsets.
    std::size_t index = 0;
    std::string reason{};              ///< empty: visitor.member
    std::optional<Bytes> bytes{};      ///< what visitor.member gets; the member's data by default
    std::optional<std::string> name{}; ///< as UTF-8; the stored name by default
    bool partial = false;              ///< visitor.member gets a beginning of the data, of any size
};

Expect opened(std::size_t index) {
    return {index};
}
Expect refused(std::size_t index, std::string reason) {
    return {index, std::move(reason)};
}

/// Compares what the reader did with what was expected, bytes included.
void expectEvents(const Opened& got, const std::vector<Expect>& expected, const ZipBuilder& zip,
                  const test::BuiltZip& built, std::uint64_t before) {
    std::vector<std::string> want;
    std::vector<Bytes> wantBytes;
    // The size of a partial member is the decompressor's business: only its bytes are compared.
    auto sizeLeftOut = [](std::string line) { return line.substr(0, line.rfind(": ")); };
    for (const Expect& e : expected) {
        const ZipMember& m = zip.members[e.index];
        // The event's offset is the member's data offset within the built zip plus before, the
        // junk ahead of it, so expected offsets count from the start of the file.
        VisitEvent event{e.reason.empty(),
                         {"zip", methodText(m.method), e.name.value_or(m.name), before + built.dataOffsets[e.index]},
                         e.reason,
                         e.bytes.value_or(m.data)};
        want.push_back(e.partial ? sizeLeftOut(event.line()) : event.line());
        wantBytes.push_back(event.bytes);
    }
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < got.events.size(); ++i) {
        // A received event beyond the expected ones is never treated as partial; its extra line
        // then fails the comparison below.
        const bool partial = i < expected.size() && expected[i].partial;
        lines.push_back(partial ? sizeLeftOut(got.events[i].line()) : got.events[i].line());
    }
    // ASSERT ends the check here when the lines differ, so the byte checks below run only when the
    // counts match and expected[i] is in range.
    ASSERT_EQ(lines, want);
    for (std::size_t i = 0; i < got.events.size(); ++i) {
        if (!got.events[i].member)
            continue;
        const Bytes& bytes = got.events[i].bytes;
        // A partial member must bring a non-empty proper prefix of the member's data; its length
        // is not fixed.
        if (expected[i].partial)
            EXPECT_TRUE(!bytes.empty() && bytes.size() < wantBytes[i].size() &&
                        wantBytes[i].compare(0, bytes.size(), bytes) == 0)
                << "bytes of " << lines[i];
        else
            EXPECT_TRUE(bytes == wantBytes[i]) << "bytes of " << lines[i];
    }
    EXPECT_FALSE(got.sizeMismatch);
    EXPECT_FALSE(got.readPastEnd);
}

// --- Zips whole: every kind of member, and where a zip may lie -------------------------------------

/// Where the walk should end, counted in the file.
enum class EndAt { ZipEnd, DirectoryStart, DataOfFirst };

struct ZipCase {
    const char* description;
    ZipBuilder zip;
    std::vector<Expect> expected;
    std::size_t before = 0; ///< junk before the zip
    std::size_t after = 0;  ///< junk after it
    std::vector<std::string> passwords{};
    EndAt end = EndAt::ZipEnd;
    // Runs on the built bytes before junk is added, so built's offsets still describe the layout
    // the builder wrote.
    std::function<void(test::BuiltZip&)> alter{};
    std::optional<std::size_t> stopAfterMembers{};
};

void PrintTo(const ZipCase& c, std::ostream* os) {
    *os << c.description;
}

class ZipMembersTest : public testing::TestWithParam<ZipCase> {};

TEST_P(ZipMembersTest, HandsEachMemberOrSaysWhyNot) {
    const ZipCase& c = GetParam();
    test::BuiltZip built = c.zip.build();
    if (c.alter)
        c.alter(built);
    const Bytes file = test::junk(c.before, 3) + built.bytes + test::junk(c.after, 5);
    // Each case runs twice, with the whole rest of the file peekable and with only the 4-byte
    // signature, and must give the same events and end both times.
    for (const std::size_t peek : {SIZE_MAX, std::size_t{4}}) {
        SCOPED_TRACE(peek == 4 ? "peek of the signature only" : "peek of the whole rest");
        const Opened got =
            openZipIn(file, c.before, {.passwords = c.passwords, .peek = peek, .stopAfterMembers = c.stopAfterMembers});
        expectEvents(got, c.expected, c.zip, built, c.before);
        // ZipEnd is just past the zip's last byte, before any trailing junk; DirectoryStart is for
        // cases whose central directory is not taken; DataOfFirst is where the first member's data
        // begins.
        const std::uint64_t end = c.end == EndAt::ZipEnd           ? c.before + built.bytes.size()
                                  : c.end == EndAt::DirectoryStart ? c.before + built.centralStart
                                                                   : c.before + built.dataOffsets[0];
        EXPECT_EQ(got.end, std::optional<std::uint64_t>(end));
    }
}

ZipMember stored(std::string name, Bytes data) {
    return {.name = std::move(name), .data = std::move(data), .method = 0};
}
ZipMember deflated(std::string name, Bytes data) {
    return {.name = std::move(name), .data = std::move(data), .method = 8};
}
// The member is taken by value, so the change applies to a copy and the shared members in zipCases
// stay as they were.
template <typename Change> ZipMember with(ZipMember member, Change change) {
    change(member);
    return member;
}

std::vector<ZipCase> zipCases() {
    const ZipMember it = deflated("music/intro.it", itSong());
    const ZipMember xm = deflated("music/boss.xm", xmSong());
    const ZipMember mod = deflated("MUSIC/TITLE.MOD", modSong());
    const ZipMember s3m = stored("theme.s3m", s3mSong());
    auto zip64 = [](ZipMember m) { return with(m, [](ZipMember& z) { z.zip64 = true; }); };
    // When signature is false, the descriptor is written without its optional signature.
    auto described = [](ZipMember m, bool signature = true) {
        return with(m, [signature](ZipMember& z) {
            z.descriptor = true;
            z.descriptorSignature = signature;
        });
    };
    // The password is captured by reference, which holds because with calls the change before
    // locked returns.
    auto locked = [](ZipMember m, std::string password) {
        return with(m, [&password](ZipMember& z) { z.password = password; });
    };
    auto packedAs = [](ZipMember m, std::uint16_t method, Bytes packed) {
        return with(m, [&](ZipMember& z) {
            z.method = method;
            z.packed = packed;
        });
    };
    // The stated CRC differs from the data's real CRC-32 in the lowest bit only.
    auto wrongCrc = [](ZipMember m) { return with(m, [](ZipMember& z) { z.statedCrc = test::crc32Of(z.data) ^ 1; }); };
    // The first 100000 bytes of longSong, all the broken deflate member below still yields before
    // its data breaks.
    const Bytes firstPart = longSong().substr(0, 100000);

    return {
        {"one stored member", {{s3m}}, {opened(0)}},
        {"deflated members", {{it, xm, mod}}, {opened(0), opened(1), opened(2)}},
        {"zip64 fields and end records", {{zip64(it), zip64(s3m)}, true, true}, {opened(0), opened(1)}},
        {"glued after other bytes, offsets from the zip's start", {{it, s3m}}, {opened(0), opened(1)}, 5001},
        {"glued after other bytes, offsets from the file's start",
         {{it, s3m}, true, false, "", 5001},
         {opened(0), opened(1)},
         5001},
        {"inside other bytes, with a comment",
         {{xm, mod}, true, false, "made by hand"},
         {opened(0), opened(1)},
         777,
         3001},
        {"data descriptors, central directory gives the sizes",
         {{described(it), described(s3m), described(xm, false)}},
         {opened(0), opened(1), opened(2)}},
        {"data descriptors without central directory",
         {{described(it), described(xm, false), mod}, false},
         {opened(0), opened(1), opened(2)},
         0,
         400},
        {"zip64 data descriptors without central directory",
         {{described(zip64(it)), described(zip64(xm), false)}, false},
         {opened(0), opened(1)}},
        {"stored member with a descriptor and no central directory",
         {{described(s3m), it}, false},
         {refused(0, "damaged: the size of a stored member is not given")},
         0,
         0,
         {},
         EndAt::DataOfFirst},
        {"UTF-8 name",
         {{with(it,
                [](ZipMember& m) {
                    m.name = "M\xc3\xbcsik/\xe2\x99\xaa intro.it";
                    m.utf8 = true;
                })}},
         {opened(0)}},
        {"UTF-8 flag on a name that is no UTF-8: code page 437",
         {{with(it,
                [](ZipMember& m) {
                    // Not valid UTF-8 despite the flag, so the expected name is these bytes read
                    // as code page 437 and written out as UTF-8.
                    m.name = "\x80\xe9t\xe9.it";
                    m.utf8 = true;
                })}},
         {{0, "", std::nullopt, "\xc3\x87\xce\x98t\xce\x98.it"}}},
        {"code page 437 name",
         {{with(it,
                [](ZipMember& m) {
                    // The literal is split because a hex escape takes every hex digit after it,
                    // and the b and e of "ber" would join the escape.
                    m.name = "M\x9aSIK\\\x81"
                             "ber.it";
                })}},
         {{0, "", std::nullopt,
           "M\xc3\x9cSIK\\\xc3\xbc"
           "ber.it"}}},
        {"folders and empty members are skipped",
         {{stored("music/", ""), deflated("music/empty.txt", ""), stored("empty", ""), it}},
         {opened(3)}},
        {"encrypted, the second password fits",
         {{locked(s3m, "secret"), locked(it, "secret"), locked(described(xm), "secret")}},
         {opened(0), opened(1), opened(2)},
         0,
         0,
         {"wrong", "secret"}},
        {"encrypted with descriptors and no central directory, password fits",
         {{locked(described(it), "secret"), locked(described(xm, false), "secret")}, false},
         {opened(0), opened(1)},
         0,
         0,
         {"secret"}},
        {"encrypted, no password fits",
         {{locked(it, "secret"), locked(s3m, "secret"), mod}},
         {refused(0, kEncrypted), refused(1, kEncrypted), opened(2)},
         0,
         0,
         {"Secret", "secret "}},
        {"encrypted, no password given", {{locked(it, "secret"), mod}}, {refused(0, kEncrypted), opened(1)}},
        {"encrypted with a descriptor, the central directory gives its size",
         {{locked(described(it), "secret"), mod}},
         {refused(0, kEncrypted), opened(1)},
         2000},
        {"encrypted with a descriptor and no central directory: the walk ends there",
         {{locked(described(it), "secret"), mod}, false},
         {refused(0, kEncrypted)},
         0,
         0,
         {},
         EndAt::DataOfFirst},
        {"AES and strong encryption",
         {{with(packedAs(it, 99, test::junk(300)), [](ZipMember& m) { m.extraFlags = 1; }),
           with(packedAs(mod, 0, test::junk(300)), [](ZipMember& m) { m.extraFlags = 1 | 64; }), s3m}},
         {refused(0, kEncrypted), refused(1, kEncrypted), opened(2)}},
        {"unsupported methods",
         {{packedAs(it, 9, test::junk(900)), packedAs(xm, 12, test::junk(900)), s3m}},
         {refused(0, "compression method 9 (deflate64) is not supported"),
          refused(1, "compression method 12 (bzip2) is not supported"), opened(2)}},
        {"deflated member with a wrong CRC is reported",
         {{wrongCrc(it), s3m}},
         {refused(0, "damaged: CRC-32 mismatch"), opened(1)}},
        {"stored member with a wrong CRC is searched all the same", {{wrongCrc(s3m), it}}, {opened(0), opened(1)}},
        {"deflate data that breaks: the part before is searched, the walk goes on",
         {{with(
               deflated("long.it", longSong()),
               [&firstPart](ZipMember& m) { m.packed = test::deflateUnfinished(firstPart) + "\x06" + test::junk(50); }),
           s3m}},
         {{0, "", firstPart}, refused(0, "damaged: bad deflate data"), opened(1)}},
        {"a central directory that does not match is not the zip's",
         {{it, s3m}},
         {opened(0), opened(1)},
         0,
         0,
         {},
         EndAt::DirectoryStart,
         [](test::BuiltZip& built) { built.bytes[built.centralStart + 46] ^= 0x20; }},
        {"a central entry's comment that runs past the end of the file",
         {{it, s3m}},
         {opened(0), opened(1)},
         0,
         0,
         {},
         EndAt::DirectoryStart,
         [](test::BuiltZip& built) {
             // The last central directory entry in the built zip.
             const std::size_t last = built.bytes.rfind("PK\x01\x02"s);
             // Offset 32 of a central directory entry is its comment length; 0xffff asks for 65535
             // comment bytes, more than the file holds, so the directory is not taken and the walk
             // ends at its start.
             built.bytes.replace(last + 32, 2, "\xff\xff"s);
         }},
        {"the run stops after the first member", {{it, s3m, mod}}, {opened(0)}, 0, 0, {}, EndAt::DataOfFirst, {}, 1},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, ZipMembersTest, testing::ValuesIn(zipCases()),
                         [](const testing::TestParamInfo<ZipCase>& info) {
                             return test::caseName(info.param.description);
                         });

// --- Zips cut short by the end of the file -------------------------------------------------------

struct TruncatedCase {
    const char* description;
    // The file handed to the reader is built.bytes cut to this length.
    std::function<std::uint64_t(const test::BuiltZip&)> cut; ///< the file's size
    std::vector<Expect> expected;
    /// Where the walk ends; nothing when no zip is taken to start there.
    std::function<std::optional<std::uint64_t>(const test::BuiltZip&, std::uint64_t cut)> end;
};

void PrintTo(const TruncatedCase& c, std::ostream* os) {
    *os << c.description;
}

class ZipTruncatedTest : public testing::TestWithParam<TruncatedCase> {};

// Shared by the truncation and read-failure suites: a deflated member long enough for several
// deflate blocks, a stored member, and a second deflated member.
const ZipBuilder& truncatedZip() {
    static const ZipBuilder zip{
        {deflated("one.it", longSong()), stored("two.xm", xmSong()), deflated("three.mod", modSong())}};
    return zip;
}

TEST_P(ZipTruncatedTest, SearchesWhatCameWholeAndReportsTheCut) {
    const TruncatedCase& c = GetParam();
    const test::BuiltZip built = truncatedZip().build();
    const std::uint64_t cut = c.cut(built);
    const Bytes file = built.bytes.substr(0, cut);
    const Opened got = openZipIn(file, 0);
    expectEvents(got, c.expected, truncatedZip(), built, 0);
    // The expected end depends on the cut, so each case computes it from the built layout.
    EXPECT_EQ(got.end, c.end(built, cut));
}

// A cut at 20 falls inside the 30-byte fixed local header, so no zip is taken. A cut inside the
// 22-byte end record of a zip with no comment makes the walk end at size - 22, after all three
// members.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipTruncatedTest,
    testing::Values(
        TruncatedCase{"inside the first local header",
                      [](const test::BuiltZip&) { return 20; },
                      {},
                      [](const test::BuiltZip&, std::uint64_t) { return std::nullopt; }},
        TruncatedCase{"inside the first member's deflate data",
                      [](const test::BuiltZip& b) { return b.dataOffsets[0] + 100000; },
                      {{.index = 0, .partial = true}, refused(0, "damaged: cut short by the end of the file")},
                      [](const test::BuiltZip&, std::uint64_t cut) { return cut; }},
        TruncatedCase{"inside the second local header",
                      [](const test::BuiltZip& b) { return b.localOffsets[1] + 10; },
                      {opened(0)},
                      [](const test::BuiltZip& b, std::uint64_t) { return b.localOffsets[1]; }},
        TruncatedCase{
            "inside the stored member",
            [](const test::BuiltZip& b) { return b.dataOffsets[1] + 1000; },
            {opened(0), {1, "", xmSong().substr(0, 1000)}, refused(1, "damaged: cut short by the end of the file")},
            [](const test::BuiltZip&, std::uint64_t cut) { return cut; }},
        TruncatedCase{"inside the central directory",
                      [](const test::BuiltZip& b) { return b.centralStart + 50; },
                      {opened(0), opened(1), opened(2)},
                      [](const test::BuiltZip& b, std::uint64_t) { return b.centralStart; }},
        TruncatedCase{"inside the end record",
                      [](const test::BuiltZip& b) { return b.bytes.size() - 5; },
                      {opened(0), opened(1), opened(2)},
                      [](const test::BuiltZip& b, std::uint64_t) { return b.bytes.size() - 22; }}),
    [](const testing::TestParamInfo<TruncatedCase>& info) { return test::caseName(info.param.description); });

// --- Zips whose bytes cannot be read: the failing read is told, not damage ----------------------------

struct ReadFailureCase {
    const char* description;
    ZipBuilder zip;
    // Reads reaching past this offset fail with an I/O error rather than coming up short.
    std::function<std::uint64_t(const test::BuiltZip&)> failAt; ///< reads that reach past this fail
    std::vector<Expect> expected;
    std::vector<std::string> passwords{};
};

void PrintTo(const ReadFailureCase& c, std::ostream* os) {
    *os << c.description;
}

class ZipReadFailureTest : public testing::TestWithParam<ReadFailureCase> {};

TEST_P(ZipReadFailureTest, SaysTheReadFailed) {
    const ReadFailureCase& c = GetParam();
    const test::BuiltZip built = c.zip.build();
    const Opened got = openZipIn(built.bytes, 0, {.passwords = c.passwords, .failAt = c.failAt(built)});
    expectEvents(got, c.expected, c.zip, built, 0);
    // A failed read still ends the walk somewhere, unlike a start where no zip is found.
    EXPECT_TRUE(got.end.has_value());
}

std::vector<ReadFailureCase> readFailureCases() {
    // The read failure's own message, distinct from the "damaged: cut short" reason a truncated
    // file gives.
    const std::string failed = "cannot read: Input/output error";
    const ZipMember locked = with(deflated("one.it", itSong()), [](ZipMember& m) { m.password = "secret"; });
    return {
        {"inside a deflated member",
         truncatedZip(),
         [](const test::BuiltZip& b) { return b.dataOffsets[0] + 5000; },
         {refused(0, failed)}},
        {"inside a stored member",
         truncatedZip(),
         [](const test::BuiltZip& b) { return b.dataOffsets[1] + 1000; },
         {opened(0), refused(1, failed)}},
        {"inside an encrypted member's header",
         {{locked}},
         [](const test::BuiltZip& b) { return b.dataOffsets[0] + 6; },
         {refused(0, failed)},
         {"secret"}},
        {"inside an encrypted member's data",
         {{locked}},
         [](const test::BuiltZip& b) { return b.dataOffsets[0] + 100; },
         {refused(0, failed)},
         {"secret"}},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, ZipReadFailureTest, testing::ValuesIn(readFailureCases()),
                         [](const testing::TestParamInfo<ReadFailureCase>& info) {
                             return test::caseName(info.param.description);
                         });

// --- Bytes that only look like a zip ---------------------------------------------------------------

/// A local header with the given fields, its name, then packed bytes of data.
Bytes localHeader(std::uint16_t version, std::uint16_t flags, std::uint16_t method, std::uint32_t packed,
                  std::uint32_t unpacked, const Bytes& name, std::uint16_t extraLength = 0) {
    // The fixed 30-byte local header in the standard zip order: signature, version needed, flags,
    // method, the time-date and CRC fields filled with fixed values, both sizes, and the name and
    // extra lengths, then the name. The extra bytes themselves are not written.
    return "PK\x03\x04" + test::u16le(version) + test::u16le(flags) + test::u16le(method) + test::u32le(0x5a217a31) +
           test::u32le(0x12345678) + test::u32le(packed) + test::u32le(unpacked) +
           test::u16le(static_cast<std::uint16_t>(name.size())) + test::u16le(extraLength) + name;
}

struct FalseCase {
    const char* description;
    Bytes candidate;
    bool atTheEnd = false; ///< nothing after the candidate
};

void PrintTo(const FalseCase& c, std::ostream* os) {
    *os << c.description;
}

class ZipFalseSignatureTest : public testing::TestWithParam<FalseCase> {};

TEST_P(ZipFalseSignatureTest, GivesNothingAndReadsLittle) {
    const FalseCase& c = GetParam();
    // The candidate starts at 1001, after junk, and unless atTheEnd is set it is followed by 5000
    // more junk bytes.
    const Bytes file = test::junk(1001) + c.candidate + (c.atTheEnd ? Bytes() : test::junk(5000, 9));
    for (const std::size_t peek : {SIZE_MAX, std::size_t{4}}) {
        SCOPED_TRACE(peek == 4 ? "peek of the signature only" : "peek of the whole rest");
        const Opened got = openZipIn(file, 1001, {.peek = peek});
        EXPECT_EQ(got.end, std::nullopt);
        EXPECT_TRUE(got.events.empty());
        // With the whole rest peeked, the reader may read nothing more; with only the signature
        // peeked, it may read up to 94 bytes, the 30-byte fixed header and 64 more.
        EXPECT_LE(got.bytesRead, peek == 4 ? 30 + 64u : 0u);
        EXPECT_FALSE(got.readPastEnd);
    }
}

// Apart from the signature and the cut header, each candidate is a complete header with a single
// odd field. Examples: method 0 with sizes 100 and 300, 3000 packed bytes for 300 unpacked, or an
// extra length of 60000 against the 5000 bytes that follow.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipFalseSignatureTest,
    testing::Values(FalseCase{"signature alone", "PK\x03\x04"},
                    FalseCase{"header cut by the end of the file", localHeader(20, 0, 8, 10, 10, "a").substr(0, 25),
                              true},
                    FalseCase{"version from no zip writer", localHeader(0xc814, 0, 8, 100, 300, "song.it")},
                    FalseCase{"unknown method", localHeader(20, 0, 7, 100, 300, "song.it")},
                    FalseCase{"reserved flag bits", localHeader(20, 0x8000, 8, 100, 300, "song.it")},
                    FalseCase{"no name", localHeader(20, 0, 8, 100, 300, "")},
                    FalseCase{"control character in the name", localHeader(20, 0, 8, 100, 300, "so\x01ng.it")},
                    FalseCase{"stored sizes that differ", localHeader(20, 0, 0, 100, 300, "song.it")},
                    FalseCase{"deflate packed far bigger than unpacked", localHeader(20, 0, 8, 3000, 300, "song.it")},
                    FalseCase{"name and extra past the end of the file", localHeader(20, 0, 8, 1, 1, "s", 60000)}),
    [](const testing::TestParamInfo<FalseCase>& info) { return test::caseName(info.param.description); });

// --- What a zip may cost: the budget and the run stopping ---------------------------------------------

struct LimitCase {
    const char* description;
    ZipBuilder zip;
    std::vector<Expect> expected;
    Options options;
    bool budgetSpent = false;
    // The default puts no bound on the bytes read.
    std::uint64_t maxBytesRead = UINT64_MAX;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.description;
}

class ZipLimitsTest : public testing::TestWithParam<LimitCase> {};

TEST_P(ZipLimitsTest, StaysWithinTheBudgetAndStopsWhenTold) {
    const LimitCase& c = GetParam();
    const test::BuiltZip built = c.zip.build();
    const Opened got = openZipIn(built.bytes, 0, c.options);
    expectEvents(got, c.expected, c.zip, built, 0);
    EXPECT_TRUE(got.end.has_value());
    // Whether the run should end with the budget spent, as a claimed size refused unread does not
    // spend it.
    EXPECT_EQ(got.budgetSpent, c.budgetSpent);
    EXPECT_LE(got.bytesRead, c.maxBytesRead);
}

std::vector<LimitCase> limitCases() {
    // 16 MiB of zeros, which deflate packs small, so unpacking them is what exhausts a 1 MiB
    // budget.
    const Bytes zeros(std::size_t{16} << 20, '\0');
    const ZipMember it = deflated("intro.it", itSong());
    const ZipMember bomb = deflated("zeros.bin", zeros);
    // The first case claims 0xF0000000 unpacked bytes, 3.75 GiB, against a 1 MiB budget, so it is
    // refused after reading at most 4096 bytes; the stored member after it still opens. The zeros,
    // behind a descriptor with no central directory, are refused after at most 64 KiB and 100
    // bytes are read.
    return {
        {"a member that claims a huge size is refused unread",
         {{with(it, [](ZipMember& m) { m.statedUnpacked = 0xF0000000; }), stored("theme.s3m", s3mSong())}, true, false},
         {refused(0, kOverTheLimit), opened(1)},
         {.budget = 1 << 20},
         false,
         4096},
        {"zeros that unpack past the budget stop at the limit",
         {{with(bomb, [](ZipMember& m) { m.descriptor = true; })}, false},
         {refused(0, kOverTheLimit)},
         {.budget = 1 << 20},
         true,
         (std::uint64_t{64} << 10) + 100},
        {"the packed bytes cost budget too",
         {{with(deflated("nothing", ""),
                [](ZipMember& m) {
                    m.descriptor = true;
                    // 10000 repeats of 5 bytes plus 2 make 50002 packed bytes for empty data, so
                    // only the packed bytes can run past the 3000 budget.
                    m.packed = test::repeated("\x00\x00\x00\xff\xff"s, 10000) + "\x03\x00";
                })},
          false},
         {refused(0, kOverTheLimit)},
         {.budget = 3000},
         true},
        {"the run stops while a member unpacks", {{bomb, it}}, {}, {.stopAfterAsks = 1}},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, ZipLimitsTest, testing::ValuesIn(limitCases()),
                         [](const testing::TestParamInfo<LimitCase>& info) {
                             return test::caseName(info.param.description);
                         });

} // namespace
} // namespace zendrow

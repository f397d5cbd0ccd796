#include "archive/zip_archive.h"

#include <functional>

#include <gtest/gtest.h>

#include "tests/support/memory_file.h"
#include "tests/support/module_builder.h"
#include "tests/support/recording_visitor.h"
#include "tests/support/zip_builder.h"

namespace zendrow {
namespace {

using test::Bytes;
using test::VisitEvent;
using test::ZipBuilder;
using test::ZipMember;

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

struct Options {
    std::vector<std::string> passwords{};
    std::uint64_t budget = std::uint64_t{1} << 30;
    std::size_t peek = SIZE_MAX; ///< how much of the file from start the search has in memory
    std::optional<std::size_t> stopAfterMembers{};
    std::optional<std::size_t> stopAfterAsks{};
};

struct Opened {
    std::optional<std::uint64_t> end;
    std::vector<VisitEvent> events;
    std::uint64_t bytesRead = 0;
    bool readPastEnd = false;
    bool sizeMismatch = false;
    std::uint64_t budgetLeft = 0;
    bool budgetSpent = false;
};

Opened openZipIn(const Bytes& file, std::uint64_t start, const Options& options = {}) {
    test::MemoryFile input(file);
    UnpackBudget budget(options.budget);
    test::RecordingVisitor visitor;
    visitor.stopAfterMembers = options.stopAfterMembers;
    visitor.stopAfterAsks = options.stopAfterAsks;
    archive::ReaderContext context{input, file.size(), budget, visitor, options.passwords};
    const std::size_t peekSize = std::min<std::size_t>(options.peek, file.size() - start);
    const std::span<const std::uint8_t> peek(reinterpret_cast<const std::uint8_t*>(file.data()) + start, peekSize);
    Opened opened;
    opened.end = archive::openZip(context, start, peek);
    opened.events = std::move(visitor.events);
    opened.bytesRead = input.bytesRead;
    opened.readPastEnd = input.readPastEnd;
    opened.sizeMismatch = visitor.sizeMismatch;
    opened.budgetLeft = budget.left();
    opened.budgetSpent = budget.spent();
    return opened;
}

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
    std::size_t index = 0;
    std::string reason{};          ///< empty: visitor.member
    std::optional<Bytes> bytes{};  ///< what visitor.member gets; the member's data by default
    std::optional<std::string> name{}; ///< as UTF-8; the stored name by default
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
    for (const Expect& e : expected) {
        const ZipMember& m = zip.members[e.index];
        VisitEvent event{e.reason.empty(),
                         {"zip", methodText(m.method), e.name.value_or(m.name), before + built.dataOffsets[e.index]},
                         e.reason,
                         e.bytes.value_or(m.data)};
        want.push_back(event.line());
        wantBytes.push_back(event.bytes);
    }
    std::vector<std::string> lines;
    for (const VisitEvent& event : got.events)
        lines.push_back(event.line());
    ASSERT_EQ(lines, want);
    for (std::size_t i = 0; i < got.events.size(); ++i)
        if (got.events[i].member)
            EXPECT_TRUE(got.events[i].bytes == wantBytes[i]) << "bytes of " << lines[i];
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
    for (const std::size_t peek : {SIZE_MAX, std::size_t{4}}) {
        SCOPED_TRACE(peek == 4 ? "peek of the signature only" : "peek of the whole rest");
        const Opened got =
            openZipIn(file, c.before, {.passwords = c.passwords, .peek = peek, .stopAfterMembers = c.stopAfterMembers});
        expectEvents(got, c.expected, c.zip, built, c.before);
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
template <typename Change>
ZipMember with(ZipMember member, Change change) {
    change(member);
    return member;
}

std::vector<ZipCase> zipCases() {
    const ZipMember it = deflated("music/intro.it", itSong());
    const ZipMember xm = deflated("music/boss.xm", xmSong());
    const ZipMember mod = deflated("MUSIC/TITLE.MOD", modSong());
    const ZipMember s3m = stored("theme.s3m", s3mSong());
    auto zip64 = [](ZipMember m) { return with(m, [](ZipMember& z) { z.zip64 = true; }); };
    auto described = [](ZipMember m, bool signature = true) {
        return with(m, [signature](ZipMember& z) {
            z.descriptor = true;
            z.descriptorSignature = signature;
        });
    };
    auto locked = [](ZipMember m, std::string password) {
        return with(m, [&password](ZipMember& z) { z.password = password; });
    };
    auto packedAs = [](ZipMember m, std::uint16_t method, Bytes packed) {
        return with(m, [&](ZipMember& z) {
            z.method = method;
            z.packed = packed;
        });
    };
    auto wrongCrc = [](ZipMember m) { return with(m, [](ZipMember& z) { z.statedCrc = test::crc32Of(z.data) ^ 1; }); };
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
        {"inside other bytes, with a comment", {{xm, mod}, true, false, "made by hand"}, {opened(0), opened(1)}, 777,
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
         {{with(it, [](ZipMember& m) {
             m.name = "M\xc3\xbcsik/\xe2\x99\xaa intro.it";
             m.utf8 = true;
         })}},
         {opened(0)}},
        {"code page 437 name",
         {{with(it, [](ZipMember& m) { m.name = "M\x9aSIK\\\x81" "ber.it"; })}},
         {{0, "", std::nullopt, "M\xc3\x9cSIK\\\xc3\xbc" "ber.it"}}},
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
        {"encrypted, no password given",
         {{locked(it, "secret"), mod}},
         {refused(0, kEncrypted), opened(1)}},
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
        {"deflated member with a wrong CRC is reported", {{wrongCrc(it), s3m}},
         {refused(0, "damaged: CRC-32 mismatch"), opened(1)}},
        {"stored member with a wrong CRC is searched all the same", {{wrongCrc(s3m), it}}, {opened(0), opened(1)}},
        {"deflate data that breaks: the part before is searched, the walk goes on",
         {{with(deflated("long.it", longSong()),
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
        {"the run stops after the first member", {{it, s3m, mod}}, {opened(0)}, 0, 0, {}, EndAt::DataOfFirst, {}, 1},
    };
}

INSTANTIATE_TEST_SUITE_P(Cases, ZipMembersTest, testing::ValuesIn(zipCases()),
                         [](const testing::TestParamInfo<ZipCase>& info) {
                             return test::caseName(info.param.description);
                         });

} // namespace
} // namespace zendrow

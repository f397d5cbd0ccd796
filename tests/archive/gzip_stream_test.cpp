/*
 * Checks archive::openGzip on gzip files the test builds, run through test::runReader from a given
 * start offset. Each case gives the input bytes, where reading starts, the events the visitor
 * should receive and where the reader should say the gzip ends. An empty end means no gzip starts
 * there. Every case runs twice, once with a peek of 3 bytes and once with a peek of the whole
 * rest, so the verdict must not depend on how much is seen up front. A second test makes a read
 * fail at a chosen offset and compares the event lines the visitor records.
 */
#include "archive/gzip_stream.h"

#include <gtest/gtest.h>

#include "tests/support/archive_reader_run.h"
#include "tests/support/module_builder.h"
#include "tests/support/zip_builder.h"

namespace zendrow {
namespace {

using namespace std::string_literals;
using test::Bytes;

// Built on first use and kept, so every case and expectation compares against the same bytes.
const Bytes& xmSong() {
    static const Bytes bytes =
        test::buildXm({.title = "Gzipped XM", .instruments = {{.samples = {{.length = 5000, .fill = "\x01\x7f"}}}}});
    return bytes;
}
const Bytes& itSong() {
    static const Bytes bytes =
        test::buildIt({.title = "Gzipped IT", .samples = {{.length = 3000, .fill = "\x10\x30"}}});
    return bytes;
}
/// A module with junk behind it: its deflate stream has several blocks.
const Bytes& longSong() {
    // itSong() is the start of these bytes, so a member cut short can be checked as a prefix of
    // longSong().
    static const Bytes bytes = itSong() + test::junk(200000, 7);
    return bytes;
}

/// What the reader should say: a member (reason empty) or why not.
struct Said {
    std::string name{};
    std::uint64_t offset = 0;
    std::string reason{};
    Bytes bytes{};        ///< of a member
    // When set, the event's bytes must be non-empty, strictly shorter than bytes, and equal to
    // their start.
    bool partial = false; ///< a beginning of bytes, of any size
};

struct GzipCase {
    const char* description;
    Bytes file;
    std::uint64_t start = 0;
    std::vector<Said> said{};
    // Cases that give only a description and a file leave both said and end empty: no event and no
    // end.
    std::optional<std::uint64_t> end{}; ///< nothing: no gzip starts there
    test::ReaderOptions options{};
};

void PrintTo(const GzipCase& c, std::ostream* os) {
    *os << c.description;
}

class GzipOpenTest : public testing::TestWithParam<GzipCase> {};

TEST_P(GzipOpenTest, OpensOneMemberAndChecksIt) {
    const GzipCase& c = GetParam();
    // SIZE_MAX lets the reader peek at everything after start; 3 lets it peek at the signature
    // only. Both must give the same events and end.
    for (const std::size_t peek : {SIZE_MAX, std::size_t{3}}) {
        SCOPED_TRACE(peek == 3 ? "peek of the signature only" : "peek of the whole rest");
        test::ReaderOptions options = c.options;
        options.peek = peek;
        const test::ReaderRun got = test::runReader(archive::openGzip, c.file, c.start, options);
        EXPECT_EQ(got.end, c.end);
        // Whatever the case, the reader must not read beyond the file and must report sizes that
        // match what it handed out.
        EXPECT_FALSE(got.readPastEnd);
        EXPECT_FALSE(got.sizeMismatch);
        ASSERT_EQ(got.events.size(), c.said.size());
        for (std::size_t i = 0; i < c.said.size(); ++i) {
            const test::VisitEvent& event = got.events[i];
            const Said& said = c.said[i];
            SCOPED_TRACE(event.line());
            EXPECT_EQ(event.place.kind, "gzip");
            EXPECT_EQ(event.place.method, "deflate");
            EXPECT_EQ(event.place.name, said.name);
            EXPECT_EQ(event.place.offset, said.offset);
            // An event is a member exactly when no reason is expected; a refusal carries the
            // reason instead of a member flag.
            EXPECT_EQ(event.member, said.reason.empty());
            EXPECT_EQ(event.reason, said.reason);
            // compare(0, n, event.bytes) checks that the first n expected bytes equal the bytes
            // handed out, where n is the number of bytes handed out.
            if (said.partial)
                EXPECT_TRUE(!event.bytes.empty() && event.bytes.size() < said.bytes.size() &&
                            said.bytes.compare(0, event.bytes.size(), event.bytes) == 0);
            else
                EXPECT_TRUE(event.bytes == said.bytes);
        }
    }
}

std::vector<GzipCase> gzipCases() {
    const Bytes plain = test::buildGzip({.data = xmSong()});
    const Bytes named = test::buildGzip({.data = xmSong(), .name = "M\xfcsik.xm"s});
    const Bytes everything = test::buildGzip({.data = itSong(),
                                              .name = "intro.it",
                                              .comment = "packed by hand",
                                              .extra = "AP\x02\x00hi"s,
                                              .headerCrc = true});
    const Bytes longOne = test::buildGzip({.data = longSong(), .name = "long.it"});
    // 10 bytes of fixed gzip header, then "long.it" (7 bytes) and its NUL, so 18. Refusals of the
    // deflate data report this as the end.
    const std::size_t longHeader = 10 + 8; // "long.it" and its NUL
    const Bytes firstPart = longSong().substr(0, 100000);
    // The packed data is replaced by unfinished deflate of the first 100000 bytes, followed by
    // bytes that do not continue it. The reader should hand out firstPart and then refuse it as
    // bad deflate data.
    const Bytes broken = test::buildGzip({.data = longSong(),
                                          .name = "long.it",
                                          .packed = test::deflateUnfinished(firstPart) + "\x06" + test::junk(40)});
    // 8 MiB of zeros packs small, but under the 1 MiB budget set in its case the unpacking is cut
    // off.
    const Bytes zeros(std::size_t{8} << 20, '\0');
    const std::string cut = "damaged: cut short by the end of the file";

    // A member expectation has an empty reason, so the test expects event.member to be true.
    auto member = [](std::string name, std::uint64_t offset, const Bytes& bytes) {
        return Said{std::move(name), offset, "", bytes};
    };
    auto refused = [](std::string name, std::uint64_t offset, std::string reason) {
        return Said{std::move(name), offset, std::move(reason)};
    };
    // Overwrites bytes.size() bytes at offset at, keeping the length, so only the field under test
    // changes.
    auto withBytes = [](Bytes gzip, std::size_t at, Bytes bytes) {
        gzip.replace(at, bytes.size(), bytes);
        return gzip;
    };

    // Where only the trailer's checks fail or the file ends in the trailer, end is where the
    // member or file ends. Where the deflate data itself breaks or passes the budget, end is just
    // past the header: longHeader for the named member, 10 for the unnamed one. A member cut short
    // first hands out what was unpacked, then a refusal with the same name and offset. A Latin-1
    // name is expected back in UTF-8.
    return {
        {"without a name", plain, 0, {member("", 0, xmSong())}, plain.size()},
        {"name in ISO 8859-1", named, 0, {member("M\xc3\xbcsik.xm", 0, xmSong())}, named.size()},
        {"extra field, comment and header CRC", everything, 0, {member("intro.it", 0, itSong())}, everything.size()},
        {"inside other bytes",
         test::junk(333) + named + test::junk(444, 2),
         333,
         {member("M\xc3\xbcsik.xm", 333, xmSong())},
         333 + named.size()},
        {"concatenated, the first member", plain + everything, 0, {member("", 0, xmSong())}, plain.size()},
        {"concatenated, the second member",
         plain + everything,
         plain.size(),
         {member("intro.it", plain.size(), itSong())},
         plain.size() + everything.size()},
        {"wrong CRC",
         test::buildGzip({.data = xmSong(), .statedCrc = test::crc32Of(xmSong()) ^ 0x100}),
         0,
         {refused("", 0, "damaged: CRC-32 mismatch")},
         plain.size()},
        {"wrong size",
         test::buildGzip({.data = xmSong(), .statedSize = static_cast<std::uint32_t>(xmSong().size() + 1)}),
         0,
         {refused("", 0, "damaged: size mismatch")},
         plain.size()},
        {"cut in the trailer",
         plain.substr(0, plain.size() - 3),
         0,
         {member("", 0, xmSong()), refused("", 0, cut)},
         plain.size() - 3},
        {"cut in the deflate data",
         longOne.substr(0, longOne.size() / 2),
         0,
         {{"long.it", 0, "", longSong(), true}, refused("long.it", 0, cut)},
         longOne.size() / 2},
        {"deflate data that breaks after whole blocks",
         broken,
         0,
         {{"long.it", 0, "", firstPart}, refused("long.it", 0, "damaged: bad deflate data")},
         longHeader},
        {"zeros past the budget",
         test::buildGzip({.data = zeros}),
         0,
         {refused("", 0, kOverTheLimit)},
         10,
         {.budget = 1 << 20}},
        {"cut before its first block ends: no gzip", longOne.substr(0, longHeader + 30)},
        {"reserved flag bits: no gzip", withBytes(plain, 3, "\x20")},
        {"unknown system byte: no gzip", withBytes(plain, 9, "\x40")},
        {"wrong header CRC: no gzip", withBytes(everything, everything.find("hand") + 5, "\x00\x00"s)},
        {"name without its end: no gzip", "\x1f\x8b\x08\x08\0\0\0\0\0\x03"s + Bytes(2000, 'n')},
        {"bytes that are no deflate data: no gzip", "\x1f\x8b\x08\0\0\0\0\0\0\x03"s + test::junk(5000, 4)},
    };
}

// Each case's test name is made from its description by test::caseName.
INSTANTIATE_TEST_SUITE_P(Cases, GzipOpenTest, testing::ValuesIn(gzipCases()),
                         [](const testing::TestParamInfo<GzipCase>& info) {
                             return test::caseName(info.param.description);
                         });

// A read that fails is told as such, whether it strikes in the deflate data or in the trailer.
TEST(GzipStream, SaysAReadFailed) {
    const Bytes plain = test::buildGzip({.data = xmSong()});
    const Bytes longOne = test::buildGzip({.data = longSong(), .name = "long.it"});
    const std::size_t longHeader = 10 + 8;
    // The refusal line expected when a read fails in the unnamed member's trailer. It carries an
    // empty name and offset 0.
    const std::string failed = "not opened gzip/deflate '' @0: cannot read: Input/output error";
    // Each case sets failAt in the reader options, lists the visitor's event lines in order, and
    // gives the end the reader must report.
    const struct {
        const char* description;
        Bytes file;
        test::ReaderOptions options;
        std::vector<std::string> said;
        std::uint64_t end;
    } cases[] = {
        {"in the deflate data",
         longOne,
         {.peek = 3, .failAt = longHeader + 50000},
         {"not opened gzip/deflate 'long.it' @0: cannot read: Input/output error"},
         longHeader},
        {"in the trailer",
         plain,
         {.failAt = plain.size() - 4},
         {"member gzip/deflate '' @0: " + std::to_string(xmSong().size()) + " bytes", failed},
         plain.size()},
    };
    // The first case fails 50000 bytes into the deflate data, so nothing is handed out and end
    // stays at the header. The second fails in the last 4 bytes, after the whole song was
    // unpacked, so the member is told before the refusal and end is the file size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const test::ReaderRun got = test::runReader(archive::openGzip, c.file, 0, c.options);
        std::vector<std::string> said;
        for (const test::VisitEvent& event : got.events)
            said.push_back(event.line());
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(got.end, c.end);
    }
}

} // namespace
} // namespace zendrow

// What every archive reader shares: exact reads that stop at the end of the bytes it was given,
// the pacing of the question whether the run goes on, and members' names read in their code page.
#include "archive/archive_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/archive_reader_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/memory_file.h"

namespace zendrow::archive {
namespace {

using test::Bytes;

// --- Exact reads ------------------------------------------------------------------------------------

struct ReadCase {
    const char* description;
    std::uint64_t offset;
    std::size_t length;
    bool exact;        ///< what readExactly says
    std::int64_t some; ///< what readSome returns
    // Offset from which the memory file's reads fail; the default keeps every read good. With 8, a
    // read of offsets 6 to 9 fails but one of 2 to 5 does not.
    std::uint64_t failAt = UINT64_MAX;
    std::string error{}; ///< readError afterwards
};

class ReaderContextReadTest : public testing::TestWithParam<ReadCase> {};

// The context holds the first 10 of 16 bytes, as a member ending inside its file would: nothing
// past them is read or given.
TEST_P(ReaderContextReadTest, ReadsExactlyWithinItsBytes) {
    const ReadCase& c = GetParam();
    const Bytes file = "0123456789abcdef";
    // The context is given a size of 10, so the bytes a to f lie outside it.
    constexpr std::uint64_t kSize = 10;
    for (const bool exactly : {true, false}) {
        SCOPED_TRACE(exactly ? "readExactly" : "readSome");
        test::MemoryFile input(file);
        input.failAt = c.failAt;
        UnpackBudget budget(0);
        test::RecordingVisitor visitor;
        const std::vector<std::string> passwords;
        ReaderContext context(input, kSize, budget, visitor, passwords);
        std::vector<std::uint8_t> buffer(c.length, '*');
        // What was read is the file's bytes from offset on.
        std::size_t read = 0;
        if (exactly) {
            EXPECT_EQ(context.readExactly(c.offset, buffer), c.exact);
            // readExactly reports only success, so either the whole buffer was filled or none of
            // it counts.
            read = c.exact ? c.length : 0;
        } else {
            ASSERT_EQ(context.readSome(c.offset, buffer), c.some);
            // readSome's -1 for a failed read counts as nothing read.
            read = static_cast<std::size_t>(std::max<std::int64_t>(c.some, 0));
        }
        const Bytes got(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read));
        EXPECT_EQ(got, read ? file.substr(static_cast<std::size_t>(c.offset), read) : "");
        EXPECT_EQ(context.readError(), c.error);
        // The file is never read past the context's size. From offset 7 at most 3 bytes are read,
        // and for offset UINT64_MAX, min holds the bound at 0 instead of letting it wrap.
        EXPECT_LE(input.bytesRead, kSize - std::min(kSize, c.offset));
    }
}

// A read past the size fails even when empty (11, 0), while an empty read at the size itself
// succeeds. From offset 7 readSome returns the 3 bytes left where readExactly fails. An offset
// plus length that wraps around fails, and a failing read leaves the file's error text in
// readError.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderContextReadTest,
    testing::Values(ReadCase{"all the bytes", 0, 10, true, 10}, ReadCase{"the last bytes", 6, 4, true, 4},
                    ReadCase{"one byte past the end", 7, 4, false, 3}, ReadCase{"nothing at the end", 10, 0, true, 0},
                    ReadCase{"one byte at the end", 10, 1, false, 0}, ReadCase{"past the end", 11, 0, false, 0},
                    ReadCase{"an offset that would wrap around", UINT64_MAX, 2, false, 0},
                    ReadCase{"a read that fails", 6, 4, false, -1, 8, "Input/output error"},
                    ReadCase{"a read before the failing bytes", 2, 4, true, 4, 8}),
    [](const testing::TestParamInfo<ReadCase>& info) { return test::caseName(info.param.description); });

// --- Pacing ------------------------------------------------------------------------------------------

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

struct PaceCase {
    const char* description;
    std::vector<std::uint64_t> work; ///< counted one after the other
    std::vector<bool> said;          ///< what keepGoing said each time
    std::size_t asks;                ///< of visitor.keepGoing
    // Which ask the visitor answers with stop: 1 stops at the first ask.
    std::optional<std::size_t> stopAfterAsks{};
};

class ReaderContextPaceTest : public testing::TestWithParam<PaceCase> {};

// keepGoing adds each piece of work to a count and asks the visitor only once the count since the
// last ask reaches a MiB. So 5 MiB in one piece asks once, not five times, and the MiB - 1 after
// it asks nothing. Likewise, 4096 headers of 256 bytes make one MiB and one ask. Once told to
// stop, keepGoing answers false without asking again.
TEST_P(ReaderContextPaceTest, AsksEveryMiBOfWork) {
    const PaceCase& c = GetParam();
    const test::ReaderRun run =
        test::runOnContext("", {.stopAfterAsks = c.stopAfterAsks}, [&](ReaderContext& context, test::ReaderRun&) {
            std::vector<bool> said;
            for (const std::uint64_t work : c.work)
                said.push_back(context.keepGoing(work));
            EXPECT_EQ(said, c.said);
            // stopping is true exactly when the last answer was false.
            EXPECT_EQ(context.stopping(), !said.back());
        });
    EXPECT_EQ(run.asks, c.asks);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderContextPaceTest,
    testing::Values(PaceCase{"less than a MiB in all", {1000, 500000, 500000}, {true, true, true}, 0},
                    PaceCase{"a MiB in two pieces", {kMiB - 1, 1}, {true, true}, 1},
                    PaceCase{"4096 headers of 256 bytes", std::vector<std::uint64_t>(4096, 256),
                             std::vector<bool>(4096, true), 1},
                    PaceCase{"one piece of many MiB asks once", {5 * kMiB, kMiB - 1}, {true, true}, 1},
                    PaceCase{"every MiB", {kMiB, kMiB / 2, kMiB / 2, kMiB}, {true, true, true, true}, 3},
                    PaceCase{"told to stop: never asks again", {kMiB, 0, kMiB}, {false, false, false}, 1, 1},
                    PaceCase{"told to stop at the second ask", {kMiB, 10, kMiB, 0}, {true, true, false, false}, 2, 2}),
    [](const testing::TestParamInfo<PaceCase>& info) { return test::caseName(info.param.description); });

// stopAfterMembers = 1 makes the visitor refuse the first member. member then returns false, the
// context is stopping, and keepGoing says no without asking, so asks stays 0. The member's bytes
// still reached the visitor.
TEST(ReaderContextPaceTest, AMemberRefusedStopsTheReading) {
    const test::ReaderRun run =
        test::runOnContext("", {.stopAfterMembers = 1}, [](ReaderContext& context, test::ReaderRun&) {
            test::MemoryFile member("bytes");
            EXPECT_FALSE(context.member({"zip", "stored", "a", 0}, member, 5));
            EXPECT_TRUE(context.stopping());
            EXPECT_FALSE(context.keepGoing(kMiB));
        });
    EXPECT_EQ(run.asks, 0u);
    ASSERT_EQ(run.members().size(), 1u);
    EXPECT_EQ(run.members()[0].bytes, "bytes");
}

// --- Names -------------------------------------------------------------------------------------------

struct NameCase {
    const char* description;
    Bytes stored;
    NameCoding coding;
    std::string name; ///< as UTF-8
};

class MemberNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(MemberNameTest, ReadsTheNameInItsCodePage) {
    const NameCase& c = GetParam();
    EXPECT_EQ(memberName(c.stored, c.coding), c.name);
}

constexpr NameCoding kZipName{CodePage::Cp437};
// The flag decodes a name as UTF-8 when its bytes are valid UTF-8 and in the code page otherwise,
// as the overlong and surrogate cases show. Without the flag, bytes that look like UTF-8 are still
// read in the code page.
constexpr NameCoding kZipUtf8Name{CodePage::Cp437, true};
constexpr NameCoding kGzipName{CodePage::Latin1};
// Allegro names take UTF-8 when valid and ISO 8859-1 otherwise, so a name cut inside a character
// keeps its lone first byte as Ã.
constexpr NameCoding kAllegroName{CodePage::Latin1, true};

INSTANTIATE_TEST_SUITE_P(
    Cases, MemberNameTest,
    testing::Values(NameCase{"zip name in code page 437",
                             "M\x9aSIK\\\x81"
                             "ber.it",
                             kZipName, "MÜSIK\\über.it"},
                    NameCase{"zip name without the flag that looks like UTF-8", "\xc3\xbc.it", kZipName, "├╝.it"},
                    NameCase{"zip name flagged as UTF-8", "M\xc3\xbcsik/\xe2\x99\xaa.it", kZipUtf8Name, "Müsik/♪.it"},
                    NameCase{"zip name flagged as UTF-8 in an overlong form", "\xc0\xaf.it", kZipUtf8Name, "└».it"},
                    NameCase{"gzip name in ISO 8859-1", "M\xfcsik.xm", kGzipName, "Müsik.xm"},
                    NameCase{"gzip name that looks like UTF-8", "\xc3\xbc.xm", kGzipName, "Ã¼.xm"},
                    NameCase{"Allegro name in UTF-8", "Mélodie", kAllegroName, "Mélodie"},
                    NameCase{"Allegro name in ISO 8859-1", "M\xe9lodie", kAllegroName, "Mélodie"},
                    NameCase{"Allegro name with a UTF-16 surrogate", "\xed\xa0\x80", kAllegroName, "í\xc2\xa0\xc2\x80"},
                    NameCase{"Allegro name cut inside a character", "M\xc3", kAllegroName, "MÃ"},
                    NameCase{"no name", "", kZipUtf8Name, ""}),
    [](const testing::TestParamInfo<NameCase>& info) { return test::caseName(info.param.description); });

} // namespace
} // namespace zendrow::archive

// Packed streams through libancient, on streams our own builders pack: found at any offset by
// their magic where the header says where they end, PowerPacker only as a whole, each checked,
// bounded by the budget and libancient's limits, and unpacked once.
#include "archive/packed_stream.h"

#include <gtest/gtest.h>

#include "tests/support/archive_reader_run.h"
#include "tests/support/module_builder.h"
#include "tests/support/packer_builder.h"

namespace zendrow {
namespace {

using test::Bytes;

const Bytes& song() {
    static const Bytes bytes = test::buildIt({.title = "Packed IT", .samples = {{.length = 3000, .fill = "\x10\x30"}}});
    return bytes;
}
/// Over 1 MiB, so that reading it asks whether to go on.
const Bytes& longSong() {
    static const Bytes bytes = song() + test::junk(std::size_t{3} << 19, 9);
    return bytes;
}

Bytes withByteFlipped(Bytes bytes, std::size_t at) {
    bytes.at(at) = static_cast<char>(bytes.at(at) ^ 0x55);
    return bytes;
}

/// What the reader should say: a member (reason empty) or why not.
struct Said {
    std::string kind;
    std::uint64_t offset = 0;
    std::string reason{};
    Bytes bytes{}; ///< of a member
};

struct PackedCase {
    const char* description;
    Bytes file;
    std::uint64_t start = 0;
    bool whole = false; ///< through the PowerPacker reader, as a whole file or member
    std::vector<Said> said{};
    std::optional<std::uint64_t> end{}; ///< of a stream at any offset; nothing: none starts there
    bool opened = false;                ///< of the whole-file reader
    test::ReaderOptions options{};
};

void PrintTo(const PackedCase& c, std::ostream* os) {
    *os << c.description;
}

std::vector<PackedCase> packedCases() {
    const Bytes xpk = test::xpkStored(song());
    const Bytes mmcmp = test::mmcmpStored(song());
    const Bytes powerPacked = test::powerPackedLiterals(song());
    const Bytes junk = test::junk(333, 3);
    const std::uint64_t odd = junk.size();
    return {
        {"xpk at offset 0", xpk + test::junk(50, 4), 0, false, {{"xpk-sqsh", 0, {}, song()}}, xpk.size()},
        {"xpk named by its sub-packer",
         test::xpkStored(song(), "NUKE"),
         0,
         false,
         {{"xpk-nuke", 0, {}, song()}},
         xpk.size()},
        {"xpk at an odd offset among junk",
         junk + xpk + junk,
         odd,
         false,
         {{"xpk-sqsh", odd, {}, song()}},
         odd + xpk.size()},
        {"mmcmp at an odd offset among junk",
         junk + mmcmp + junk,
         odd,
         false,
         {{"mmcmp", odd, {}, song()}},
         odd + mmcmp.size()},
        {"a false magic", junk + "XPKF" + junk, odd},
        {"an xpk sub-packer named by no letters", test::xpkStored(song(), "\x01\x02\x03\x04"), 0},
        {"damaged xpk",
         withByteFlipped(xpk, 1000),
         0,
         false,
         {{"xpk-sqsh", 0, "damaged: check sum mismatch"}},
         xpk.size()},
        {"damaged mmcmp",
         junk + withByteFlipped(mmcmp, 1000),
         odd,
         false,
         {{"mmcmp", odd, "damaged: check sum mismatch"}},
         odd + mmcmp.size()},
        {"xpk cut short", junk + xpk.substr(0, xpk.size() - 10), odd, false, {{"xpk-sqsh", odd, archive::kCutShort}}},
        // The packed bytes are taken from the budget first, then the unpacked ones.
        {"unpacked over the budget",
         xpk,
         0,
         false,
         {{"xpk-sqsh", 0, kOverTheLimit}},
         xpk.size(),
         false,
         {.budget = xpk.size() + song().size() - 1}},
        {"packed over the budget",
         xpk,
         0,
         false,
         {{"xpk-sqsh", 0, kOverTheLimit}},
         std::nullopt,
         false,
         {.budget = xpk.size() - 1}},
        {"stopped while it is read",
         test::xpkStored(longSong()),
         0,
         false,
         {},
         test::xpkStored(longSong()).size(),
         false,
         {.stopAfterAsks = 1}},
        {"powerpacker as a whole", powerPacked, 0, true, {{"powerpacker", 0, {}, song()}}, std::nullopt, true},
        // Its sizes are at its end: in the middle of a file, the end is unknown.
        {"powerpacker in the middle of a file", junk + powerPacked + junk, 0, true},
        {"powerpacker cut short",
         powerPacked.substr(0, powerPacked.size() - 9),
         0,
         true,
         {{"powerpacker", 0, "damaged: bad packed data"}}},
        {"powerpacker with an efficiency table it never writes", "PP20" + test::junk(2000, 5), 0, true},
    };
}

class PackedStreamTest : public testing::TestWithParam<PackedCase> {};

TEST_P(PackedStreamTest, UnpacksEachStreamOnceAndChecksIt) {
    if (!archive::kOpenPackedStream)
        GTEST_SKIP() << "this build has no libancient";
    const PackedCase& c = GetParam();
    const test::ReaderRun run = c.whole ? test::runWholeReader(archive::kPowerPackerReader.open, c.file, c.options)
                                        : test::runReader(archive::kOpenPackedStream, c.file, c.start, c.options);
    if (c.whole)
        EXPECT_EQ(run.opened, c.opened);
    else
        EXPECT_EQ(run.end, c.end);
    ASSERT_EQ(run.events.size(), c.said.size());
    for (std::size_t i = 0; i < c.said.size(); ++i) {
        const test::VisitEvent& event = run.events[i];
        SCOPED_TRACE(event.line());
        EXPECT_EQ(event.member, c.said[i].reason.empty());
        EXPECT_EQ(event.place.kind, c.said[i].kind);
        EXPECT_EQ(event.place.offset, c.said[i].offset);
        EXPECT_EQ(event.reason, c.said[i].reason);
        EXPECT_TRUE(event.bytes == c.said[i].bytes) << event.bytes.size() << " bytes unpacked";
    }
    // Each stream is read once: its header through the peek (PowerPacker's, the only one read
    // apart, 8 bytes), then its bytes.
    EXPECT_LE(run.bytesRead, c.file.size() + (c.whole ? 8 : 0));
    EXPECT_FALSE(run.readPastEnd);
    EXPECT_FALSE(run.sizeMismatch);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackedStreamTest, testing::ValuesIn(packedCases()),
                         [](const testing::TestParamInfo<PackedCase>& info) {
                             return test::caseName(info.param.description);
                         });

} // namespace
} // namespace zendrow

/*
 * Tests MemberBytes, which takes appended bytes from an UnpackBudget, keeps them across the
 * kInMemory boundary that the case descriptions call spilling, and reads them back by offset. Each
 * byte is a function of its position, so any read can be checked against bytesFrom without keeping
 * a copy. One suite appends totals on both sides of that boundary in different piece sizes. The
 * other fills a small budget and checks that an append beyond it is refused while what was taken
 * stays readable.
 */
#include "archive/member_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

namespace zendrow::archive {
namespace {

constexpr std::uint64_t kMemory = MemberBytes::kInMemory;

/// The byte at position: a different sequence at every offset, so that a read from the wrong place shows.
std::uint8_t byteAt(std::uint64_t position) {
    // Position 0 gives 0, 1 gives 7, and 251 gives 1757 + 1 = 1758, which truncates to 222; the
    // division term shifts the pattern every 251 bytes, so it does not repeat with the period of
    // 256 that the multiplication alone has.
    return static_cast<std::uint8_t>(position * 7 + position / 251);
}

std::vector<std::uint8_t> bytesFrom(std::uint64_t position, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = byteAt(position + i);
    return bytes;
}

/// Appends total bytes in pieces of chunk; false when an append fails.
bool appendAll(MemberBytes& member, std::uint64_t total, std::size_t chunk) {
    // Total 10 in chunks of 4 appends pieces of 4, 4 and 2; each piece carries the bytes of its
    // own offsets, so the whole equals bytesFrom(0, total).
    for (std::uint64_t at = 0; at < total; at += chunk) {
        const auto piece = bytesFrom(at, static_cast<std::size_t>(std::min<std::uint64_t>(chunk, total - at)));
        if (!member.append(piece))
            return false;
    }
    return true;
}

struct SpillCase {
    const char* description;
    std::uint64_t total;
    std::size_t chunk;
};

class MemberBytesTest : public testing::TestWithParam<SpillCase> {};

TEST_P(MemberBytesTest, ReadsBackWhatWasAppendedAtAnyOffset) {
    const SpillCase& c = GetParam();
    // A 1 GiB budget is far above every case's total, so no append here reaches the limit.
    UnpackBudget budget(std::uint64_t{1} << 30);
    MemberBytes member(budget);
    ASSERT_TRUE(appendAll(member, c.total, c.chunk)) << member.error();
    EXPECT_EQ(member.size(), c.total);
    // Every appended byte is taken from the budget exactly once, whichever side of kMemory it
    // lands on.
    EXPECT_EQ(budget.left(), (std::uint64_t{1} << 30) - c.total);
    std::uint64_t size = 0;
    std::string error;
    ASSERT_TRUE(member.size(size, error));
    EXPECT_EQ(size, c.total);

    // The start, both sides of where memory ends, a read across it, the last bytes, and past the end.
    for (const std::uint64_t offset :
         {std::uint64_t{0}, kMemory - 100, kMemory - 1, kMemory, kMemory + 4097, c.total - 10, c.total, c.total + 5}) {
        std::vector<std::uint8_t> buffer(300, 0xEE);
        const std::int64_t got = member.readAt(offset, buffer, error);
        // Reads stop at the end: in "in memory", total is kMemory - 50, so offset kMemory - 100
        // expects 50 bytes, total - 10 expects 10, and kMemory and every later offset expect 0.
        const std::uint64_t expected = offset >= c.total ? 0 : std::min<std::uint64_t>(300, c.total - offset);
        ASSERT_EQ(got, static_cast<std::int64_t>(expected)) << "at " << offset << ": " << error;
        // Only the bytes actually read are compared, so the 0xEE filler beyond them never counts.
        buffer.resize(static_cast<std::size_t>(expected));
        EXPECT_EQ(buffer, bytesFrom(offset, buffer.size())) << "at " << offset;
    }
}

// The chunk sizes decide whether the boundary falls inside one append or between many, as each
// description says.
INSTANTIATE_TEST_SUITE_P(Sizes, MemberBytesTest,
                         testing::Values(SpillCase{"in memory", kMemory - 50, 65536},
                                         SpillCase{"exactly the memory", kMemory, 65536},
                                         SpillCase{"one byte past memory", kMemory + 1, 65536},
                                         SpillCase{"spilled in the middle of an append", kMemory + 300000, 300000},
                                         SpillCase{"spilled by one append of it all", 3 * kMemory + 12345,
                                                   static_cast<std::size_t>(3 * kMemory + 12345)},
                                         SpillCase{"appended long after spilling", 3 * kMemory + 777, 1 << 20}),
                         [](const testing::TestParamInfo<SpillCase>& info) {
                             return test::caseName(info.param.description);
                         });

struct BudgetCase {
    const char* description;
    std::uint64_t budget;
    std::uint64_t appended; ///< what fits before the refused append
};

class MemberBytesBudgetTest : public testing::TestWithParam<BudgetCase> {};

TEST_P(MemberBytesBudgetTest, RefusesWhatTheBudgetCannotTakeAndKeepsWhatItTook) {
    const BudgetCase& c = GetParam();
    UnpackBudget budget(c.budget);
    MemberBytes member(budget);
    ASSERT_TRUE(appendAll(member, c.appended, 1 << 20)) << member.error();
    EXPECT_FALSE(member.overLimit());

    // One byte more than the budget has left: in "in memory", 100000 - 60000 + 1 = 40001 bytes
    // against 40000 left.
    const auto tooMany = bytesFrom(c.appended, static_cast<std::size_t>(c.budget - c.appended + 1));
    EXPECT_FALSE(member.append(tooMany));
    EXPECT_TRUE(member.overLimit());
    // A refusal for the budget shows in overLimit, not in error text.
    EXPECT_TRUE(member.error().empty());
    EXPECT_TRUE(budget.spent());
    EXPECT_EQ(member.size(), c.appended);
    // Once refused, nothing more goes in, though the budget could take it.
    EXPECT_FALSE(member.append(bytesFrom(c.appended, 1)));
    EXPECT_EQ(member.size(), c.appended);
    // Neither refused append took anything: in "in memory", left stays 40000, though spent()
    // reports true.
    EXPECT_EQ(budget.left(), c.budget - c.appended);

    std::vector<std::uint8_t> buffer(64);
    std::string error;
    // The last 64 accepted bytes, at 59936 in "in memory", still read back after both refusals.
    const std::uint64_t last = c.appended - buffer.size();
    ASSERT_EQ(member.readAt(last, buffer, error), 64) << error;
    EXPECT_EQ(buffer, bytesFrom(last, buffer.size()));
}

INSTANTIATE_TEST_SUITE_P(Limits, MemberBytesBudgetTest,
                         testing::Values(BudgetCase{"in memory", 100000, 60000},
                                         BudgetCase{"after spilling", kMemory + 200000, kMemory + 100000}),
                         [](const testing::TestParamInfo<BudgetCase>& info) {
                             return test::caseName(info.param.description);
                         });

} // namespace
} // namespace zendrow::archive

/*
 * Tests ByteSource, which answers reads from a caller's window or from a small page cache filled
 * from the file. It keeps the first failure as a sticky status and counts steps against each
 * candidate's allowance. The fixture's window covers the first 1000 bytes, and beginCandidate sets
 * both the allowance and a fresh status.
 */
#include "engine/formats/byte_source.h"

#include <gtest/gtest.h>

#include "tests/support/memory_file.h"
#include "tests/support/module_builder.h"

namespace zendrow {
namespace {

// The size exceeds three full caches, so later pages must reuse slots. The extra 123 bytes leave a
// short last page.
constexpr std::size_t kFileSize = 3 * ByteSource::kPageSize * ByteSource::kPages + 123;

/// A file of known bytes, the source over it, and its first 1000 bytes as the window.
class ByteSourceTest : public testing::Test {
protected:
    // The members are declared in this order so that the bytes, the file and the error string
    // exist before m_source is built from them.
    ByteSourceTest() : m_bytes(test::junk(kFileSize, 7)), m_file(m_bytes), m_source(m_file, m_bytes.size(), m_error) {
        m_source.setWindow(reinterpret_cast<const std::uint8_t*>(m_bytes.data()), 0, 1000);
        // UINT64_MAX as the allowance keeps these reads from stopping on the step count.
        m_source.beginCandidate(UINT64_MAX);
    }

    std::string bytesAt(std::uint64_t offset, std::size_t n) { return m_bytes.substr(offset, n); }

    test::Bytes m_bytes;
    test::MemoryFile m_file;
    std::string m_error;
    ByteSource m_source;
};

struct ReadCase {
    const char* description;
    std::uint64_t offset;
    std::size_t n;
};

TEST_F(ByteSourceTest, ReadsTheFileBytesWhereverTheyLie) {
    const ReadCase cases[] = {
        {"in the window", 10, 100},
        {"across the window's end", 990, 20},
        {"across a page boundary", ByteSource::kPageSize - 3, 10},
        {"across several pages", 5 * ByteSource::kPageSize + 17, 3 * ByteSource::kPageSize},
        {"a page that shares its slot with one read before", (ByteSource::kPages + 5) * ByteSource::kPageSize, 64},
        {"the last bytes", kFileSize - 7, 7},
        {"nothing at the end", kFileSize, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.description);
        std::string out(c.n, '\0');
        EXPECT_TRUE(m_source.read(c.offset, out.data(), c.n));
        EXPECT_EQ(out, bytesAt(c.offset, c.n));
        std::uint8_t byte = 0;
        if (c.n > 0) {
            // tryByte on the last byte must agree with the bulk read.
            EXPECT_TRUE(m_source.tryByte(c.offset + c.n - 1, byte));
            EXPECT_EQ(static_cast<char>(byte), m_bytes[c.offset + c.n - 1]);
        }
    }
    EXPECT_EQ(m_source.status(), ReadStatus::Ok);
}

TEST_F(ByteSourceTest, StructuresThatMayBeMissingLeaveTheStatusAlone) {
    std::uint8_t out[8];
    std::uint8_t byte = 1;
    // Both reads run past the end and fail. tryByte zeroes its output, but the status stays Ok, so
    // later reads still work.
    EXPECT_FALSE(m_source.tryRead(kFileSize - 4, out, sizeof out));
    EXPECT_FALSE(m_source.tryByte(kFileSize, byte));
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(m_source.status(), ReadStatus::Ok);
    EXPECT_TRUE(m_source.read(0, out, sizeof out));
}

TEST_F(ByteSourceTest, TheFirstFailureSticksAndLaterReadsGiveZeros) {
    std::uint8_t out[4] = {1, 2, 3, 4};
    // A 4-byte read at kFileSize - 2 sets PastEnd and fills the buffer with zeros.
    EXPECT_FALSE(m_source.read(kFileSize - 2, out, sizeof out));
    EXPECT_EQ(m_source.status(), ReadStatus::PastEnd);
    EXPECT_EQ(std::string(out, out + 4), std::string(4, '\0'));
    out[0] = 9;
    EXPECT_FALSE(m_source.read(0, out, sizeof out)) << "a read that would succeed alone";
    EXPECT_EQ(out[0], 0);
    // A file failure here does not replace PastEnd. After beginCandidate, the read at 5000 lies
    // outside the window, needs a page, and yields Failed with the file's error text.
    m_file.failAt = 0;
    EXPECT_FALSE(m_source.read(2000, out, sizeof out));
    EXPECT_EQ(m_source.status(), ReadStatus::PastEnd) << "the first failure is the one kept";

    m_source.beginCandidate(UINT64_MAX);
    EXPECT_FALSE(m_source.read(5000, out, sizeof out));
    EXPECT_EQ(m_source.status(), ReadStatus::Failed);
    EXPECT_EQ(m_error, "Input/output error");
}

TEST_F(ByteSourceTest, CountsStepsAndStopsAtTheAllowance) {
    std::uint8_t out[100];
    const std::uint64_t before = m_source.steps();
    EXPECT_TRUE(m_source.read(0, out, 100));
    // A read served from the window costs its length plus kStepsPerRead. A page read adds
    // kPageSize, but only the first time that page is loaded.
    EXPECT_EQ(m_source.steps() - before, 100 + ByteSource::kStepsPerRead) << "from the window: no page read";
    EXPECT_TRUE(m_source.read(2 * ByteSource::kPageSize, out, 100));
    EXPECT_EQ(m_source.steps() - before, 2 * (100 + ByteSource::kStepsPerRead) + ByteSource::kPageSize);
    EXPECT_TRUE(m_source.read(2 * ByteSource::kPageSize + 200, out, 100));
    EXPECT_EQ(m_source.steps() - before, 3 * (100 + ByteSource::kStepsPerRead) + ByteSource::kPageSize)
        << "the page is read from the file once";

    // With an allowance of 150, the first 100-byte read fits and the second goes over. From then
    // on every read and every charge fails.
    m_source.beginCandidate(150);
    EXPECT_TRUE(m_source.read(0, out, 100));
    EXPECT_FALSE(m_source.read(0, out, 100));
    EXPECT_EQ(m_source.status(), ReadStatus::OverBudget);
    EXPECT_FALSE(m_source.charge(1));
}

} // namespace
} // namespace zendrow

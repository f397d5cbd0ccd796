/*
 * Serves a format check's reads of one file within its size, from the scan's in-memory window when
 * that covers the bytes, else from a direct-mapped cache of pages read from the file. Each read is
 * charged against the step budget that beginCandidate sets. The first failure sticks in the
 * status, and every later read returns false with its output zeroed. tryByte keeps its own
 * 512-byte buffer, filled through fetch, for walks that go byte by byte.
 */
#include "engine/formats/byte_source.h"

#include <algorithm>
#include <cstring>

namespace zendrow {

ByteSource::ByteSource(InputFile& file, std::uint64_t size, std::string& error)
    : m_file(file), m_size(size), m_error(error) {
    // UINT64_MAX marks an empty slot; no real page number reaches it, since a page is an offset
    // divided by 4096.
    m_pageOf.fill(UINT64_MAX);
}

void ByteSource::setWindow(const std::uint8_t* data, std::uint64_t start, std::size_t size) {
    m_window = data;
    m_windowStart = start;
    m_windowSize = size;
}

bool ByteSource::readFully(std::uint64_t offset, std::uint8_t* out, std::size_t n) {
    while (n > 0) {
        const std::int64_t got = m_file.readAt(offset, {out, n}, m_error);
        if (got < 0)
            return false;
        // A zero-byte read before n bytes arrive means the file is shorter than the size it was
        // given.
        if (got == 0) {
            m_error = "the file ended before its size while it was scanned";
            return false;
        }
        offset += static_cast<std::uint64_t>(got);
        out += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

void ByteSource::beginCandidate(std::uint64_t allowance) {
    m_status = ReadStatus::Ok;
    // Saturates rather than wrapping: with 100 steps done and an allowance of UINT64_MAX, the
    // limit stays UINT64_MAX.
    m_limit = allowance > UINT64_MAX - m_steps ? UINT64_MAX : m_steps + allowance;
}

namespace {

void zero(std::uint8_t* out, std::size_t n) {
    if (n > 0) // an empty table may have no storage at all
        std::memset(out, 0, n);
}

} // namespace

void ByteSource::fail(ReadStatus status) {
    if (m_status == ReadStatus::Ok)
        m_status = status;
}

bool ByteSource::charge(std::uint64_t steps) {
    if (m_status != ReadStatus::Ok)
        return false;
    // Compared against the remaining budget, so m_steps + steps cannot overflow; beginCandidate
    // keeps m_limit at or above m_steps.
    if (steps > m_limit - m_steps) {
        fail(ReadStatus::OverBudget);
        return false;
    }
    m_steps += steps;
    return true;
}

bool ByteSource::fetch(std::uint64_t offset, std::uint8_t* out, std::size_t n, bool mustExist) {
    // The bounds are written as subtractions so offset + n cannot wrap: with size 1000, offset 990
    // and n 20, the read fails because 20 > 10.
    if (m_status != ReadStatus::Ok || offset > m_size || n > m_size - offset) {
        if (m_status == ReadStatus::Ok && mustExist)
            fail(ReadStatus::PastEnd);
        zero(out, n);
        return false;
    }
    // Window hits are charged too, and a zero-length read still costs kStepsPerRead.
    if (!charge(n + kStepsPerRead)) {
        zero(out, n);
        return false;
    }
    if (n == 0)
        return true;
    // Only reads wholly inside the window are served from it; one straddling its edge goes through
    // the pages.
    if (offset >= m_windowStart && offset - m_windowStart + n <= m_windowSize) {
        std::memcpy(out, m_window + (offset - m_windowStart), n);
        return true;
    }
    if (!copyThroughPages(offset, out, n)) {
        fail(ReadStatus::Failed);
        zero(out, n);
        return false;
    }
    return true;
}

bool ByteSource::copyThroughPages(std::uint64_t offset, std::uint8_t* out, std::size_t n) {
    if (m_pages.empty())
        m_pages.resize(kPages * kPageSize);
    while (n > 0) {
        const std::uint64_t page = offset / kPageSize;
        // Pages 0 and 64 share slot 0 and evict each other.
        const std::size_t slot = static_cast<std::size_t>(page % kPages);
        std::uint8_t* bytes = m_pages.data() + slot * kPageSize;
        if (m_pageOf[slot] != page) {
            const std::uint64_t pageStart = page * kPageSize;
            // The file's last page may be short: with size 10000, page 2 starts at 8192 and reads
            // 1808 bytes.
            const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(kPageSize, m_size - pageStart));
            // Cleared first so that a failed load leaves no slot claiming half-read bytes.
            m_pageOf[slot] = UINT64_MAX;
            if (!charge(kPageSize) || !readFully(pageStart, bytes, length))
                return false;
            m_pageOf[slot] = page;
        }
        const std::size_t within = static_cast<std::size_t>(offset % kPageSize);
        const std::size_t part = std::min(n, kPageSize - within);
        std::memcpy(out, bytes + within, part);
        offset += part;
        out += part;
        n -= part;
    }
    return true;
}

bool ByteSource::read(std::uint64_t offset, void* out, std::size_t n) {
    return fetch(offset, static_cast<std::uint8_t*>(out), n, true);
}

bool ByteSource::tryRead(std::uint64_t offset, void* out, std::size_t n) {
    return fetch(offset, static_cast<std::uint8_t*>(out), n, false);
}

bool ByteSource::tryByte(std::uint64_t offset, std::uint8_t& out) {
    // A buffer hit costs one step and no kStepsPerRead; once the status is not Ok, the read falls
    // through to fetch, which gives zeros.
    if (m_status == ReadStatus::Ok && offset >= m_bufferStart && offset - m_bufferStart < m_bufferFilled) {
        if (!charge(1)) {
            out = 0;
            return false;
        }
        out = m_buffer[offset - m_bufferStart];
        return true;
    }
    out = 0;
    if (offset >= m_size)
        return false;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(m_buffer.size(), m_size - offset));
    // Takes up to 512 bytes from offset, fewer near the file's end; on failure the buffer is
    // emptied so its old bytes are not served.
    if (!fetch(offset, m_buffer.data(), n, false)) {
        m_bufferFilled = 0;
        return false;
    }
    m_bufferStart = offset;
    m_bufferFilled = n;
    out = m_buffer[0];
    return true;
}

} // namespace zendrow

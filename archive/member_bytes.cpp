/*
 * Gathers a member's unpacked bytes, charging each append to the UnpackBudget first; they stay in
 * a vector until an append would pass kInMemory, then all of them move to a ScratchFile that later
 * appends and reads use. Once overLimit or an error is recorded, append refuses at once.
 */
#include "archive/member_bytes.h"

#include <algorithm>
#include <cstring>

#include "archive/scratch_file.h"

namespace zendrow::archive {

MemberBytes::MemberBytes(UnpackBudget& budget) : m_budget(budget) {}

MemberBytes::~MemberBytes() = default;

bool MemberBytes::append(std::span<const std::uint8_t> bytes) {
    if (m_overLimit || !m_error.empty())
        return false;
    if (!m_budget.take(bytes.size())) {
        m_overLimit = true;
        return false;
    }
    // The move happens once, when this append would cross the limit: 3 MiB held plus 2 MiB
    // appended is 5 MiB, over 4 MiB.
    if (!m_scratch && m_memory.size() + bytes.size() > kInMemory) {
        auto scratch = std::make_unique<ScratchFile>();
        if (!scratch->open(m_error) || !scratch->writeAt(0, m_memory, m_error))
            return false;
        m_scratch = std::move(scratch);
        // Swapping with an empty vector releases its capacity, which clear() would keep.
        std::vector<std::uint8_t>().swap(m_memory);
    }
    if (m_scratch) {
        if (!m_scratch->writeAt(m_size, bytes, m_error))
            return false;
    } else {
        m_memory.insert(m_memory.end(), bytes.begin(), bytes.end());
    }
    m_size += bytes.size();
    return true;
}

std::int64_t MemberBytes::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::string& error) {
    if (offset >= m_size)
        return 0;
    // A read is clipped to the bytes held: with size 10, offset 8 and a 4-byte buffer, 2 are
    // copied.
    const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), m_size - offset));
    if (m_scratch)
        return m_scratch->readAt(offset, buffer.first(count), error) ? static_cast<std::int64_t>(count) : -1;
    std::memcpy(buffer.data(), m_memory.data() + offset, count);
    return static_cast<std::int64_t>(count);
}

bool MemberBytes::size(std::uint64_t& size, std::string&) {
    size = m_size;
    return true;
}

} // namespace zendrow::archive

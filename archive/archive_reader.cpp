/*
 * Gives every archive reader the same bounded reads, clamped to size and looping until the bytes
 * are read, the file ends or a read fails, plus one stopping flag shared by member and keepGoing.
 * Once either of them sees false, both return false without calling the visitor again. Also turns
 * stored names into UTF-8 text.
 */
#include "archive/archive_reader.h"

#include <algorithm>

namespace zendrow::archive {

std::int64_t ReaderContext::readSome(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    m_readError.clear();
    if (offset >= size)
        return 0;
    // With size 100, offset 90 and a 16-byte buffer, only 10 bytes are asked for.
    buffer = buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - offset)));
    std::size_t done = 0;
    while (done < buffer.size()) {
        const std::int64_t n = bytes.readAt(offset + done, buffer.subspan(done), m_readError);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

bool ReaderContext::readExactly(std::uint64_t offset, std::span<std::uint8_t> buffer) {
    // Written as a subtraction so that offset plus length cannot overflow. The error is cleared so
    // that readFailure reports kCutShort.
    if (offset > size || buffer.size() > size - offset) {
        m_readError.clear();
        return false;
    }
    return readSome(offset, buffer) == static_cast<std::int64_t>(buffer.size());
}

bool ReaderContext::member(const ArchivePlace& place, InputFile& memberBytes, std::uint64_t memberSize) {
    // Short-circuits once stopping, so the visitor gets no further members.
    m_stopping = m_stopping || !visitor.member(place, memberBytes, memberSize);
    return !m_stopping;
}

bool ReaderContext::keepGoing(std::uint64_t work) {
    if (m_stopping)
        return false;
    m_work += work;
    if (m_work < kAskEvery)
        return true;
    // The count restarts, so the visitor is asked again only after another kAskEvery of work.
    m_work = 0;
    m_stopping = !visitor.keepGoing();
    return !m_stopping;
}

std::string ReaderContext::readFailure() const {
    return m_readError.empty() ? kCutShort : "cannot read: " + m_readError;
}

std::string memberName(std::string_view stored, NameCoding coding) {
    return coding.utf8WhenWellFormed ? utf8OrCodePage(stored, coding.page) : toUtf8(stored, coding.page);
}

} // namespace zendrow::archive

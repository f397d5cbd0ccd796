#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/file_system.h"

namespace zendrow {

/// How the reads of one candidate went. The first failure sticks: every read after it gives zeros.
enum class ReadStatus {
    Ok,
    PastEnd,    ///< a structure that must be there lies (partly) past the file's end
    OverBudget, ///< the candidate has done all the work it was allowed
    Failed,     ///< the file could not be read; the reason is in the scan's error
};

/// The file as the format checks see it: bounded by its size, served from the scan's chunk in
/// memory when that holds the bytes asked for, else from a small cache of pages read with readAt
/// (structures far from the chunk are often read again by the next candidate, and walks read a few
/// bytes at a time). Every read is counted in steps (its bytes and a fixed cost per read, and a
/// page's bytes for each page read from the file), so that the scan can bound the work of its
/// checks by the file's size whatever the bytes.
class ByteSource {
public:
    ByteSource(InputFile& file, std::uint64_t size, std::string& error);

    std::uint64_t size() const { return m_size; }

    /// The bytes [start, start + size) of the file are at data until the next call.
    void setWindow(const std::uint8_t* data, std::uint64_t start, std::size_t size);

    /// Exactly n bytes at offset straight from the file, for the scan's chunks; false with the
    /// scan's error when a read fails or the file ends early. Not counted, no status.
    bool readFully(std::uint64_t offset, std::uint8_t* out, std::size_t n);

    /// Starts the reads of one candidate: status Ok, and at most allowance steps from now on.
    void beginCandidate(std::uint64_t allowance);

    /// Exactly n bytes at offset into out, for a structure that must be there. False, with out
    /// zeroed and the status set, when they are not all in the file, the allowance is spent or a
    /// read fails; false with zeros for every read once the status is not Ok.
    bool read(std::uint64_t offset, void* out, std::size_t n);

    /// As read, for a structure that may or may not be there: bytes past the file's end only
    /// return false and leave the status as it is.
    bool tryRead(std::uint64_t offset, void* out, std::size_t n);

    /// One byte, through a small buffer, for walks byte by byte; as tryRead past the file's end.
    bool tryByte(std::uint64_t offset, std::uint8_t& out);

    ReadStatus status() const { return m_status; }

    /// The steps counted since the source was made: bytes read by the checks, plus kStepsPerRead
    /// for each read.
    std::uint64_t steps() const { return m_steps; }

    /// Adds steps for work done without a read (the handling of one candidate).
    bool charge(std::uint64_t steps);

    /// What each read costs beyond its bytes: the call and its bounds checks.
    static constexpr std::uint64_t kStepsPerRead = 16;
    /// The pages of the cache; reading one from the file costs its size in steps.
    static constexpr std::size_t kPageSize = 4096;
    static constexpr std::size_t kPages = 64;

private:
    bool fetch(std::uint64_t offset, std::uint8_t* out, std::size_t n, bool mustExist);
    /// Copies n bytes at offset, all in the file, through the page cache.
    bool copyThroughPages(std::uint64_t offset, std::uint8_t* out, std::size_t n);
    void fail(ReadStatus status);

    InputFile& m_file;
    std::uint64_t m_size;
    std::string& m_error;
    const std::uint8_t* m_window = nullptr;
    std::uint64_t m_windowStart = 0;
    std::size_t m_windowSize = 0;
    ReadStatus m_status = ReadStatus::Ok;
    std::uint64_t m_steps = 0;
    std::uint64_t m_limit = UINT64_MAX;
    std::array<std::uint8_t, 512> m_buffer{};     // about one packed S3M pattern
    std::vector<std::uint8_t> m_pages;            // kPages pages, page p in slot p % kPages
    std::array<std::uint64_t, kPages> m_pageOf{}; // the page number in each slot, UINT64_MAX for none
    std::uint64_t m_bufferStart = 0;
    std::size_t m_bufferFilled = 0;
};

} // namespace zendrow

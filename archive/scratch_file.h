#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zendrow::archive {

/// A file for bytes too many to keep in memory, in the system's folder for temporary files, that
/// no name leads to (or, where the system cannot do that, one that goes when it is closed): nothing
/// of it stays behind, even when the program is killed.
class ScratchFile {
public:
    ScratchFile() = default;
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool open(std::string& error);
    /// Writes all of bytes at offset.
    bool writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes, std::string& error);
    /// Reads exactly buffer.size() bytes at offset, which were written before.
    bool readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::string& error);

private:
    std::intptr_t m_handle = -1;
};

} // namespace zendrow::archive

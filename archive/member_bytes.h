#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/archive_search.h"
#include "engine/file_system.h"

namespace zendrow::archive {

class ScratchFile;

/// The bytes of one archive member as they are unpacked, readable by the search once complete. They
/// stay in memory up to kInMemory bytes, then move to a scratch file that no name leads to (gone
/// when the member is, or when the program is killed), so that memory stays small whatever the
/// member. Every byte appended is taken from the file's UnpackBudget.
class MemberBytes final : public InputFile {
public:
    static constexpr std::size_t kInMemory = std::size_t{4} << 20;

    explicit MemberBytes(UnpackBudget& budget);
    ~MemberBytes() override;
    MemberBytes(const MemberBytes&) = delete;
    MemberBytes& operator=(const MemberBytes&) = delete;

    /// Appends bytes at the end. False when the budget cannot take them (overLimit() is then true
    /// and nothing more is appended) or when the scratch file cannot be written (error() says why).
    bool append(std::span<const std::uint8_t> bytes);
    bool overLimit() const { return m_overLimit; }
    const std::string& error() const { return m_error; }
    std::uint64_t size() const { return m_size; }

    std::int64_t readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::string& error) override;
    bool size(std::uint64_t& size, std::string& error) override;

private:
    UnpackBudget& m_budget;
    std::vector<std::uint8_t> m_memory;
    std::unique_ptr<ScratchFile> m_scratch; ///< once the bytes outgrow memory
    std::uint64_t m_size = 0;
    bool m_overLimit = false;
    std::string m_error;
};

} // namespace zendrow::archive

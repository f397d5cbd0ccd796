#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/archive_search.h"
#include "engine/code_page.h"
#include "engine/file_system.h"

namespace zendrow::archive {

/// What the reader of one archive kind works with, and the one way it reads, paces itself and
/// words its reports: the bytes that hold the archive (a file, or a member of another archive),
/// the budget of unpacking shared by everything in one file, where members go, and the passwords
/// the user gave for encrypted ones.
///
/// A reader reads the bytes only through readSome and readExactly, never past size; trusts no
/// size, count or offset that the archive states without checking it against size and the budget;
/// unpacks each member whole into a MemberBytes and hands it on through member, or tells
/// notOpened why not; checks every member's check sum where the kind has one ("damaged:
/// ..." when it fails); takes from the budget the packed bytes it feeds a decompressor
/// (MemberBytes takes the unpacked ones); counts its work through keepGoing and returns at once
/// when that or visitor.member says false.
class ReaderContext {
public:
    /// Work (bytes read, unpacked or skipped) between two questions to visitor.keepGoing.
    static constexpr std::uint64_t kAskEvery = std::uint64_t{1} << 20;

    ReaderContext(InputFile& bytes, std::uint64_t size, UnpackBudget& budget, MemberVisitor& visitor,
                  const std::vector<std::string>& passwords)
        : bytes(bytes), size(size), budget(budget), visitor(visitor), passwords(passwords) {}
    ReaderContext(const ReaderContext&) = delete;
    ReaderContext& operator=(const ReaderContext&) = delete;

    InputFile& bytes;
    const std::uint64_t size;
    UnpackBudget& budget;
    MemberVisitor& visitor;
    const std::vector<std::string>& passwords;

    /// Reads up to buffer.size() bytes at offset, fewer only where size ends them; -1 when a read
    /// fails (readError says why).
    std::int64_t readSome(std::uint64_t offset, std::span<std::uint8_t> buffer);
    /// Reads exactly buffer.size() bytes at offset, all of them inside size; false when the bytes
    /// end first or a read fails (readError then says why).
    bool readExactly(std::uint64_t offset, std::span<std::uint8_t> buffer);
    /// Why the last read failed, as the file said; empty when it did not.
    const std::string& readError() const { return m_readError; }
    /// Why the last read gave too few bytes, as reports word it: kCutShort when the bytes ended,
    /// "cannot read: " and the file's error when the read failed.
    std::string readFailure() const;

    /// Hands a member to visitor.member; false, and stopping from then on, when the run is stopping.
    bool member(const ArchivePlace& place, InputFile& memberBytes, std::uint64_t memberSize);
    /// Tells visitor.notOpened why the member at place is not searched.
    void notOpened(const ArchivePlace& place, const std::string& reason) { visitor.notOpened(place, reason); }

    /// Counts work done, asking visitor.keepGoing each time kAskEvery of it has gone by; false
    /// once it said false, and from then on without asking again.
    bool keepGoing(std::uint64_t work);
    /// True once keepGoing or member said false.
    bool stopping() const { return m_stopping; }

private:
    std::string m_readError;
    std::uint64_t m_work = 0;
    bool m_stopping = false;
};

/// Why members were not opened, in the words every reader uses beside the engine's (kOverTheLimit,
/// kEncrypted, ...).
inline constexpr const char* kCutShort = "damaged: cut short by the end of the file";
inline constexpr const char* kCrcMismatch = "damaged: CRC-32 mismatch";

/// How an archive kind writes its members' names: in a code page, or as UTF-8 where it may and
/// they are well-formed UTF-8 (else in the code page too).
struct NameCoding {
    CodePage page;
    bool utf8WhenWellFormed = false;
};

/// A member's stored name as UTF-8 text.
std::string memberName(std::string_view stored, NameCoding coding);

/// The fields of archive headers, in the byte orders they are written in.
inline std::uint16_t littleEndian16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t littleEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
inline std::uint64_t littleEndian64(const std::uint8_t* p) {
    return std::uint64_t{littleEndian32(p)} | std::uint64_t{littleEndian32(p + 4)} << 32;
}
/// Up to 8 bytes, the first the lowest.
inline std::uint64_t littleEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        value |= std::uint64_t{bytes[i]} << (8 * i);
    return value;
}
inline std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

/// A reader of a kind found by its signature at any offset: opens the archive whose signature lies
/// at start, peek holding the bytes from start on that the search has in memory; returns where it
/// ends, or nothing when none starts there.
using OpenAt = std::optional<std::uint64_t> (*)(ReaderContext& context, std::uint64_t start,
                                                std::span<const std::uint8_t> peek);

/// One row of the kinds found at any offset: a signature, the reader it leads to, and the kind as
/// help texts name it.
struct AtAnyOffsetReader {
    ArchiveSignature signature;
    OpenAt open;
    const char* kinds;
};

/// One row of the kinds only ever taken as a whole file or member: the reader, which says whether
/// the bytes are one of its kinds (their members then handed to the visitor), and the kinds as help
/// texts name them.
struct WholeFileReader {
    const char* kinds;
    bool (*open)(ReaderContext& context); ///< nullptr where this build leaves the kinds out
};

} // namespace zendrow::archive

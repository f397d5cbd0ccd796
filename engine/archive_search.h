#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/failure_reasons.h"
#include "engine/file_system.h"

namespace zendrow {

/// One step of the way from a file to the bytes a module was found in: a member of an archive.
struct ArchivePlace {
    std::string kind;   ///< the archive's kind: "zip", "gzip", "allegro", or one libarchive names ("7z", "tar", ...)
    std::string method; ///< how the member was packed: "stored", "deflate", "lzss", ...; may be empty
    std::string name;   ///< the member's stored name as UTF-8 text (a path, as zips store them); empty without one
    std::uint64_t offset = 0; ///< where the member's data starts in its parent: the file, or the member holding it

    auto operator<=>(const ArchivePlace&) const = default;
};

/// The way from a file to a member, outermost first; empty for the file itself.
using InsidePath = std::vector<ArchivePlace>;

/// How many archives deep members are opened: a member of an archive nested deeper is not opened.
inline constexpr std::size_t kMaxArchiveDepth = 4;

/// The bytes unpacked from one file, all its archives and nested ones together, may be
/// kUnpackFactor times its size, at least kUnpackFloor (a small file that unpacks to a few MiB is
/// no bomb: game data packs that well) and never more than kUnpackCeiling, unless the run says
/// otherwise.
inline constexpr std::uint64_t kUnpackFactor = 64;
inline constexpr std::uint64_t kUnpackFloor = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kUnpackCeiling = std::uint64_t{4} << 30;

/// The work one file's archives may do, so that a small file that claims petabytes, or a long
/// stream that unpacks to nothing, costs a bounded amount of time whatever its bytes: the bytes
/// unpacked from them, which is the limit people set and see, and apart from those the packed
/// bytes read to unpack them, allowed as much again. Once either is spent, it stays spent.
class UnpackBudget {
public:
    explicit UnpackBudget(std::uint64_t limit) : m_left(limit), m_readLeft(limit) {}

    /// The default limit for a file of size bytes.
    static std::uint64_t defaultLimit(std::uint64_t size) {
        if (size > kUnpackCeiling / kUnpackFactor)
            return kUnpackCeiling;
        return std::max(size * kUnpackFactor, kUnpackFloor);
    }

    /// Takes unpacked bytes from what is left; false, taking nothing, when that is not enough.
    bool take(std::uint64_t bytes) { return takeFrom(m_left, bytes); }
    /// Takes packed bytes read to unpack from their own allowance; false, taking nothing, when
    /// that is not enough.
    bool takeRead(std::uint64_t bytes) { return takeFrom(m_readLeft, bytes); }
    /// The unpacked bytes that may still be taken.
    std::uint64_t left() const { return m_left; }
    /// The packed bytes that may still be read.
    std::uint64_t readLeft() const { return m_readLeft; }
    /// True once a take was refused.
    bool spent() const { return m_spent; }

private:
    bool takeFrom(std::uint64_t& left, std::uint64_t bytes) {
        if (bytes > left) {
            m_spent = true;
            return false;
        }
        left -= bytes;
        return true;
    }

    std::uint64_t m_left;
    std::uint64_t m_readLeft;
    bool m_spent = false;
};

/// Where an archive reader sends what it finds in its archive, member by member in their order.
class MemberVisitor {
public:
    virtual ~MemberVisitor() = default;
    /// A member unpacked whole and checked: bytes holds its size bytes and nothing more. They are
    /// searched (and the archives in them opened) before this returns, and not read afterwards.
    /// False when the run is stopping: the reader returns at once.
    virtual bool member(const ArchivePlace& place, InputFile& bytes, std::uint64_t size) = 0;
    /// A member that is not searched, and why: kOverTheLimit, kEncrypted, "damaged: ...", ...
    virtual void notOpened(const ArchivePlace& place, const std::string& reason) = 0;
    /// False once the run is stopping. Readers ask now and then (every MiB or so) while they unpack.
    virtual bool keepGoing() = 0;
};

/// A byte string that marks where an archive may start: its bytes, offset bytes into the archive.
struct ArchiveSignature {
    std::string_view bytes; ///< 2 to 32 bytes
    std::uint16_t offset = 0;
};

/// Opens the archives that the whole-file search meets, and hands their members back to it. The
/// search knows no archive format: the archive library implements this, and a run without one
/// searches the bytes as they are. One opener may serve several files at once on several threads.
class ArchiveOpener {
public:
    virtual ~ArchiveOpener() = default;

    /// The signatures the search looks for beside the modules'; the same span for the opener's life.
    virtual std::span<const ArchiveSignature> signatures() const = 0;

    /// Tries the kinds that are only ever taken as a whole (those of libarchive, and packfiles
    /// encrypted with a password the opener was given) on bytes[0, size): a file, or a member.
    /// True when the bytes are one: its members were handed to visitor, and the search takes the
    /// bytes as covered. False when they are none of these kinds.
    virtual bool openWhole(InputFile& bytes, std::uint64_t size, UnpackBudget& budget, MemberVisitor& visitor) = 0;

    /// Tries the archive that signature number |signature| (an index into signatures()) marks at
    /// start. peek holds the bytes from start on that the search has in memory (at least to the
    /// signature's end), so that most false signatures are turned down without a read. Returns
    /// where the archive ends when one starts there (its members were handed to visitor; the search
    /// goes on after it), nothing when none does.
    virtual std::optional<std::uint64_t> open(InputFile& bytes, std::uint64_t size, std::uint64_t start,
                                              std::size_t signature, std::span<const std::uint8_t> peek,
                                              UnpackBudget& budget, MemberVisitor& visitor) = 0;
};

} // namespace zendrow

// An Allegro 4 packfile is opened when its magic is followed by a datafile: "slh." then "ALL.", or
// "slh!" then an LZSS stream (AllegroLzss, to the end of the packfile) whose first decoded bytes are
// "ALL.". Then come a big-endian object count and the objects, each with its properties ("prop", a
// type such as "NAME", a size, the bytes), its type, and its chunk: the stored size, the unpacked
// size (negative when the chunk is LZSS-packed on its own), the stored bytes. A "FILE" object's chunk
// holds a nested datafile: a count and objects, without "ALL." (as Allegro's load_file_object reads
// it), opened up to kMaxArchiveDepth datafiles deep. Every count and size is checked against the
// bytes that can still follow before it is used: an object whose chunk is wrong (a stored one whose
// two sizes differ, a packed one that does not decode to exactly its size) is reported and the next
// one read, while a datafile whose own bytes end early or claim too much ends there. The packfile
// ends where its last object does, or where reading stopped. A packfile encrypted with a password
// is opened only as a whole file (or member), and only with a password the run was given.

#include "archive/allegro_datafile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "archive/allegro_lzss.h"
#include "archive/member_bytes.h"

namespace zendrow::archive {

namespace {

constexpr std::uint32_t fourCc(const char (&text)[5]) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[3]));
}

constexpr std::uint32_t kPlainMagic = fourCc("slh.");
constexpr std::uint32_t kPackedMagic = fourCc("slh!");
constexpr std::uint32_t kDatafileMagic = fourCc("ALL.");
constexpr std::uint32_t kProperty = fourCc("prop");
constexpr std::uint32_t kNameProperty = fourCc("NAME");
constexpr std::uint32_t kNestedDatafile = fourCc("FILE");

constexpr std::size_t kPiece = std::size_t{64} << 10;
/// The bytes of a NAME that are kept; the rest of a longer one is skipped.
constexpr std::size_t kLongestName = 1024;
/// The least an object takes after its properties: its type and the chunk's two sizes.
constexpr std::uint64_t kSmallestObject = 12;
/// Allegro keeps at most 255 bytes of a password.
constexpr std::size_t kLongestPassword = 255;

enum class SourceState { Open, Ended, OverLimit, Failed };

/// Bytes read in order: a range of the packfile's bytes, or what an LZSS stream decodes.
class Source {
public:
    virtual ~Source() = default;
    /// Reads up to out.size() bytes; fewer only at the end or on a failure (state() says which).
    virtual std::size_t read(std::span<std::uint8_t> out) = 0;
    /// Where the next byte lies in the bytes this source reads: the input's, or the decoded stream's.
    virtual std::uint64_t position() const = 0;
    /// The most bytes that can still be read.
    virtual std::uint64_t mostLeft() const = 0;
    /// Skips count bytes; false when fewer were there.
    virtual bool skip(std::uint64_t count, ReaderContext& context) {
        std::array<std::uint8_t, 16384> scratch;
        while (count > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count, scratch.size()));
            const std::size_t got = read(std::span(scratch).first(want));
            count -= got;
            if (got < want || !context.keepGoing(got))
                return count == 0;
        }
        return true;
    }
    SourceState state() const { return m_state; }
    const std::string& error() const { return m_error; }

    bool readExact(std::span<std::uint8_t> out) { return read(out) == out.size(); }
    bool readU32(std::uint32_t& value) {
        std::array<std::uint8_t, 4> bytes;
        if (!readExact(bytes))
            return false;
        value = bigEndian32(bytes.data());
        return true;
    }

protected:
    void takeState(const Source& from) {
        m_state = from.m_state == SourceState::Open ? SourceState::Ended : from.m_state;
        m_error = from.m_error;
    }

    SourceState m_state = SourceState::Open;
    std::string m_error;
};

/// bytes[begin, end) through a buffer that starts small and grows, so that a false signature costs
/// a small read; the first of them from preread when the caller has them in memory already (the
/// search's own buffer), which costs no read at all.
class InputSource final : public Source {
public:
    InputSource(ReaderContext& context, std::uint64_t begin, std::uint64_t end,
                std::span<const std::uint8_t> preread = {})
        : m_context(context), m_end(std::max(begin, end)),
          m_preread(preread.first(static_cast<std::size_t>(std::min<std::uint64_t>(preread.size(), m_end - begin)))),
          m_next(begin + m_preread.size()) {}

    std::size_t read(std::span<std::uint8_t> out) override {
        std::size_t done = std::min(out.size(), m_preread.size() - m_prereadUsed);
        if (done > 0) // an empty preread may have no data at all
            std::memcpy(out.data(), m_preread.data() + m_prereadUsed, done);
        m_prereadUsed += done;
        while (done < out.size()) {
            if (m_used == m_filled && !refill())
                break;
            const std::size_t count = std::min(out.size() - done, m_filled - m_used);
            std::memcpy(out.data() + done, m_buffer.data() + m_used, count);
            m_used += count;
            done += count;
        }
        return done;
    }
    std::uint64_t position() const override {
        return m_next - (m_filled - m_used) - (m_preread.size() - m_prereadUsed);
    }
    std::uint64_t mostLeft() const override { return m_end - position(); }
    bool skip(std::uint64_t count, ReaderContext&) override {
        const std::size_t fromPreread =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, m_preread.size() - m_prereadUsed));
        m_prereadUsed += fromPreread;
        count -= fromPreread;
        const std::uint64_t buffered = m_filled - m_used;
        if (count <= buffered) {
            m_used += static_cast<std::size_t>(count);
            return true;
        }
        const std::uint64_t beyond = count - buffered;
        m_used = m_filled;
        if (beyond > m_end - m_next) {
            m_next = m_end;
            m_state = SourceState::Ended;
            return false;
        }
        m_next += beyond;
        return true;
    }

private:
    bool refill() {
        if (m_state != SourceState::Open)
            return false;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(m_nextRead, m_end - m_next));
        if (want == 0) {
            m_state = SourceState::Ended;
            return false;
        }
        m_buffer.resize(std::max(m_buffer.size(), want));
        const std::int64_t got = m_context.readSome(m_next, std::span(m_buffer).first(want));
        if (got < 0) {
            m_state = SourceState::Failed;
            m_error = m_context.readError();
            return false;
        }
        if (got == 0) {
            m_state = SourceState::Ended;
            return false;
        }
        m_used = 0;
        m_filled = static_cast<std::size_t>(got);
        m_next += m_filled;
        m_nextRead = std::min(m_nextRead * 2, kPiece);
        return true;
    }

    ReaderContext& m_context;
    std::uint64_t m_end;
    std::span<const std::uint8_t> m_preread;
    std::size_t m_prereadUsed = 0;
    std::uint64_t m_next; ///< where the next read from bytes starts
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_used = 0;
    std::size_t m_filled = 0;
    std::size_t m_nextRead = 64;
};

/// The next length bytes of another source.
class RangeSource final : public Source {
public:
    RangeSource(Source& parent, std::uint64_t length) : m_parent(parent), m_left(length) {}

    std::size_t read(std::span<std::uint8_t> out) override {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), m_left));
        const std::size_t got = m_parent.read(out.first(want));
        m_left -= got;
        if (got < want)
            takeState(m_parent);
        else if (got < out.size())
            m_state = SourceState::Ended;
        return got;
    }
    std::uint64_t position() const override { return m_parent.position(); }
    std::uint64_t mostLeft() const override { return std::min(m_left, m_parent.mostLeft()); }
    bool skip(std::uint64_t count, ReaderContext& context) override {
        const std::uint64_t inside = std::min(count, m_left);
        const bool whole = m_parent.skip(inside, context);
        m_left -= inside; // a parent that ends early makes reads fail from then on
        if (!whole)
            takeState(m_parent);
        return whole && inside == count;
    }
    std::uint64_t left() const { return m_left; }

private:
    Source& m_parent;
    std::uint64_t m_left;
};

/// What an LZSS stream read from another source decodes to; the packed bytes it reads are taken
/// from the budget's allowance for reading.
class LzssSource final : public Source {
public:
    LzssSource(Source& input, UnpackBudget& budget) : m_input(input), m_budget(budget) {}
    LzssSource(const LzssSource&) = delete;
    LzssSource& operator=(const LzssSource&) = delete;

    std::size_t read(std::span<std::uint8_t> out) override {
        std::size_t done = 0;
        while (done < out.size() && m_state == SourceState::Open) {
            if (m_used == m_filled && !m_decoder.hasPendingOutput() && !refill())
                break;
            const AllegroLzss::Step step =
                m_decoder.decode(std::span(m_buffer).subspan(m_used, m_filled - m_used), out.subspan(done));
            m_used += step.consumed;
            m_consumed += step.consumed;
            done += step.produced;
            m_produced += step.produced;
            // The packed bytes the decoder took, not those read ahead: a stream that ends its
            // datafile early costs no more than it used.
            if (step.consumed > 0 && !m_budget.takeRead(step.consumed))
                m_state = SourceState::OverLimit;
        }
        return done;
    }
    std::uint64_t position() const override { return m_produced; }
    /// A flag byte and 16 more make at most 8 matches of 18 bytes: under 9 bytes out for each in.
    std::uint64_t mostLeft() const override {
        const std::uint64_t in = std::min<std::uint64_t>(m_input.mostLeft(), UINT64_MAX / 16) + (m_filled - m_used);
        return in * 9 + 2 * AllegroLzss::kLongestMatch;
    }
    /// The packed bytes the decoder has taken so far.
    std::uint64_t consumed() const { return m_consumed; }

private:
    bool refill() {
        if (m_state != SourceState::Open)
            return false;
        m_buffer.resize(m_nextRead);
        const std::size_t got = m_input.read(std::span(m_buffer).first(m_nextRead));
        if (got == 0) {
            takeState(m_input);
            return false;
        }
        m_used = 0;
        m_filled = got;
        m_nextRead = std::min(m_nextRead * 2, kPiece);
        return true;
    }

    Source& m_input;
    UnpackBudget& m_budget;
    AllegroLzss m_decoder;
    std::vector<std::uint8_t> m_buffer;
    std::size_t m_used = 0;
    std::size_t m_filled = 0;
    std::size_t m_nextRead = 16;
    std::uint64_t m_consumed = 0;
    std::uint64_t m_produced = 0;
};

/// How reading a datafile ended: all its objects read, cut short by its own bytes, or the run stopping.
enum class Outcome { Done, Damaged, Stopping };

/// The datafile's objects handed on to the visitor, nested datafiles opened where they lie.
class DatafileReader {
public:
    explicit DatafileReader(ReaderContext& context) : m_context(context) {}

    /// Reads the count and objects of one datafile from source. prefix is the path of the FILE
    /// objects around it, level its depth (1 for a packfile's own), packed whether its bytes came out
    /// of LZSS, and place where its troubles are reported.
    Outcome readObjects(Source& source, const std::string& prefix, std::size_t level, bool packed,
                        const ArchivePlace& place) {
        std::uint32_t count = 0;
        if (!source.readU32(count))
            return trouble(source, place, "damaged: the datafile ends before its object count");
        if (count * kSmallestObject > source.mostLeft())
            return damaged(place, "damaged: the datafile claims " + std::to_string(count) +
                                      " objects, more than its bytes can hold");
        for (std::uint32_t i = 0; i < count; ++i) {
            const Outcome outcome = readObject(source, prefix, level, packed, place);
            if (outcome != Outcome::Done)
                return outcome;
            if (m_context.stopping())
                return Outcome::Stopping;
        }
        return Outcome::Done;
    }

private:
    Outcome readObject(Source& source, const std::string& prefix, std::size_t level, bool packed,
                       const ArchivePlace& datafilePlace) {
        std::string name;
        bool named = false;
        std::uint32_t type = 0;
        for (;;) {
            if (!source.readU32(type))
                return trouble(source, datafilePlace, "damaged: the datafile ends before its last object");
            // Headers count as work too, so that a datafile of countless tiny objects asks keepGoing.
            if (!m_context.keepGoing(kSmallestObject))
                return Outcome::Stopping;
            if (type != kProperty)
                break;
            std::uint32_t propertyType = 0;
            std::uint32_t size = 0;
            if (!source.readU32(propertyType) || !source.readU32(size))
                return trouble(source, datafilePlace, "damaged: the datafile ends inside a property");
            if (size > source.mostLeft())
                return damaged(datafilePlace, "damaged: a property of " + std::to_string(size) +
                                                  " bytes runs past the datafile's end");
            std::uint64_t rest = size;
            if (propertyType == kNameProperty && !named) {
                // Allegro reads the first NAME of an object; the others stay unread here too.
                name.resize(std::min<std::size_t>(size, kLongestName));
                if (!source.readExact({reinterpret_cast<std::uint8_t*>(name.data()), name.size()}))
                    return trouble(source, datafilePlace, "damaged: the datafile ends inside a name");
                rest -= name.size();
                named = true;
            }
            if (!source.skip(rest, m_context))
                return trouble(source, datafilePlace, "damaged: the datafile ends inside a property");
        }

        std::uint32_t stored = 0;
        std::uint32_t statedUnpacked = 0;
        if (!source.readU32(stored) || !source.readU32(statedUnpacked))
            return trouble(source, datafilePlace, "damaged: the datafile ends inside an object's sizes");
        const bool objectPacked = static_cast<std::int32_t>(statedUnpacked) < 0;
        const std::uint64_t unpacked = objectPacked ? std::uint64_t{0x100000000} - statedUnpacked : statedUnpacked;

        ArchivePlace place{"allegro", packed || objectPacked ? "lzss" : "stored",
                           joined(prefix, memberName(name, {CodePage::Latin1, true})), source.position()};
        if (stored > source.mostLeft())
            return damaged(place, "damaged: the object's " + std::to_string(stored) +
                                      " stored bytes run past the datafile's end");

        RangeSource chunk(source, stored);
        Outcome outcome = Outcome::Done;
        if (type == kNestedDatafile)
            outcome = readNested(chunk, place, level, packed, objectPacked, unpacked);
        else if (unpacked > 0)
            outcome = readMember(chunk, place, objectPacked, unpacked);
        if (outcome == Outcome::Stopping || m_context.stopping())
            return Outcome::Stopping;
        // A read error or a spent budget was reported where it struck, and nothing more can be read.
        if (source.state() == SourceState::Failed || source.state() == SourceState::OverLimit)
            return Outcome::Damaged;
        // Whatever the object left unread; a chunk cut short ends the datafile.
        if (!chunk.skip(chunk.left(), m_context))
            return m_context.stopping() ? Outcome::Stopping : trouble(chunk, datafilePlace, "");
        return Outcome::Done;
    }

    Outcome readNested(RangeSource& chunk, const ArchivePlace& place, std::size_t level, bool packed, bool objectPacked,
                       std::uint64_t unpacked) {
        if (level >= kMaxArchiveDepth) {
            m_context.notOpened(place, kNestedTooDeep);
            return Outcome::Done;
        }
        if (!objectPacked) {
            if (chunk.left() != unpacked)
                return damagedObject(place, chunk.left(), unpacked);
            return settle(readObjects(chunk, place.name, level + 1, packed, place));
        }
        LzssSource decoded(chunk, m_context.budget);
        RangeSource nested(decoded, unpacked);
        return settle(readObjects(nested, place.name, level + 1, true, place));
    }

    /// A nested datafile that is damaged does not end the one around it.
    static Outcome settle(Outcome outcome) { return outcome == Outcome::Damaged ? Outcome::Done : outcome; }

    Outcome readMember(RangeSource& chunk, const ArchivePlace& place, bool objectPacked, std::uint64_t unpacked) {
        ReaderContext& context = m_context;
        if (unpacked > context.budget.left()) {
            context.notOpened(place, kOverTheLimit);
            return Outcome::Done;
        }
        if (!objectPacked && chunk.left() != unpacked)
            return damagedObject(place, chunk.left(), unpacked);

        std::unique_ptr<LzssSource> decoded;
        if (objectPacked)
            decoded = std::make_unique<LzssSource>(chunk, context.budget);
        Source& from = decoded ? static_cast<Source&>(*decoded) : chunk;

        MemberBytes bytes(context.budget);
        std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, unpacked + 1)));
        std::uint64_t got = 0;
        // One byte more than stated is asked for, so that a chunk that decodes long shows.
        while (got <= unpacked) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), unpacked + 1 - got));
            const std::size_t count = from.read(std::span(piece).first(want));
            const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(count, unpacked - got));
            if (kept > 0 && !bytes.append(std::span(piece).first(kept))) {
                context.notOpened(place,
                                  bytes.overLimit() ? std::string(kOverTheLimit) : "not unpacked: " + bytes.error());
                return Outcome::Done;
            }
            got += count;
            if (count < want || !m_context.keepGoing(count))
                break;
        }
        if (m_context.stopping())
            return Outcome::Stopping;
        if (from.state() == SourceState::OverLimit || from.state() == SourceState::Failed) {
            trouble(from, place, "");
            return Outcome::Done;
        }
        if (got != unpacked) {
            if (objectPacked)
                context.notOpened(place, got > unpacked ? "damaged: the LZSS data unpacks to more than " +
                                                              std::to_string(unpacked) + " bytes"
                                                        : "damaged: the LZSS data unpacks to " + std::to_string(got) +
                                                              " bytes, not " + std::to_string(unpacked));
            else
                context.notOpened(place, "damaged: the object's data ends after " + std::to_string(got) + " of its " +
                                             std::to_string(unpacked) + " bytes");
            return Outcome::Done;
        }
        return context.member(place, bytes, unpacked) ? Outcome::Done : Outcome::Stopping;
    }

    Outcome damagedObject(const ArchivePlace& place, std::uint64_t stored, std::uint64_t unpacked) {
        m_context.notOpened(place, "damaged: " + std::to_string(stored) + " bytes stored unpacked for an object of " +
                                       std::to_string(unpacked));
        return Outcome::Done;
    }

    Outcome damaged(const ArchivePlace& place, const std::string& reason) {
        m_context.notOpened(place, reason);
        return Outcome::Damaged;
    }

    /// Reports why source gave out: the budget, a read error, or (when ended) endReason, if any.
    Outcome trouble(const Source& source, const ArchivePlace& place, const std::string& endReason) {
        if (m_context.stopping())
            return Outcome::Stopping;
        if (source.state() == SourceState::OverLimit)
            m_context.notOpened(place, kOverTheLimit);
        else if (source.state() == SourceState::Failed)
            m_context.notOpened(place, "not read: " + source.error());
        else if (!endReason.empty())
            m_context.notOpened(place, endReason);
        return Outcome::Damaged;
    }

    static std::string joined(const std::string& prefix, const std::string& name) {
        if (prefix.empty() || name.empty())
            return prefix.empty() ? name : prefix;
        return prefix + "/" + name;
    }

    ReaderContext& m_context;
};

/// Opens the packfile whose magic lies at start of context.bytes.
std::optional<std::uint64_t> openPackfile(ReaderContext& context, std::uint64_t start,
                                          std::span<const std::uint8_t> peek) {
    std::array<std::uint8_t, 8> head{};
    if (context.size < start + head.size())
        return std::nullopt;
    if (peek.size() >= head.size())
        std::memcpy(head.data(), peek.data(), head.size());
    else if (!context.readExactly(start, head))
        return std::nullopt;
    const std::uint32_t magic = bigEndian32(head.data());
    DatafileReader reader(context);
    const std::span<const std::uint8_t> afterMagic = peek.size() > 4 ? peek.subspan(4) : peek.first(0);
    if (magic == kPlainMagic) {
        if (bigEndian32(head.data() + 4) != kDatafileMagic)
            return std::nullopt;
        InputSource datafile(context, start + 8, context.size,
                             afterMagic.size() > 4 ? afterMagic.subspan(4) : afterMagic.first(0));
        reader.readObjects(datafile, "", 1, false, ArchivePlace{"allegro", "stored", "", start});
        return datafile.position();
    }
    if (magic != kPackedMagic)
        return std::nullopt;
    // From a ring of zeros, "ALL." can only come out as four literals: a flag byte whose low four
    // bits are set, then the four bytes. Most false signatures fail here, before a decoder is made.
    if ((head[4] & 0x0F) != 0x0F || head[5] != 'A' || head[6] != 'L' || head[7] != 'L')
        return std::nullopt;
    InputSource packed(context, start + 4, context.size, afterMagic);
    LzssSource datafile(packed, context.budget);
    std::uint32_t datafileMagic = 0;
    if (!datafile.readU32(datafileMagic) || datafileMagic != kDatafileMagic)
        return std::nullopt;
    // Offsets of members are those in the decoded datafile, the stream having no others.
    reader.readObjects(datafile, "", 1, true, ArchivePlace{"allegro", "lzss", "", start});
    return start + 4 + datafile.consumed();
}

/// The bytes of a packfile encrypted with password, decrypted as they are read: each byte XORed
/// with the password repeated from the file's first byte, and the first four given as magic.
class DecryptedBytes final : public InputFile {
public:
    DecryptedBytes(InputFile& bytes, std::string_view password, std::uint32_t magic)
        : m_bytes(bytes), m_password(password) {
        for (std::size_t i = 0; i < m_magic.size(); ++i)
            m_magic[i] = static_cast<std::uint8_t>(magic >> (24 - 8 * i));
    }

    std::int64_t readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::string& error) override {
        const std::int64_t got = m_bytes.readAt(offset, buffer, error);
        for (std::int64_t i = 0; i < got; ++i) {
            const std::uint64_t at = offset + static_cast<std::uint64_t>(i);
            buffer[static_cast<std::size_t>(i)] =
                at < m_magic.size() ? m_magic[at]
                                    : buffer[static_cast<std::size_t>(i)] ^
                                          static_cast<std::uint8_t>(m_password[at % m_password.size()]);
        }
        return got;
    }
    bool size(std::uint64_t& size, std::string& error) override { return m_bytes.size(size, error); }

private:
    InputFile& m_bytes;
    std::string_view m_password;
    std::array<std::uint8_t, 4> m_magic{};
};

/// The mask that Allegro 4 (file.c, encrypt_id with its new format) XORs a packfile's magic with:
/// every password byte shifted by 0, 8, 16, 24 bits in turn, then the password's first bytes
/// (repeated when shorter than four) from the top byte down, then 42. Characters are sign-extended,
/// as in the x86 builds whose char is signed.
std::uint32_t magicMask(std::string_view password) {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < password.size(); ++i)
        mask ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(password[i])))
                << ((i & 3) * 8);
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        mask ^= static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(password[at++])))
                << (24 - i * 8);
        if (at == password.size())
            at = 0;
    }
    return mask ^ 42;
}

} // namespace

std::optional<std::uint64_t> openAllegro(ReaderContext& context, std::uint64_t start,
                                         std::span<const std::uint8_t> peek) {
    return openPackfile(context, start, peek);
}

bool openEncryptedAllegro(ReaderContext& context) {
    std::array<std::uint8_t, 4> head{};
    if (context.passwords.empty() || context.size < 8 || !context.readExactly(0, head))
        return false;
    for (const std::string& given : context.passwords) {
        // Allegro XORs the bytes read with the password, the magic among them, then compares the
        // magic with the masked one.
        const std::string_view password = std::string_view(given).substr(0, kLongestPassword);
        if (password.empty())
            continue;
        std::array<std::uint8_t, 4> xored{};
        for (std::size_t i = 0; i < head.size(); ++i)
            xored[i] = head[i] ^ static_cast<std::uint8_t>(password[i % password.size()]);
        const std::uint32_t magic = bigEndian32(xored.data()) ^ magicMask(password);
        if (magic != kPlainMagic && magic != kPackedMagic)
            continue;
        DecryptedBytes decrypted(context.bytes, password, magic);
        ReaderContext decryptedContext(decrypted, context.size, context.budget, context.visitor, context.passwords);
        if (openPackfile(decryptedContext, 0, {}))
            return true;
    }
    return false;
}

const WholeFileReader kEncryptedAllegroReader{"Allegro datafiles", openEncryptedAllegro};

} // namespace zendrow::archive

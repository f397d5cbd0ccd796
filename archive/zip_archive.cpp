// A zip is opened from a local file header ("PK\3\4") when that header is plausible: a known
// version, compression method and flags, a name of 1 or more bytes without control characters,
// sizes that fit the method (stored: packed = unpacked; deflate: no more than a few bytes over),
// and data that starts inside the file. From there the members are walked header by header.
// A member whose header leaves its sizes to a data descriptor (bit 3) takes them from the central
// directory that the end record in the file's last KiB leads to, when that directory's first
// entry is this zip's first header; without one, a deflated member is inflated to its stream's
// end, and any other such member ends the walk. The central directory and end records right after
// the last member are the zip's own when every entry matches its local header. A member that
// cannot be searched is reported.

#include "archive/zip_archive.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "archive/inflater.h"
#include "archive/member_bytes.h"

namespace zendrow::archive {

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEnd64Signature = 0x06064b50;
constexpr std::uint32_t kLocatorSignature = 0x07064b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::uint32_t kDigitalSignature = 0x05054b50;

constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kEnd64Size = 56;
constexpr std::size_t kCryptHeader = 12;
/// The end record is looked for this far before the file's end, comment included.
constexpr std::size_t kTailLookup = kEndSize + 1024;

constexpr std::uint16_t kEncryptedFlag = 1;
constexpr std::uint16_t kDescriptorFlag = 8;
constexpr std::uint16_t kStrongEncryptionFlag = 64;
constexpr std::uint16_t kUtf8Flag = 0x800;
/// Flag bits that APPNOTE leaves unused or reserved: set, they mark bytes that are no zip.
constexpr std::uint16_t kUnusedFlags = 0xD780;

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflate = 8;
constexpr std::uint16_t kAes = 99;

/// The methods of APPNOTE by number; nullptr for a number that no zip uses.
const char* methodName(std::uint16_t method) {
    switch (method) {
    case 0:
        return "stored";
    case 1:
        return "shrink";
    case 2:
    case 3:
    case 4:
    case 5:
        return "reduce";
    case 6:
        return "implode";
    case 8:
        return "deflate";
    case 9:
        return "deflate64";
    case 10:
        return "PKWARE DCL implode";
    case 12:
        return "bzip2";
    case 14:
        return "lzma";
    case 16:
        return "IBM z/OS CMPSC";
    case 18:
        return "IBM TERSE";
    case 19:
        return "IBM LZ77";
    case 20:
    case 93:
        return "zstd";
    case 94:
        return "mp3";
    case 95:
        return "xz";
    case 96:
        return "jpeg";
    case 97:
        return "wavpack";
    case 98:
        return "ppmd";
    case 99:
        return "aes";
    default:
        return nullptr;
    }
}

/// Traditional PKWARE encryption (APPNOTE 6.1): three keys stirred by every plain byte.
class ZipCrypto {
public:
    explicit ZipCrypto(std::string_view password) {
        for (char c : password)
            update(static_cast<std::uint8_t>(c));
    }
    void decrypt(std::span<std::uint8_t> bytes) {
        for (std::uint8_t& b : bytes) {
            const std::uint32_t t = (m_keys[2] | 2) & 0xffff;
            b ^= static_cast<std::uint8_t>((t * (t ^ 1)) >> 8);
            update(b);
        }
    }

private:
    static std::uint32_t crcByte(std::uint32_t crc, std::uint8_t b) {
        return static_cast<std::uint32_t>(get_crc_table()[(crc ^ b) & 0xff]) ^ (crc >> 8);
    }
    void update(std::uint8_t b) {
        m_keys[0] = crcByte(m_keys[0], b);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xff)) * 134775813 + 1;
        m_keys[2] = crcByte(m_keys[2], static_cast<std::uint8_t>(m_keys[1] >> 24));
    }
    std::array<std::uint32_t, 3> m_keys{0x12345678, 0x23456789, 0x34567890};
};

struct LocalHeader {
    std::uint64_t at = 0; ///< where its signature lies
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t time = 0;
    std::uint32_t crc = 0;
    std::uint64_t packed = 0;
    std::uint64_t unpacked = 0;
    std::string name; ///< as stored
    std::uint64_t dataStart = 0;
    std::uint64_t headerSize = 0; ///< its fixed and variable bytes
    bool encrypted() const { return flags & kEncryptedFlag; }
    /// Bit 3 with the sizes left to the data descriptor and the central directory.
    bool deferred() const { return (flags & kDescriptorFlag) && packed == 0 && unpacked == 0; }
};

struct CentralEntry {
    std::uint64_t local = 0; ///< where its local header lies in context.bytes
    std::uint32_t crc = 0;
    std::uint64_t packed = 0;
    std::uint64_t unpacked = 0;
    std::string name;
};

/// What the walk saw of a member, to check the central directory against.
struct WalkedMember {
    std::uint64_t at = 0;
    std::string name;
    std::uint32_t crc = 0;
    std::uint64_t packed = 0;
    std::uint64_t unpacked = 0;
};

/// Applies a zip64 extended information field (0x0001): the 8-byte values follow in this order
/// for those of the 32-bit fields that hold 0xFFFFFFFF.
void applyZip64(std::span<const std::uint8_t> extra, std::uint64_t& unpacked, std::uint64_t& packed,
                std::uint64_t* offset) {
    const bool unpackedFull = unpacked == 0xFFFFFFFF;
    const bool packedFull = packed == 0xFFFFFFFF;
    const bool offsetFull = offset && *offset == 0xFFFFFFFF;
    std::size_t at = 0;
    while (at + 4 <= extra.size()) {
        const std::uint16_t id = littleEndian16(extra.data() + at);
        const std::size_t length = littleEndian16(extra.data() + at + 2);
        if (at + 4 + length > extra.size())
            return;
        if (id == 0x0001) {
            const std::uint8_t* field = extra.data() + at + 4;
            std::size_t used = 0;
            auto next = [&](std::uint64_t& value, bool full) {
                if (full && used + 8 <= length) {
                    value = littleEndian64(field + used);
                    used += 8;
                }
            };
            next(unpacked, unpackedFull);
            next(packed, packedFull);
            if (offset)
                next(*offset, offsetFull);
            return;
        }
        at += 4 + length;
    }
}

/// Whether the 30 fixed bytes of a local header can be one that a zip writer made.
bool plausibleFixed(const std::uint8_t* fixed) {
    const std::uint16_t version = littleEndian16(fixed + 4);
    const std::uint16_t flags = littleEndian16(fixed + 6);
    const std::uint16_t method = littleEndian16(fixed + 8);
    if ((version & 0xff) > 90 || (version >> 8) > 20 || (flags & kUnusedFlags) || !methodName(method) ||
        littleEndian16(fixed + 26) == 0)
        return false;
    const std::uint64_t packed = littleEndian32(fixed + 18);
    const std::uint64_t unpacked = littleEndian32(fixed + 22);
    if (packed == 0xFFFFFFFF || unpacked == 0xFFFFFFFF || method == kAes || (flags & kStrongEncryptionFlag))
        return true; // checked once the zip64 field is read; AES and strong encryption add their own overhead
    const std::uint64_t overhead = (flags & kEncryptedFlag) ? kCryptHeader : 0;
    if (method == kStored && (packed || unpacked))
        return packed == unpacked + overhead;
    if (method == kDeflate && packed)
        return packed <= unpacked + unpacked / 128 + 64 + overhead;
    return true;
}

class ZipWalk {
public:
    ZipWalk(ReaderContext& context, std::uint64_t start) : m_context(context), m_start(start) {}

    std::optional<std::uint64_t> run(std::span<const std::uint8_t> peek) {
        LocalHeader header;
        if (!readLocal(m_start, peek, header))
            return std::nullopt;
        // From here on it is a zip: what goes wrong is reported.
        for (;;) {
            const Next next = member(header);
            if (next != Next::Go)
                return std::max(m_end, m_start + 1);
            std::array<std::uint8_t, 4> signature{};
            if (!m_context.readExactly(m_at, signature) || littleEndian32(signature.data()) != kLocalSignature ||
                !readLocal(m_at, {}, header))
                break;
        }
        return centralEnd(m_at);
    }

private:
    enum class Next { Go, Stop, Quit };

    /// Reads and checks the local header at at, from peek when it holds it.
    bool readLocal(std::uint64_t at, std::span<const std::uint8_t> peek, LocalHeader& header) {
        std::array<std::uint8_t, kLocalSize> fixed{};
        if (peek.size() >= kLocalSize)
            std::copy_n(peek.begin(), kLocalSize, fixed.begin());
        else if (!m_context.readExactly(at, fixed))
            return false;
        if (!plausibleFixed(fixed.data()))
            return false;
        const std::size_t nameLength = littleEndian16(fixed.data() + 26);
        const std::size_t extraLength = littleEndian16(fixed.data() + 28);
        std::vector<std::uint8_t> variable(nameLength + extraLength);
        if (peek.size() >= kLocalSize + variable.size())
            std::copy_n(peek.begin() + kLocalSize, variable.size(), variable.begin());
        else if (!m_context.readExactly(at + kLocalSize, variable))
            return false;
        const auto name = std::span(variable).first(nameLength);
        if (std::any_of(name.begin(), name.end(), [](std::uint8_t c) { return c < 0x20; }))
            return false;
        header.at = at;
        header.flags = littleEndian16(fixed.data() + 6);
        header.method = littleEndian16(fixed.data() + 8);
        header.time = littleEndian16(fixed.data() + 10);
        header.crc = littleEndian32(fixed.data() + 14);
        header.packed = littleEndian32(fixed.data() + 18);
        header.unpacked = littleEndian32(fixed.data() + 22);
        applyZip64(std::span(variable).subspan(nameLength), header.unpacked, header.packed, nullptr);
        header.name.assign(name.begin(), name.end());
        header.dataStart = at + kLocalSize + variable.size();
        if (header.dataStart > m_context.size)
            return false;
        if (header.method == kStored && !header.encrypted() && !(header.flags & kStrongEncryptionFlag) &&
            header.packed != header.unpacked)
            return false;
        header.headerSize = kLocalSize + variable.size();
        return true;
    }

    /// Code page 437, as DOS and Windows wrote them, unless flagged as UTF-8 and well-formed.
    static std::string utf8Name(const LocalHeader& header) {
        return memberName(header.name, {CodePage::Cp437, (header.flags & kUtf8Flag) != 0});
    }

    static std::string methodText(std::uint16_t method) {
        const char* name = methodName(method);
        return name ? name : "method " + std::to_string(method);
    }

    /// Takes one member: its extent, its bytes, their checks. Sets m_at to what follows it.
    Next member(const LocalHeader& header) {
        const ArchivePlace place{"zip", methodText(header.method), utf8Name(header), header.dataStart};
        const std::uint64_t data = header.dataStart;
        m_end = data; // where the zip is taken to end should the walk stop in this member
        // Where the sizes and the CRC come from: the local header, or when it defers them the
        // central directory, the data descriptor, or the deflate stream's own end.
        std::uint64_t packed = header.packed;
        std::uint64_t unpacked = header.unpacked;
        std::optional<std::uint32_t> crc;
        bool extentKnown = true;
        if (!(header.flags & kDescriptorFlag)) {
            crc = header.crc;
        } else if (const CentralEntry* entry = centralFor(header.at)) {
            packed = entry->packed;
            unpacked = entry->unpacked;
            crc = entry->crc;
        } else if (header.deferred()) {
            extentKnown = false;
        }
        std::uint64_t after = extentKnown ? afterData(data, packed) : data;
        if (extentKnown && (header.flags & kDescriptorFlag) && packed <= m_context.size - data) {
            std::uint32_t described = 0;
            after = skipDescriptor(data + packed, packed, unpacked, described);
            if (!crc && after > data + packed)
                crc = described;
            if (!crc)
                crc = header.crc;
        }
        auto skipTo = [&](std::uint64_t next) {
            m_members.push_back({header.at, header.name, crc.value_or(0), packed, unpacked});
            m_at = next;
            return m_context.keepGoing(header.headerSize + packed) ? Next::Go : Next::Quit;
        };
        // Gives up on a member: reported, then the walk goes on after it when its end is known.
        auto refuse = [&](const std::string& reason) {
            m_context.notOpened(place, reason);
            if (extentKnown)
                return skipTo(after);
            m_end = data;
            return Next::Stop;
        };

        if (header.method == kAes || (header.flags & kStrongEncryptionFlag))
            return refuse(kEncrypted);
        if (header.method != kStored && header.method != kDeflate)
            return refuse("compression method " + std::to_string(header.method) + " (" + methodText(header.method) +
                          ") is not supported");
        if (extentKnown && unpacked == 0)
            return skipTo(after); // a folder, or an empty file
        if (extentKnown && unpacked > m_context.budget.left())
            return refuse(kOverTheLimit);
        if (!extentKnown && header.method == kStored)
            return refuse("damaged: the size of a stored member is not given");

        const std::uint64_t overhead = header.encrypted() ? kCryptHeader : 0;
        const std::uint64_t limit = extentKnown ? packed : m_context.size - data;
        if (limit < overhead)
            return refuse(kCutShort);

        std::optional<MemberBytes> bytes;
        UnpackResult result;
        auto unpack = [&](const PackedFilter& filter) {
            bytes.emplace(m_context.budget);
            if (header.method == kStored)
                result = copyStored(m_context, data + overhead, limit - overhead, *bytes, filter);
            else
                result = inflateRaw(m_context, data + overhead, limit - overhead, *bytes, filter);
            result.packed += overhead;
            if (!extentKnown && result.status == UnpackStatus::Whole) {
                std::uint32_t described = 0;
                after = skipDescriptor(data + result.packed, result.packed, bytes->size(), described);
                crc = after > data + result.packed ? std::optional(described) : std::nullopt;
                packed = result.packed;
                unpacked = bytes->size();
            }
        };
        auto cutByTheEnd = [&] {
            return result.status == UnpackStatus::Cut && (limit > m_context.size - data || !extentKnown);
        };
        auto fits = [&] {
            return result.status == UnpackStatus::Whole && crc && *crc == result.crc && bytes->size() == unpacked;
        };

        if (!header.encrypted()) {
            unpack({});
        } else {
            std::array<std::uint8_t, kCryptHeader> stored{};
            if (!m_context.readExactly(data, stored))
                return refuse(m_context.readFailure());
            bool opened = false;
            for (const std::string& password : m_context.passwords) {
                ZipCrypto keys(password);
                std::array<std::uint8_t, kCryptHeader> check = stored;
                keys.decrypt(check);
                // The last byte checks the password: the CRC's high byte, or the time's with bit 3.
                const std::uint8_t last = check.back();
                const bool maybe = (header.flags & kDescriptorFlag)
                                       ? last == (header.time >> 8) || (crc && last == (*crc >> 24))
                                       : last == (header.crc >> 24);
                if (!maybe)
                    continue;
                unpack([&keys](std::span<std::uint8_t> piece) { keys.decrypt(piece); });
                if (result.status == UnpackStatus::Stopped)
                    return Next::Quit;
                // Cut by the end of the file, a member cannot tell its password by its CRC: the check
                // byte has to do. Bytes that cannot be read tell nothing of it.
                if (result.status == UnpackStatus::OverLimit || result.status == UnpackStatus::ReadFailed ||
                    cutByTheEnd() || fits()) {
                    opened = true;
                    break;
                }
            }
            if (!opened) {
                bytes.reset();
                return refuse(kEncrypted);
            }
        }

        switch (result.status) {
        case UnpackStatus::Stopped:
            return Next::Quit;
        case UnpackStatus::OverLimit:
            bytes.reset();
            return refuse(kOverTheLimit);
        case UnpackStatus::WriteFailed:
            return refuse("not unpacked: " + bytes->error());
        case UnpackStatus::ReadFailed:
            bytes.reset();
            return refuse(m_context.readFailure());
        case UnpackStatus::BadData:
        case UnpackStatus::Cut: {
            const bool cut = cutByTheEnd();
            if (bytes->size() > 0 && !m_context.member(place, *bytes, bytes->size()))
                return Next::Quit;
            m_context.notOpened(place, cut ? kCutShort : "damaged: bad deflate data");
            if (cut) {
                m_end = m_context.size; // the member's bytes run to the end: nothing after it is the zip's
                return Next::Stop;
            }
            if (extentKnown)
                return skipTo(after);
            m_end = data;
            return Next::Stop;
        }
        case UnpackStatus::Whole:
            break;
        }
        // Stored bytes lie in the file as they are: the search would see them anyway, so a wrong
        // CRC does not keep them from it.
        const bool plainStored = header.method == kStored && !header.encrypted();
        if (!fits() && !plainStored) {
            bytes.reset();
            return refuse(!crc ? "damaged: no data descriptor" : kCrcMismatch);
        }
        if (!m_context.member(place, *bytes, bytes->size()))
            return Next::Quit;
        bytes.reset();
        return skipTo(after);
    }

    std::uint64_t afterData(std::uint64_t data, std::uint64_t packed) const {
        return packed > m_context.size - data ? m_context.size : data + packed;
    }

    /// Skips the data descriptor at at, if one matches the sizes: with or without its signature,
    /// with 32- or 64-bit sizes. Returns what follows it (at when none matches) and its CRC.
    std::uint64_t skipDescriptor(std::uint64_t at, std::uint64_t packed, std::uint64_t unpacked, std::uint32_t& crc) {
        std::array<std::uint8_t, 24> bytes{};
        const auto available = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), m_context.size - at));
        if (!m_context.readExactly(at, std::span(bytes).first(available)))
            return at;
        for (const std::size_t skip : {std::size_t{4}, std::size_t{0}}) {
            if (skip && littleEndian32(bytes.data()) != kDescriptorSignature)
                continue;
            const std::uint8_t* d = bytes.data() + skip;
            if (skip + 20 <= available && littleEndian64(d + 4) == packed && littleEndian64(d + 12) == unpacked) {
                crc = littleEndian32(d);
                return at + skip + 20;
            }
            if (skip + 12 <= available && littleEndian32(d + 4) == (packed & 0xFFFFFFFF) &&
                littleEndian32(d + 8) == (unpacked & 0xFFFFFFFF)) {
                crc = littleEndian32(d);
                return at + skip + 12;
            }
        }
        return at;
    }

    /// Reads consecutive central directory entries from at, up to limit bytes and at most count
    /// of them; local offsets are taken from origin. Returns where the entries end.
    std::uint64_t readCentral(std::uint64_t at, std::uint64_t limit, std::uint64_t origin, std::size_t count,
                              std::vector<CentralEntry>& entries) {
        while (entries.size() < count && at + kCentralSize <= limit) {
            std::array<std::uint8_t, kCentralSize> fixed{};
            if (!m_context.readExactly(at, fixed) || littleEndian32(fixed.data()) != kCentralSignature)
                break;
            const std::size_t nameLength = littleEndian16(fixed.data() + 28);
            const std::size_t extraLength = littleEndian16(fixed.data() + 30);
            const std::size_t commentLength = littleEndian16(fixed.data() + 32);
            std::vector<std::uint8_t> variable(nameLength + extraLength);
            const std::uint64_t next = at + kCentralSize + variable.size() + commentLength;
            if (next > limit || !m_context.readExactly(at + kCentralSize, variable))
                break;
            CentralEntry entry;
            entry.crc = littleEndian32(fixed.data() + 16);
            entry.packed = littleEndian32(fixed.data() + 20);
            entry.unpacked = littleEndian32(fixed.data() + 24);
            std::uint64_t offset = littleEndian32(fixed.data() + 42);
            applyZip64(std::span(variable).subspan(nameLength), entry.unpacked, entry.packed, &offset);
            if (offset > UINT64_MAX - origin)
                break;
            entry.local = origin + offset;
            entry.name.assign(variable.begin(), variable.begin() + static_cast<std::ptrdiff_t>(nameLength));
            entries.push_back(std::move(entry));
            at = next;
            if (!m_context.keepGoing(kCentralSize + variable.size()))
                break;
        }
        return at;
    }

    /// The central directory entry of the local header at at, from the end record at the file's
    /// end; read once, and only when a header defers its sizes.
    const CentralEntry* centralFor(std::uint64_t at) {
        if (!m_centralRead) {
            m_centralRead = true;
            loadCentralFromTail();
        }
        const auto it = std::lower_bound(m_central.begin(), m_central.end(), at,
                                         [](const CentralEntry& e, std::uint64_t value) { return e.local < value; });
        return it != m_central.end() && it->local == at ? &*it : nullptr;
    }

    void loadCentralFromTail() {
        const std::uint64_t size = m_context.size;
        const auto tailLength = static_cast<std::size_t>(std::min<std::uint64_t>(size - m_start, kTailLookup));
        if (tailLength < kEndSize)
            return;
        std::vector<std::uint8_t> tail(tailLength);
        const std::uint64_t tailStart = size - tailLength;
        if (!m_context.readExactly(tailStart, tail))
            return;
        for (std::size_t pos = tailLength - kEndSize + 1; pos-- > 0;) {
            const std::uint8_t* end = tail.data() + pos;
            if (littleEndian32(end) != kEndSignature || pos + kEndSize + littleEndian16(end + 20) != tailLength)
                continue;
            std::uint64_t endAt = tailStart + pos;
            std::uint64_t directorySize = littleEndian32(end + 12);
            std::uint64_t directoryOffset = littleEndian32(end + 16);
            std::uint64_t count = littleEndian16(end + 10);
            std::uint64_t directoryEnd = endAt;
            std::array<std::uint8_t, kLocatorSize + kEnd64Size> end64{};
            if (endAt >= end64.size() + m_start && m_context.readExactly(endAt - end64.size(), end64) &&
                littleEndian32(end64.data() + kEnd64Size) == kLocatorSignature &&
                littleEndian32(end64.data()) == kEnd64Signature) {
                count = littleEndian64(end64.data() + 32);
                directorySize = littleEndian64(end64.data() + 40);
                directoryOffset = littleEndian64(end64.data() + 48);
                directoryEnd = endAt - end64.size();
            }
            if (directorySize > directoryEnd - m_start || directoryOffset > directoryEnd - directorySize)
                return;
            const std::uint64_t directoryStart = directoryEnd - directorySize;
            const std::uint64_t origin = directoryStart - directoryOffset;
            // The directory is this zip's only when its first entry leads to where the walk started:
            // so that a candidate that is no zip costs one entry's read, not the directory's.
            std::vector<CentralEntry> entries;
            readCentral(directoryStart, directoryEnd, origin, 1, entries);
            if (entries.empty() || entries.front().local != m_start)
                return;
            readCentral(directoryStart, directoryEnd, origin,
                        static_cast<std::size_t>(std::min<std::uint64_t>(count, directorySize / kCentralSize)),
                        entries);
            entries.erase(entries.begin()); // read again above
            std::sort(entries.begin(), entries.end(),
                      [](const CentralEntry& a, const CentralEntry& b) { return a.local < b.local; });
            m_central = std::move(entries);
            return;
        }
    }

    /// After the last member: the central directory and end records when they match the members
    /// walked. Returns where the zip ends.
    std::uint64_t centralEnd(std::uint64_t at) {
        if (m_members.empty())
            return at;
        // The origin of the stated offsets: the zip's start, or the file's when a self-extractor
        // rewrote them; the first entry tells which.
        std::vector<CentralEntry> entries;
        readCentral(at, m_context.size, 0, 1, entries);
        if (entries.empty() || entries.front().local > m_members.front().at)
            return at;
        const std::uint64_t origin = m_members.front().at - entries.front().local;
        entries.clear();
        std::uint64_t pos = readCentral(at, m_context.size, origin, m_members.size(), entries);
        if (entries.size() != m_members.size())
            return at;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const CentralEntry& e = entries[i];
            const WalkedMember& m = m_members[i];
            if (e.local != m.at || e.name != m.name || e.crc != m.crc || e.packed != m.packed ||
                e.unpacked != m.unpacked)
                return at;
        }
        // The records that may follow the entries: a digital signature, the zip64 end record and
        // its locator, then the end record and its comment.
        std::array<std::uint8_t, kEndSize> record{};
        auto signatureAt = [&](std::uint64_t p) {
            return m_context.readExactly(p, std::span(record).first(4)) ? littleEndian32(record.data()) : 0u;
        };
        if (signatureAt(pos) == kDigitalSignature && m_context.readExactly(pos, std::span(record).first(6)))
            pos = std::min(pos + 6 + littleEndian16(record.data() + 4), m_context.size);
        if (signatureAt(pos) == kEnd64Signature && m_context.readExactly(pos, std::span(record).first(12))) {
            const std::uint64_t length = littleEndian64(record.data() + 4);
            if (length > m_context.size - pos - 12)
                return pos;
            pos += 12 + length;
        }
        if (signatureAt(pos) == kLocatorSignature)
            pos = std::min(pos + kLocatorSize, m_context.size);
        if (signatureAt(pos) == kEndSignature && m_context.readExactly(pos, record))
            pos = std::min(pos + kEndSize + littleEndian16(record.data() + 20), m_context.size);
        return pos;
    }

    ReaderContext& m_context;
    std::uint64_t m_start;
    std::uint64_t m_at = 0;  ///< where the next local header may lie
    std::uint64_t m_end = 0; ///< where the zip ends when the walk stops early, or the run does
    std::vector<WalkedMember> m_members;
    bool m_centralRead = false;
    std::vector<CentralEntry> m_central; ///< by local header position; empty without one
};

} // namespace

std::optional<std::uint64_t> openZip(ReaderContext& context, std::uint64_t start, std::span<const std::uint8_t> peek) {
    if (start >= context.size)
        return std::nullopt;
    return ZipWalk(context, start).run(peek);
}

} // namespace zendrow::archive

#include "archive/libarchive_reader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cwchar>
#ifndef _WIN32
#include <locale.h>
#endif
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/member_bytes.h"
#include "archive/stream_windows.h"

namespace zendrow::archive {

namespace {

/// How much of the input one read callback hands libarchive, and how much entry data one call takes.
constexpr std::size_t kBlock = std::size_t{64} << 10;
/// Headers that ask to be read again without an entry, in a row, before the archive counts as damaged.
constexpr int kMaxRetries = 64;

struct Kind {
    int code;
    const char* name;
    bool packs; ///< its members are packed: the bytes read are fed to a decompressor
};

/// The archive kinds opened, by libarchive's format family, with the names places show.
constexpr std::array kFormats{
    Kind{ARCHIVE_FORMAT_7ZIP, "7z", true},          Kind{ARCHIVE_FORMAT_RAR, "rar", true},
    Kind{ARCHIVE_FORMAT_RAR_V5, "rar", true},       Kind{ARCHIVE_FORMAT_CAB, "cab", true},
    Kind{ARCHIVE_FORMAT_LHA, "lha", true},          Kind{ARCHIVE_FORMAT_XAR, "xar", true},
    Kind{ARCHIVE_FORMAT_TAR, "tar", false},         Kind{ARCHIVE_FORMAT_CPIO, "cpio", false},
    Kind{ARCHIVE_FORMAT_ISO9660, "iso9660", false}, Kind{ARCHIVE_FORMAT_AR, "ar", false},
};

struct Filter {
    int code;
    const char* name;
    int (*enable)(struct archive*);
    /// How its streams start, where that tells them apart (an lzma stream's start does not).
    std::string_view magic;
    /// Its decoder keeps a window as large as the stream asks for.
    std::optional<WindowedStream> windowed;
};

using namespace std::string_view_literals;

// Every stream libarchive unpacks with a library of its own. Not gzip (our reader takes it, nested
// too), not uu (a text file must never look like an archive), not lrzip, lzop or grzip: libarchive
// would start an outside program on a stranger's bytes for those.
constexpr std::array kFilters{
    Filter{ARCHIVE_FILTER_XZ, "xz", archive_read_support_filter_xz, "\xFD" "7zXZ\0"sv, WindowedStream::Xz},
    Filter{ARCHIVE_FILTER_LZMA, "lzma", archive_read_support_filter_lzma, {}, WindowedStream::LzmaAlone},
    Filter{ARCHIVE_FILTER_BZIP2, "bzip2", archive_read_support_filter_bzip2, "BZh"sv, {}},
    Filter{ARCHIVE_FILTER_ZSTD, "zstd", archive_read_support_filter_zstd, "\x28\xB5\x2F\xFD"sv, WindowedStream::Zstd},
    Filter{ARCHIVE_FILTER_LZ4, "lz4", archive_read_support_filter_lz4, "\x04\x22\x4D\x18"sv, {}},
    Filter{ARCHIVE_FILTER_LZIP, "lzip", archive_read_support_filter_lzip, "LZIP"sv, WindowedStream::Lzip},
    Filter{ARCHIVE_FILTER_COMPRESS, "compress", archive_read_support_filter_compress, "\x1F\x9D"sv, {}},
    Filter{ARCHIVE_FILTER_RPM, "rpm", archive_read_support_filter_rpm, "\xED\xAB\xEE\xDB"sv, {}},
};

const Kind* formatKind(int format) {
    for (const Kind& kind : kFormats)
        if (kind.code == (format & ARCHIVE_FORMAT_BASE_MASK))
            return &kind;
    return nullptr;
}

const Filter* filterOf(int code) {
    for (const Filter& filter : kFilters)
        if (filter.code == code)
            return &filter;
    return nullptr;
}

const char* filterName(int code) {
    const Filter* filter = filterOf(code);
    return filter ? filter->name : nullptr;
}

/// The filters that libarchive unpacks itself in this build; one it would unpack through an outside
/// program (its library missing) says so with ARCHIVE_WARN and is left out.
const std::vector<const Filter*>& builtInFilters() {
    static const std::vector<const Filter*> filters = [] {
        std::vector<const Filter*> found;
        for (const Filter& filter : kFilters) {
            struct archive* probe = archive_read_new();
            if (probe && filter.enable(probe) == ARCHIVE_OK)
                found.push_back(&filter);
            archive_read_free(probe);
        }
        return found;
    }();
    return filters;
}

/// UTF-8 of a wide name: code points in wchar_t, or UTF-16 where wchar_t is 16 bits wide.
std::string utf8FromWide(const wchar_t* wide) {
    std::string text;
    for (; *wide != 0; ++wide) {
        auto c = static_cast<std::uint32_t>(*wide);
        const auto next = static_cast<std::uint32_t>(wide[1]);
        if (c >= 0xD800 && c < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            ++wide;
        } else if (c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
            c = 0xFFFD;
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

/// The entry's stored name as UTF-8. libarchive converts names through the thread's locale, which
/// only a UTF-8 one does without loss (see Utf8Names); failing that, the wide form it may hold, and
/// last the stored bytes as they are (reports escape what is not UTF-8).
std::string entryName(struct archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return utf8;
    if (const wchar_t* wide = archive_entry_pathname_w(entry))
        return utf8FromWide(wide);
    if (const char* stored = archive_entry_pathname(entry))
        return stored;
    return {};
}

#ifndef _WIN32
/// libarchive takes the names of 7z, rar, cab, xar and iso9660 as Unicode and turns them into the
/// thread's locale, which in a program that never set one is ASCII: every other character would
/// become '?'. A UTF-8 locale on this thread while the archive is read keeps them.
class Utf8Names {
public:
    Utf8Names() {
        // Made once for the program's life (threads may share it): making one costs twenty times
        // as much as looking at a file that is no archive.
        static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (utf8 != static_cast<locale_t>(0))
            m_caller = ::uselocale(utf8);
    }
    ~Utf8Names() {
        if (m_caller != static_cast<locale_t>(0))
            ::uselocale(m_caller);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t m_caller = static_cast<locale_t>(0); ///< the thread's own, put back afterwards
};
#else
/// Windows keeps names as UTF-16, which entryName takes from their wide form.
struct Utf8Names {};
#endif

/// One archive read through libarchive from context.bytes, from its first entry to its last.
class LibarchiveReading {
public:
    /// rawOnly reads the bytes as one stream of a filter, whatever they unpack to.
    LibarchiveReading(ReaderContext& context, bool rawOnly)
        : m_context(context), m_rawOnly(rawOnly), m_input(kBlock), m_output(kBlock) {}
    ~LibarchiveReading() {
        if (m_archive)
            archive_read_free(m_archive);
    }
    LibarchiveReading(const LibarchiveReading&) = delete;
    LibarchiveReading& operator=(const LibarchiveReading&) = delete;

    /// False when the bytes are no archive that libarchive opens.
    bool read();
    /// After read: a filter unpacked the bytes, and what they unpack to read as an archive without entries.
    bool emptyInsideFilter() const { return m_emptyInsideFilter; }

private:
    bool open();
    /// Whether the first header read made libarchive sure of a kind; sets m_place's kind and method,
    /// and m_packs.
    bool recognised();
    /// From now on, takes the bytes read from the budget, beginning with those read to find the kind.
    bool chargeReading();
    /// The kind and method of every entry, with the entry's name.
    ArchivePlace placeOf(struct archive_entry* entry) const;
    /// Whether the stream's headers ask its decoder (the filter's, or libarchive's in use) for more
    /// than kMaxDecoderMemory.
    bool needsTooMuchMemory();
    bool needsTooMuchMemory(const Filter* filter);
    /// Tells why a stream that a filter took could not be opened at all.
    void tellUnopened();
    /// Unpacks the current entry and hands it on; false when the reading stops.
    bool unpackEntry(struct archive_entry* entry);
    /// Tells why the current entry, or the header after the last one, could not be read.
    void tellFailure(const ArchivePlace& place, struct archive_entry* entry, bool header);
    void tellOverLimit(const ArchivePlace& place);

    static la_ssize_t readCallback(struct archive*, void* self, const void** buffer);
    static la_int64_t skipCallback(struct archive*, void* self, la_int64_t request);
    static la_int64_t seekCallback(struct archive*, void* self, la_int64_t offset, int whence);

    ReaderContext& m_context;
    const bool m_rawOnly;
    struct archive* m_archive = nullptr;
    std::vector<std::uint8_t> m_input;  ///< the packed bytes last handed to libarchive, which it may still hold
    std::vector<std::uint8_t> m_output; ///< entry data on its way into a MemberBytes
    std::uint64_t m_position = 0;
    std::uint64_t m_uncharged = 0; ///< read before the budget was charged for reading
    bool m_packs = false;
    bool m_charging = false;
    ArchivePlace m_place; ///< the kind and method of every entry
    bool m_emptyInsideFilter = false;
    bool m_overBudget = false;    ///< the budget refused packed bytes
    bool m_toldOverLimit = false; ///< a member was told over the limit
    std::string m_readError;
};

bool LibarchiveReading::open() {
    m_archive = archive_read_new();
    if (!m_archive)
        return false;
    if (!m_rawOnly) {
        for (int (*enable)(struct archive*) :
             {archive_read_support_format_7zip, archive_read_support_format_rar, archive_read_support_format_rar5,
              archive_read_support_format_cab, archive_read_support_format_lha, archive_read_support_format_tar,
              archive_read_support_format_cpio, archive_read_support_format_iso9660, archive_read_support_format_ar,
              archive_read_support_format_xar})
            enable(m_archive);
    }
    archive_read_support_format_raw(m_archive);
    for (const Filter* filter : builtInFilters())
        filter->enable(m_archive);
    archive_read_set_callback_data(m_archive, this);
    archive_read_set_read_callback(m_archive, readCallback);
    archive_read_set_skip_callback(m_archive, skipCallback);
    archive_read_set_seek_callback(m_archive, seekCallback);
    return archive_read_open1(m_archive) == ARCHIVE_OK;
}

bool LibarchiveReading::recognised() {
    const int format = archive_format(m_archive);
    const int filter = archive_filter_code(m_archive, 0);
    const char* filterText = filterName(filter);
    m_place.method = filterText ? filterText : "";
    if ((format & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW) {
        // "raw" takes any bytes at all: only a stream that one of the filters unpacked is a member.
        if (!filterText)
            return false;
        m_place.kind = filterText;
        m_packs = true;
        return true;
    }
    const Kind* kind = formatKind(format);
    if (!kind)
        return false;
    m_place.kind = kind->name;
    // A tar, cpio, ar or iso9660 as it is holds its members' bytes as they are: reading them is
    // copying them, which MemberBytes takes from the budget. Where a decompressor is fed, the bytes
    // read count too, so that a long stream that unpacks to little still costs its length.
    m_packs = kind->packs || filterText;
    return true;
}

bool LibarchiveReading::chargeReading() {
    m_charging = true;
    if (!m_context.budget.takeRead(m_uncharged)) {
        m_overBudget = true;
        return false;
    }
    m_uncharged = 0;
    return true;
}

ArchivePlace LibarchiveReading::placeOf(struct archive_entry* entry) const {
    ArchivePlace place = m_place;
    // libarchive names the one member of a bare stream "data" itself; the stream has no name.
    if ((archive_format(m_archive) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_RAW)
        place.name = entryName(entry);
    // libarchive tells no member's place in the archive's bytes, so none is given.
    place.offset = 0;
    return place;
}

bool LibarchiveReading::needsTooMuchMemory(const Filter* filter) {
    if (!filter || !filter->windowed)
        return false;
    const std::optional<std::uint64_t> memory = windowMemory(m_context, *filter->windowed);
    return memory && *memory > kMaxDecoderMemory;
}

void LibarchiveReading::tellUnopened() {
    // libarchive fails to open only where a filter took the bytes and could not unpack its first
    // block (the raw format takes any bytes); its error does not say which, their starts do.
    if (m_context.stopping())
        return;
    std::array<std::uint8_t, 8> head{};
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(head.size(), m_context.size));
    if (!m_context.readExactly(0, std::span(head).first(length)))
        return;
    const std::string_view start(reinterpret_cast<const char*>(head.data()), length);
    const auto known = std::find_if(kFilters.begin(), kFilters.end(), [&](const Filter& filter) {
        return !filter.magic.empty() && start.starts_with(filter.magic);
    });
    if (known == kFilters.end())
        return;
    const ArchivePlace place{known->name, known->name, "", 0};
    if (!m_readError.empty()) {
        m_context.notOpened(place, "cannot read: " + m_readError);
    } else if (needsTooMuchMemory(&*known)) {
        m_context.notOpened(place, kTooMuchMemory);
    } else {
        const char* error = archive_error_string(m_archive);
        m_context.notOpened(place, std::string("damaged: ") + (error ? error : "unknown error"));
    }
}

bool LibarchiveReading::needsTooMuchMemory() {
    return needsTooMuchMemory(filterOf(archive_filter_code(m_archive, 0)));
}

bool LibarchiveReading::read() {
    if (!open()) {
        if (m_archive)
            tellUnopened();
        return false;
    }
    struct archive_entry* entry = archive_entry_new();
    if (!entry)
        return false;
    bool first = true;
    int retries = 0;
    bool result = true;
    for (;;) {
        int status = archive_read_next_header2(m_archive, entry);
        if (m_context.stopping())
            break;
        if (status == ARCHIVE_RETRY) {
            if (++retries < kMaxRetries)
                continue;
            status = ARCHIVE_FATAL;
        }
        retries = 0;
        if (status == ARCHIVE_EOF) {
            // An archive without entries holds nothing: 512 zero bytes are an empty tar, and a file that
            // starts with them must still be searched.
            result = !first;
            m_emptyInsideFilter = first && filterName(archive_filter_code(m_archive, 0)) != nullptr;
            break;
        }
        if (status < ARCHIVE_WARN) {
            if (first) {
                // Known but unreadable from its first header: told, and the bytes are left to the
                // search as they are, since a weak bid (lha, lzma, a tar block) must not hide a file.
                result = false;
                if (recognised()) {
                    tellFailure(placeOf(entry), entry, true);
                }
            } else if (!(m_overBudget && m_toldOverLimit)) {
                // Once a member was over the limit, the rest of the archive going unread for the same
                // reason tells nothing more.
                tellFailure(placeOf(entry), entry, true);
            }
            break;
        }
        if (first && !recognised()) {
            result = false;
            break;
        }
        // By the first header liblzma has only begun to fill its dictionary.
        if (first && needsTooMuchMemory()) {
            m_context.notOpened(placeOf(entry), kTooMuchMemory);
            result = false;
            break;
        }
        if (first && m_packs && !chargeReading()) {
            tellOverLimit(placeOf(entry));
            result = false;
            break;
        }
        first = false;
        if (!unpackEntry(entry))
            break;
    }
    archive_entry_free(entry);
    return result;
}

bool LibarchiveReading::unpackEntry(struct archive_entry* entry) {
    if (archive_entry_filetype(entry) != AE_IFREG)
        return true;
    const bool sizeKnown = archive_entry_size_is_set(entry) != 0;
    const std::int64_t statedSize = archive_entry_size(entry);
    // A hard link without data of its own names bytes that an entry before it holds.
    if (archive_entry_hardlink(entry) && sizeKnown && statedSize == 0)
        return true;
    const ArchivePlace place = placeOf(entry);
    if (archive_entry_is_encrypted(entry)) {
        m_context.notOpened(place, kEncrypted);
        return true;
    }
    if (sizeKnown && (statedSize < 0 || static_cast<std::uint64_t>(statedSize) > m_context.budget.left())) {
        tellOverLimit(place);
        return true;
    }
    MemberBytes bytes(m_context.budget);
    for (;;) {
        const la_ssize_t got = archive_read_data(m_archive, m_output.data(), m_output.size());
        if (m_context.stopping())
            return false;
        if (got == 0)
            break;
        if (got < 0) {
            if (bytes.size() > 0 && !m_overBudget && !archive_entry_is_encrypted(entry) &&
                !m_context.member(place, bytes, bytes.size()))
                return false;
            tellFailure(place, entry, false);
            return false;
        }
        // A member is as long as its entry says: libarchive 3.6's xar reader runs on past a member's
        // end. The rest is still read, and dropped, so that check sums at the end are still checked.
        std::size_t keep = static_cast<std::size_t>(got);
        if (sizeKnown)
            keep = static_cast<std::size_t>(
                std::min<std::uint64_t>(keep, static_cast<std::uint64_t>(statedSize) - bytes.size()));
        if (keep > 0 && !bytes.append(std::span(m_output.data(), keep))) {
            if (bytes.overLimit()) {
                tellOverLimit(place);
                return true;
            }
            m_context.notOpened(place, "cannot unpack: " + bytes.error());
            return false;
        }
        if (!m_context.keepGoing(static_cast<std::uint64_t>(got)))
            return false;
    }
    return m_context.member(place, bytes, bytes.size());
}

void LibarchiveReading::tellFailure(const ArchivePlace& place, struct archive_entry* entry, bool header) {
    if (m_overBudget) {
        tellOverLimit(place);
        return;
    }
    if (!m_readError.empty()) {
        m_context.notOpened(place, "cannot read: " + m_readError);
        return;
    }
    const char* error = archive_error_string(m_archive);
    const std::string message = error ? error : "unknown error";
    // rar and 7z mark what they cannot decrypt; rar5 only says so in its message.
    const bool encrypted = archive_entry_is_encrypted(entry) ||
                           (header && archive_read_has_encrypted_entries(m_archive) > 0) ||
                           message.find("ncrypt") != std::string::npos;
    m_context.notOpened(place, encrypted ? std::string(kEncrypted) : "damaged: " + message);
}

void LibarchiveReading::tellOverLimit(const ArchivePlace& place) {
    m_toldOverLimit = true;
    m_context.notOpened(place, kOverTheLimit);
}

la_ssize_t LibarchiveReading::readCallback(struct archive* archive, void* self, const void** buffer) {
    auto& reading = *static_cast<LibarchiveReading*>(self);
    *buffer = reading.m_input.data();
    if (reading.m_position >= reading.m_context.size)
        return 0;
    const auto want = static_cast<std::size_t>(
        std::min<std::uint64_t>(reading.m_input.size(), reading.m_context.size - reading.m_position));
    // Until the kind is known the bytes read are only counted (see recognised). A seek back and a
    // read again is work as well.
    if (!reading.m_charging) {
        reading.m_uncharged += want;
    } else if (!reading.m_context.budget.takeRead(want)) {
        reading.m_overBudget = true;
        archive_set_error(archive, EFBIG, "%s", kOverTheLimit);
        return ARCHIVE_FATAL;
    }
    if (!reading.m_context.keepGoing(want)) {
        archive_set_error(archive, ECANCELED, "stopped");
        return ARCHIVE_FATAL;
    }
    const std::int64_t got = reading.m_context.readSome(reading.m_position, std::span(reading.m_input.data(), want));
    if (got < 0) {
        reading.m_readError = reading.m_context.readError();
        archive_set_error(archive, EIO, "%s", reading.m_readError.c_str());
        return ARCHIVE_FATAL;
    }
    reading.m_position += static_cast<std::uint64_t>(got);
    return static_cast<la_ssize_t>(got);
}

la_int64_t LibarchiveReading::skipCallback(struct archive*, void* self, la_int64_t request) {
    auto& reading = *static_cast<LibarchiveReading*>(self);
    if (request <= 0 || reading.m_position >= reading.m_context.size)
        return 0;
    const std::uint64_t skipped =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(request), reading.m_context.size - reading.m_position);
    reading.m_position += skipped;
    return static_cast<la_int64_t>(skipped);
}

la_int64_t LibarchiveReading::seekCallback(struct archive*, void* self, la_int64_t offset, int whence) {
    auto& reading = *static_cast<LibarchiveReading*>(self);
    const std::uint64_t size = reading.m_context.size;
    const std::int64_t base = whence == SEEK_SET   ? 0
                              : whence == SEEK_CUR ? static_cast<std::int64_t>(reading.m_position)
                                                   : static_cast<std::int64_t>(size);
    // Both fit: sizes and positions stay below 2^63, an offset a format computed may not.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        return ARCHIVE_FATAL;
    // Past the end reads nothing, as a file would: the format finds its archive truncated.
    reading.m_position = std::min<std::uint64_t>(static_cast<std::uint64_t>(base + offset), size);
    return static_cast<la_int64_t>(reading.m_position);
}

} // namespace

bool openWithLibarchive(ReaderContext& context) {
    if (context.size == 0)
        return false;
    Utf8Names names;
    LibarchiveReading reading(context, false);
    if (reading.read())
        return true;
    // A compressed stream whose first 512 bytes are zeros reads as an empty tar; it is still a
    // stream, whose bytes the search must see.
    if (!reading.emptyInsideFilter())
        return false;
    LibarchiveReading stream(context, true);
    return stream.read();
}

namespace {

// libarchive also finds self-extracting archives inside an executable, and would then take the
// whole executable as covered: its own bytes (where games keep music too) go to the search
// instead, and archives glued into it are found by their signatures.
bool openUnlessExecutable(ReaderContext& context) {
    std::array<std::uint8_t, 2> head{};
    if (context.readExactly(0, head) && head[0] == 'M' && head[1] == 'Z')
        return false;
    return openWithLibarchive(context);
}

} // namespace

const WholeFileReader kLibarchiveReader{"7z, rar, cab, lha, tar, bzip2, xz and the other kinds of libarchive",
                                        openUnlessExecutable};

bool libarchiveBuiltIn() {
    return true;
}

std::string libarchiveVersion() {
    // "libarchive 3.6.2": the number alone, as the other libraries tell theirs.
    std::string text = archive_version_string();
    const std::string_view prefix = "libarchive ";
    if (text.starts_with(prefix))
        text.erase(0, prefix.size());
    return text;
}

} // namespace zendrow::archive

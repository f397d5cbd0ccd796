// The archive kinds the layer opens are rows of two tables: those found by a signature at any
// offset, and those only ever taken as a whole file or member. A new kind is its reader's file and
// one row; the help text names the kinds from the rows.

#include "archive/archive_layer.h"

#include <algorithm>
#include <array>

#include <zlib.h>

#include "archive/allegro_datafile.h"
#include "archive/gzip_stream.h"
#include "archive/libarchive_reader.h"
#include "archive/packed_stream.h"
#include "archive/zip_archive.h"

namespace zendrow::archive {

namespace {

using namespace std::string_view_literals;

// A zip is walked from its first local header; gzip members, Allegro packfiles and packed streams
// start with their magic. A row whose reader this build leaves out (nullptr) is not searched for.
const std::array kAtAnyOffset{
    AtAnyOffsetReader{{"PK\x03\x04"sv, 0}, openZip, "zip"},
    AtAnyOffsetReader{{"\x1f\x8b\x08"sv, 0}, openGzip, "gzip"},
    AtAnyOffsetReader{{"slh."sv, 0}, openAllegro, "Allegro datafiles"},
    AtAnyOffsetReader{{"slh!"sv, 0}, openAllegro, "Allegro datafiles"},
    AtAnyOffsetReader{{"XPKF"sv, 0}, kOpenPackedStream, kPackedStreamKinds},
    AtAnyOffsetReader{{"ziRCONia"sv, 0}, kOpenPackedStream, kPackedStreamKinds},
    AtAnyOffsetReader{{"RNC\x01"sv, 0}, kOpenPackedStream, kPackedStreamKinds},
    AtAnyOffsetReader{{"RNC\x02"sv, 0}, kOpenPackedStream, kPackedStreamKinds},
    AtAnyOffsetReader{{"CrM!"sv, 0}, kOpenPackedStream, kPackedStreamKinds},
    AtAnyOffsetReader{{"CrM2"sv, 0}, kOpenPackedStream, kPackedStreamKinds},
    AtAnyOffsetReader{{"Crm!"sv, 0}, kOpenPackedStream, kPackedStreamKinds},
    AtAnyOffsetReader{{"Crm2"sv, 0}, kOpenPackedStream, kPackedStreamKinds},
    AtAnyOffsetReader{{"IMP!"sv, 0}, kOpenPackedStream, kPackedStreamKinds},
    AtAnyOffsetReader{{"ATN!"sv, 0}, kOpenPackedStream, kPackedStreamKinds},
    AtAnyOffsetReader{{"BDPI"sv, 0}, kOpenPackedStream, kPackedStreamKinds},
    AtAnyOffsetReader{{"CHFI"sv, 0}, kOpenPackedStream, kPackedStreamKinds},
};

// Tried in this order on every file and member before its signatures are searched: a packfile
// encrypted with a password given, a PowerPacker stream (whose end is the file's), then what
// libarchive reads.
const std::array kWholeFile{&kEncryptedAllegroReader, &kPowerPackerReader, &kLibarchiveReader};

/// The rows this build opens, in the table's order: signatures() holds their signatures.
const std::vector<const AtAnyOffsetReader*> kOpened = [] {
    std::vector<const AtAnyOffsetReader*> rows;
    for (const AtAnyOffsetReader& reader : kAtAnyOffset)
        if (reader.open)
            rows.push_back(&reader);
    return rows;
}();

const std::vector<ArchiveSignature> kSignatures = [] {
    std::vector<ArchiveSignature> signatures;
    for (const AtAnyOffsetReader* reader : kOpened)
        signatures.push_back(reader->signature);
    return signatures;
}();

/// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

} // namespace

ArchiveLayer::ArchiveLayer(std::vector<std::string> passwords) : m_passwords(std::move(passwords)) {}

std::span<const ArchiveSignature> ArchiveLayer::signatures() const {
    return kSignatures;
}

bool ArchiveLayer::openWhole(InputFile& bytes, std::uint64_t size, UnpackBudget& budget, MemberVisitor& visitor) {
    ReaderContext context{bytes, size, budget, visitor, m_passwords};
    return std::any_of(kWholeFile.begin(), kWholeFile.end(),
                       [&](const WholeFileReader* reader) { return reader->open && reader->open(context); });
}

std::optional<std::uint64_t> ArchiveLayer::open(InputFile& bytes, std::uint64_t size, std::uint64_t start,
                                                std::size_t signature, std::span<const std::uint8_t> peek,
                                                UnpackBudget& budget, MemberVisitor& visitor) {
    if (signature >= kOpened.size())
        return std::nullopt;
    ReaderContext context{bytes, size, budget, visitor, m_passwords};
    return kOpened[signature]->open(context, start, peek);
}

std::string kindsText(std::span<const AtAnyOffsetReader> atAnyOffset,
                      std::span<const WholeFileReader* const> wholeFile) {
    std::vector<std::string> anywhere;
    std::vector<std::string> atTheStart;
    std::vector<std::string> leftOut;
    auto named = [&](const char* kinds) {
        for (const auto* names : {&anywhere, &atTheStart, &leftOut})
            if (std::find(names->begin(), names->end(), kinds) != names->end())
                return true;
        return false;
    };
    for (const AtAnyOffsetReader& reader : atAnyOffset)
        if (!named(reader.kinds))
            (reader.open ? anywhere : leftOut).emplace_back(reader.kinds);
    for (const WholeFileReader* reader : wholeFile)
        if (!named(reader->kinds))
            (reader->open ? atTheStart : leftOut).emplace_back(reader->kinds);
    // "zip, gzip, Allegro datafiles, and at a file's or a member's start 7z, ...", or "zip, gzip and
    // Allegro datafiles; this build does not open 7z, ...".
    std::string text;
    if (atTheStart.empty()) {
        text = listed(anywhere);
    } else {
        for (const std::string& name : anywhere)
            text += name + ", ";
        text += "and at a file's or a member's start " + listed(atTheStart);
    }
    if (!leftOut.empty())
        text += "; this build does not open " + listed(leftOut);
    return text;
}

std::string archiveKindsText() {
    return kindsText(kAtAnyOffset, kWholeFile);
}

std::string libarchiveVersionText() {
    return libarchiveVersion();
}

std::string zlibVersionText() {
    return zlibVersion();
}

} // namespace zendrow::archive

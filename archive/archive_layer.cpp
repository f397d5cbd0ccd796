#include "archive/archive_layer.h"

#include <array>

#include <zlib.h>

#include "archive/allegro_datafile.h"
#include "archive/archive_reader.h"
#include "archive/gzip_stream.h"
#include "archive/libarchive_reader.h"
#include "archive/zip_archive.h"

namespace zendrow::archive {

namespace {

using namespace std::string_view_literals;

using OpenAt = std::optional<std::uint64_t> (*)(ReaderContext& context, std::uint64_t start,
                                                std::span<const std::uint8_t> peek);

/// One signature of an archive kind found at any offset, and the reader it leads to.
struct AtAnyOffset {
    ArchiveSignature signature;
    OpenAt open;
};

// A zip is walked from its first local header; gzip members and Allegro packfiles start with their magic.
const std::array kAtAnyOffset{
    AtAnyOffset{{"PK\x03\x04"sv, 0}, openZip},
    AtAnyOffset{{"\x1f\x8b\x08"sv, 0}, openGzip},
    AtAnyOffset{{"slh."sv, 0}, openAllegro},
    AtAnyOffset{{"slh!"sv, 0}, openAllegro},
};

const std::array<ArchiveSignature, kAtAnyOffset.size()> kSignatures = [] {
    std::array<ArchiveSignature, kAtAnyOffset.size()> signatures{};
    for (std::size_t i = 0; i < kAtAnyOffset.size(); ++i)
        signatures[i] = kAtAnyOffset[i].signature;
    return signatures;
}();

} // namespace

ArchiveLayer::ArchiveLayer(std::vector<std::string> passwords) : m_passwords(std::move(passwords)) {}

std::span<const ArchiveSignature> ArchiveLayer::signatures() const {
    return kSignatures;
}

bool ArchiveLayer::openWhole(InputFile& bytes, std::uint64_t size, UnpackBudget& budget, MemberVisitor& visitor) {
    ReaderContext context{bytes, size, budget, visitor, m_passwords};
    if (openEncryptedAllegro(context))
        return true;
    // libarchive also finds self-extracting archives inside an executable, and would then take the
    // whole executable as covered: its own bytes (where games keep music too) go to the search
    // instead, and archives glued into it are found by their signatures.
    std::array<std::uint8_t, 2> head{};
    std::string error;
    if (size >= head.size() && bytes.readAt(0, head, error) == 2 && head[0] == 'M' && head[1] == 'Z')
        return false;
    return openWithLibarchive(context);
}

std::optional<std::uint64_t> ArchiveLayer::open(InputFile& bytes, std::uint64_t size, std::uint64_t start,
                                                std::size_t signature, std::span<const std::uint8_t> peek,
                                                UnpackBudget& budget, MemberVisitor& visitor) {
    if (signature >= kAtAnyOffset.size())
        return std::nullopt;
    ReaderContext context{bytes, size, budget, visitor, m_passwords};
    return kAtAnyOffset[signature].open(context, start, peek);
}

std::string archiveKindsText() {
    if (!libarchiveBuiltIn())
        return "zip, gzip and Allegro datafiles; this build does not open 7z, rar, tar and the other kinds of "
               "libarchive";
    return "zip, gzip, Allegro datafiles, and at a file's or a member's start 7z, rar, cab, lha, tar, bzip2, xz and "
           "the other kinds of libarchive";
}

std::string libarchiveVersionText() {
    return libarchiveVersion();
}

std::string zlibVersionText() {
    return zlibVersion();
}

} // namespace zendrow::archive

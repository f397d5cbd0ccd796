#pragma once

#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "engine/archive_search.h"

namespace zendrow::archive {

/// The archives that the whole-file search opens, each by its own structure: zip (stored, deflated,
/// zip64, the traditional encryption with a given password), gzip members, Allegro 4 packfiles and
/// datafiles (plain, packed with LZSS as a whole or object by object, encrypted with a given
/// password), and, as a whole file or member only, what libarchive reads (7z, rar, cab, lha, tar,
/// bzip2, xz, ...) where it is built in. Each kind is a row of one of two tables: the kinds found
/// by a signature at any offset, and the kinds taken only as a whole file or member, tried in order.
class ArchiveLayer final : public ArchiveOpener {
public:
    /// passwords: tried in order on encrypted zip members and Allegro packfiles.
    explicit ArchiveLayer(std::vector<std::string> passwords = {});

    std::span<const ArchiveSignature> signatures() const override;
    bool openWhole(InputFile& bytes, std::uint64_t size, UnpackBudget& budget, MemberVisitor& visitor) override;
    std::optional<std::uint64_t> open(InputFile& bytes, std::uint64_t size, std::uint64_t start, std::size_t signature,
                                      std::span<const std::uint8_t> peek, UnpackBudget& budget,
                                      MemberVisitor& visitor) override;

private:
    std::vector<std::string> m_passwords;
};

/// The kinds this build opens, for help texts: "zip, gzip, Allegro datafiles, and ...".
std::string archiveKindsText();

/// The kinds that readers of these rows open, each named once, and those that the build leaves out
/// (a whole-file reader without its function).
std::string kindsText(std::span<const AtAnyOffsetReader> atAnyOffset,
                      std::span<const WholeFileReader* const> wholeFile);

/// The version of the zlib the program runs with, as zlib tells it ("1.2.13"), for the About box.
std::string zlibVersionText();

/// The version of the libarchive the program runs with ("3.6.2"); empty when it is not built in.
std::string libarchiveVersionText();

} // namespace zendrow::archive

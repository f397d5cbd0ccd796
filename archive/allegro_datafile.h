#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "archive/archive_reader.h"

namespace zendrow::archive {

/// Opens the Allegro 4 packfile ("slh." plain, "slh!" packed) whose magic lies at start; returns
/// where it ends, or nothing when none starts there.
std::optional<std::uint64_t> openAllegro(ReaderContext& context, std::uint64_t start,
                                         std::span<const std::uint8_t> peek);

/// Opens bytes that are a whole packfile encrypted with one of the context's passwords; false when
/// they are none (no password given, or none turns the first four bytes into a packfile's magic).
bool openEncryptedAllegro(ReaderContext& context);

/// The row of the whole-file readers for encrypted packfiles.
extern const WholeFileReader kEncryptedAllegroReader;

} // namespace zendrow::archive

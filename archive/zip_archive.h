#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "archive/archive_reader.h"

namespace zendrow::archive {

/// Opens the zip archive whose signature lies at start; returns where it ends, or nothing when
/// none starts there.
std::optional<std::uint64_t> openZip(ReaderContext& context, std::uint64_t start, std::span<const std::uint8_t> peek);

} // namespace zendrow::archive

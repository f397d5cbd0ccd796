#pragma once

#include <cstdint>

#include "engine/formats/byte_source.h"

namespace zendrow {

/// The end of the 64 packed rows at pos (S3M's packing, which STX shares). A cut row ends the walk,
/// counting 1 byte for each row still to come (its end byte).
std::uint64_t s3mRowsEnd(ByteSource& source, std::uint64_t pos);

} // namespace zendrow

#pragma once

#include <string_view>

#include "tests/support/fixtures.h"

namespace zendrow::test {

// Packed streams of known content, written by the simplest coding each packer has: what libancient
// unpacks back to raw, byte for byte. The fuzz seeds and the archive tests use them.

/// An XPK stream of raw in stored chunks (XPK's chunks may be stored whatever the sub-packer),
/// with the header and chunk check sums; subPacker is the four letters the header names.
Bytes xpkStored(const Bytes& raw, std::string_view subPacker = "SQSH");

/// An MMCMP stream of raw in one stored block, with its check sum.
Bytes mmcmpStored(const Bytes& raw);

/// A PowerPacker stream of raw as one run of literals (raw must be 1 to 2^24 - 1 bytes).
Bytes powerPackedLiterals(const Bytes& raw);

} // namespace zendrow::test

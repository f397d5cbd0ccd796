#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"

// Files made of candidates that make the whole-file search's checks work as hard as their format
// lets them, for the tests of its bound on work, the fuzz seeds and bench/worst.sh. Each returns
// exactly size bytes (a few KiB at the least).
namespace zendrow::test {

/// IT candidates of 3999 compressed samples of 2^32 - 1 frames, each sample's data starting 2
/// bytes after the one before in one run of empty blocks (a u16 count of 0 each): every sample
/// walks nearly the whole run. When sharedData, all the samples share the run's first byte
/// instead, which is one module whose compressed data is walked once.
Bytes craftedItSamples(std::size_t size, bool sharedData = false);

/// An IT candidate every 16 KiB, each with 3999 sample headers, all but the last one the same
/// empty sample at the end of the file; the last one's data lies before the module, so every
/// candidate is turned down after reading its whole table and all its headers.
Bytes craftedItTables(std::size_t size);

/// S3M candidates every 608 bytes, each with 256 patterns that start 16 bytes apart in a run of
/// 0xFF bytes: rows that never end, walked to the end of the file.
Bytes craftedS3mPatterns(std::size_t size);

/// XM candidates every 96 bytes, each one's pattern leading to the same 256 instruments of 256
/// samples each at the end of the file; the last instrument claims 257 samples, so every
/// candidate reads all the others and is turned down.
Bytes craftedXmInstruments(std::size_t size);

/// "M.K." over and over: a MOD candidate every 4 bytes.
Bytes craftedModTags(std::size_t size);

/// MTM candidates every 192 bytes, their tracks leading each to the same 256-pattern table at the
/// end of the file, whose last track number is one not saved: every candidate reads the whole
/// table and is turned down.
Bytes craftedMtmPatterns(std::size_t size);

/// "if" and two bytes of 1, over and over: a 669 candidate every 4 bytes whose counts pass, so
/// that each reads its whole header before a tempo turns it down.
Bytes crafted669Headers(std::size_t size);

/// STM candidates back to back, each with 64 patterns: each walks its patterns' 16384 cells
/// through the candidates after it.
Bytes craftedStmPatterns(std::size_t size);

/// STX candidates every 256 bytes, each with 64 patterns that start 16 bytes apart in a run of
/// 0xFF bytes: rows that never end, walked to the end of the file.
Bytes craftedStxPatterns(std::size_t size);

/// ULT candidates back to back, each with 127 channels of 256 patterns: each walks its tracks,
/// an event of 5 bytes a row, through the candidates after it to the end of the file.
Bytes craftedUltTracks(std::size_t size);

/// PTM candidates every 688 bytes, each with 128 patterns that start 16 bytes apart in a run of
/// 0xFF bytes: rows that never end, walked to the end of the file.
Bytes craftedPtmPatterns(std::size_t size);

struct CraftedInput {
    const char* name;
    Bytes (*make)(std::size_t size);
};

/// Each of the inputs above by a short name, for loops over them.
std::vector<CraftedInput> craftedInputs();

} // namespace zendrow::test

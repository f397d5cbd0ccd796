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
/// A GDM candidate every 160 bytes, each with 256 sample headers that all candidates share at the
/// end of the file; the sample data lies past the file's end, so every candidate reads all 256
/// headers and is turned down.
Bytes craftedGdmSamples(std::size_t size);

/// Groups of 60 IMF candidates 1 KiB apart, each one's pattern leading to the same run of
/// instruments of 255 empty samples each after the group; the run's last instrument claims 256
/// samples, so every candidate reads all the others and is turned down.
Bytes craftedImfInstruments(std::size_t size);

/// A DSMI AMF candidate every 256 bytes, each with a map of 65535 tracks over the candidates
/// after it, whose highest number sends the walk of empty tracks to the end of the file, where
/// the sample data would start: every candidate reads its map and walks, and is turned down.
Bytes craftedAmfTracks(std::size_t size);

/// A chunked PSM candidate every 20 bytes, each inside the data of a DSMP chunk of a run of such
/// chunks to the end of the file: every candidate walks the chunks after it, and none has a song.
Bytes craftedPsmChunks(std::size_t size);

/// A DSM candidate every 220 bytes, each inside the data of a PATT chunk of a run of such chunks
/// to the end of the file: every candidate walks 256 chunks after it and is turned down at the
/// 257th, one more than its song says.
Bytes craftedDsmChunks(std::size_t size);

/// An MDL candidate every 162 bytes, each with an IN chunk and the ten other chunks, empty, then
/// a second IN: every candidate walks all eleven and is turned down.
Bytes craftedMdlChunks(std::size_t size);

/// Groups of up to 256 MT2 candidates, 388 bytes apart, each candidate's extra data reaching to the
/// run after its group: up to 65535 empty pattern headers and 511 empty slots, the last of which
/// claims more than the file holds, so that every candidate reads the whole run and is turned down.
Bytes craftedMt2Patterns(std::size_t size);

/// J2B candidates every 26 bytes, each one's packed body (behind a zlib header) reaching to the
/// end of the file with a CRC-32 that does not match: every candidate reads the rest of the file.
Bytes craftedJ2bBodies(std::size_t size);

/// Groups of up to 256 OKT candidates, each one's song chunks followed by a pattern chunk that
/// reaches to the run after its group: empty pattern chunks, then a second "CMOD", so that every
/// candidate walks the whole run and is turned down.
Bytes craftedOktChunks(std::size_t size);

/// Groups of up to 256 MMD1 candidates, each one's block array the same table after its group:
/// up to 32767 entries that all land in the run of valid block headers after the table, the last
/// entry 0, so that every candidate reads every block header and is turned down.
Bytes craftedMedBlocks(std::size_t size);

/// Groups of up to 256 DBM candidates, each one's first pattern reaching over the group to the same
/// run of up to 65534 empty pattern headers, the last of which overruns the "PATT" chunk, so that
/// every candidate reads every header and is turned down.
Bytes craftedDbmPatterns(std::size_t size);

/// Groups of 64 FAR candidates, each one's header reaching past the group to the same map of 64
/// used samples, the last of which is over 64 KiB, so that every candidate reads every sample
/// header and is turned down.
Bytes craftedFarSamples(std::size_t size);

struct CraftedInput {
    const char* name;
    Bytes (*make)(std::size_t size);
};

/// Each of the inputs above by a short name, for loops over them.
std::vector<CraftedInput> craftedInputs();

} // namespace zendrow::test

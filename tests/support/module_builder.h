#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/byte_writer.h"
#include "tests/support/fixtures.h"
#include "tests/support/it_builder.h"
#include "tests/support/mod_builder.h"
#include "tests/support/s3m_builder.h"
#include "tests/support/xm_builder.h"

// Writers of small but valid tracker modules, for the tests, the fuzz seeds and the benchmarks:
// what the builders share, and the builders of IT, S3M, XM and MOD, which most tests use. Each
// builder (<format>_builder.h) returns the module's bytes and nothing after them: its exact length
// is the string's size. The structures are laid out back to back (S3M's at 16-byte steps), in the
// order the trackers write them unless a layout asks for another.
namespace zendrow::test {

/// Deterministic bytes of 0x80 to 0xFF: no signature, no title character of a tracker, no
/// extension block id can appear in them by chance.
Bytes junk(std::size_t size, std::uint32_t seed = 1);

/// size bytes made of pattern repeated (zeros when pattern is empty).
Bytes repeated(std::string_view pattern, std::size_t size);

// --- OpenMPT's extension blocks ----------------------------------------------------------------

/// OpenMPT's property blocks: "XTPM", each instrument entry (4-byte code, u16 size, size bytes for
/// each of instruments), then "STPM" and each song entry (code, u16 size, payload).
struct PropertyEntry {
    std::string code{};
    Bytes value{}; ///< per instrument in "XTPM", the payload in "STPM"
};
Bytes openMptProperties(const std::vector<PropertyEntry>& instrumentEntries, int instruments,
                        const std::vector<PropertyEntry>& songEntries);

// --- ProTracker's samples ----------------------------------------------------------------------

/// ProTracker's 31 sample headers at 20 (MOD, Soundtracker 2.6): the first with the lengths given
/// in 2-byte words, full volume, no loop.
void putProTrackerSamples(Bytes& out, const std::vector<std::uint16_t>& words);

// --- Chunks -------------------------------------------------------------------------------------

/// A chunk of a chunked format as stored: its id and its bytes (header and data).
struct StoredChunk {
    std::string id{};
    Bytes bytes{};
};

/// chunks stored with those whose ids order names first, in its order, then the others as they
/// came; the chunks of one id keep their order.
Bytes storeChunks(const std::vector<StoredChunk>& chunks, const std::vector<std::string>& order);

// --- Containers ----------------------------------------------------------------------------------

struct Placed {
    std::size_t offset = 0;
    Bytes bytes{};
};

/// A container of size bytes: each piece at its offset (in order, not overlapping), junk around them.
Bytes containerOf(const std::vector<Placed>& pieces, std::size_t size, std::uint32_t seed = 1);

/// Candidates that fail validation (a signature with a header that is not sane), wrapped in junk;
/// a container may hold them anywhere, and none of them is a module.
std::vector<Bytes> falseSignatures();

} // namespace zendrow::test

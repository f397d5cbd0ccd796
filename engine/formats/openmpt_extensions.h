#pragma once

#include <cstdint>
#include <optional>

#include "engine/formats/byte_source.h"

namespace zendrow {

/// The extension blocks that OpenMPT writes after a module's own structures. They belong to the
/// song and are kept when the module is whole and each block lies whole in the file:
/// - XM: chunks of a 4-byte id, a u32 size and that many bytes, for the ids "text", "MIDI", "PNAM",
///   "CNAM", "CHFX" and "FX00".."FX99", in any number and order;
/// - then, in IT and XM: "XTPM" followed by instrument properties (a 4-byte code, a u16 size, then
///   size bytes for each of the module's instruments) up to "STPM", followed by song properties
///   (a 4-byte code, a u16 size, size bytes) for as long as the codes are printable ASCII and are
///   not the start of another module ("IMPM", "Exte").
class OpenMptExtensions {
public:
    /// Moves pos past the XM chunks at pos, chunk by whole chunk.
    static void skipXmChunks(ByteSource& source, std::uint64_t& pos);

    /// Moves pos past the instrument and song properties ("XTPM" ... "STPM" ...) at pos, entry by
    /// whole entry; leaves it where it is when there are none.
    static void skipProperties(ByteSource& source, std::uint64_t& pos, std::uint64_t instruments);

    /// The end of the trailer that OpenMPT writes after an MPTM module's IT layout, when one starts at
    /// pos: a serialized block ("228", an id, a header whose fields say which follow, the entry count
    /// and where the block's map lies, the entries' data, then the map: each entry's id, start and
    /// size), then a u32 that points back at the block, relative to the module's start. The trailer
    /// ends after that pointer; nothing when the bytes at pos are not such a trailer. When the file
    /// ends inside it, the end returned lies past the file's end (at least where its map starts,
    /// plus the pointer), as the bytes present let it be known.
    static std::optional<std::uint64_t> mptmTrailerEnd(ByteSource& source, std::uint64_t start, std::uint64_t pos);
};

} // namespace zendrow

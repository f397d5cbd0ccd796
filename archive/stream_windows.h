#pragma once

#include <cstdint>
#include <optional>

#include "archive/archive_reader.h"

namespace zendrow::archive {

/// The streams that libarchive unpacks with a decoder that keeps as large a window (a dictionary)
/// as the stream's headers ask for: liblzma's up to 4 GiB, libzstd's up to 128 MiB. libarchive
/// lets no limit be set on them.
enum class WindowedStream { Xz, Lzip, LzmaAlone, Zstd };

/// The most memory that unpacking any xz block, lzip member, lzma stream or zstd frame may take:
/// a 64 MiB window (what xz -9, lzip -9 and zstd --ultra -21 use), with room for the decoder's own
/// state.
inline constexpr std::uint64_t kMaxDecoderMemory = std::uint64_t{65} << 20;

/// The memory that a decoder of the stream at the start of context.bytes takes for the windows its
/// headers ask for: the largest over the xz blocks (every stream's, found through their indexes; as far as
/// the blocks say where the next begins when there is no index to read), over the lzip members
/// (from the last back; the first alone when they do not chain), over the zstd frames (each found
/// by walking the blocks of the one before), or the lzma stream's. Nothing when its first header
/// cannot be read. Reads only headers (and the xz indexes), counting them as work through
/// context.keepGoing.
std::optional<std::uint64_t> windowMemory(ReaderContext& context, WindowedStream stream);

} // namespace zendrow::archive

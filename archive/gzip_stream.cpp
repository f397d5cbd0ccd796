#include "archive/gzip_stream.h"

namespace zendrow::archive {

std::optional<std::uint64_t> openGzip(ReaderContext&, std::uint64_t, std::span<const std::uint8_t>) {
    return std::nullopt;
}

} // namespace zendrow::archive

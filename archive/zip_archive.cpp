#include "archive/zip_archive.h"

namespace zendrow::archive {

std::optional<std::uint64_t> openZip(ReaderContext&, std::uint64_t, std::span<const std::uint8_t>) {
    return std::nullopt;
}

} // namespace zendrow::archive

#include "archive/allegro_datafile.h"

namespace zendrow::archive {

std::optional<std::uint64_t> openAllegro(ReaderContext&, std::uint64_t, std::span<const std::uint8_t>) {
    return std::nullopt;
}

bool openEncryptedAllegro(ReaderContext&) {
    return false;
}

} // namespace zendrow::archive

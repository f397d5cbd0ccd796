#include "archive/libarchive_reader.h"

namespace zendrow::archive {

bool openWithLibarchive(ReaderContext&) {
    return false;
}

bool libarchiveBuiltIn() {
    return false;
}

std::string libarchiveVersion() {
    return {};
}

} // namespace zendrow::archive

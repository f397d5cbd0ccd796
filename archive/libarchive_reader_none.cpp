#include "archive/libarchive_reader.h"

namespace zendrow::archive {

bool openWithLibarchive(ReaderContext&) {
    return false;
}

// Named all the same, so that help texts say what this build leaves out.
const WholeFileReader kLibarchiveReader{"7z, rar, tar and the other kinds of libarchive", nullptr};

bool libarchiveBuiltIn() {
    return false;
}

std::string libarchiveVersion() {
    return {};
}

} // namespace zendrow::archive

#pragma once

#include "archive/archive_reader.h"

namespace zendrow::archive {

/// Opens bytes that are, as a whole, an archive or a compressed stream that libarchive reads (7z,
/// rar, cab, lha, tar, bzip2, xz, ...; not zip or gzip, which have readers of their own); false
/// when they are none, or libarchive is not built in.
bool openWithLibarchive(ReaderContext& context);

/// Whether libarchive is built in.
bool libarchiveBuiltIn();

} // namespace zendrow::archive

#pragma once

#include <string>

#include "archive/archive_reader.h"

namespace zendrow::archive {

/// Opens bytes that are, as a whole, an archive or a compressed stream that libarchive reads (7z,
/// rar, cab, lha, tar, bzip2, xz, ...; not zip or gzip, which have readers of their own) and hands
/// every file in it to context.visitor. False when they are none, when they hold no entry at all, when
/// not even their first entry can be read (told to the visitor as damaged or encrypted: the bytes are
/// then left to the search as they are), or when libarchive is not built in.
bool openWithLibarchive(ReaderContext& context);

/// The row of the whole-file readers for libarchive's kinds: openWithLibarchive on what is no
/// executable (whose own bytes the search takes, not a self-extractor's archive in them); its reader
/// is nullptr in a build without libarchive.
extern const WholeFileReader kLibarchiveReader;

/// Whether libarchive is built in.
bool libarchiveBuiltIn();

/// The version of the libarchive the program runs with ("3.6.2"); empty when it is not built in.
std::string libarchiveVersion();

} // namespace zendrow::archive

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/file_system.h"

namespace zendrow::player {

/// Reads the bytes of a module that a run found, for the preview: module is modules[indexInFile]
/// of the FileResult the run reported for the file at path (its sourcePath), found with the
/// settings search (its search mode, archive opener and limits; the rest is not needed). A module
/// in the file itself is read straight from it; one inside an archive member is unpacked again by
/// a listing of that one file, which must report the same module at the same place. False with
/// error when the file cannot be read, no longer holds that module ("the file has changed"), or
/// the module is larger than ModulePlayer::kMaxBytes.
bool fetchModuleBytes(FileSystem& fs, const std::string& path, const ModuleResult& module, std::size_t indexInFile,
                      const FileSettings& search, std::vector<std::uint8_t>& out, std::string& error);

} // namespace zendrow::player

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/conversion_run.h"
#include "engine/file_system.h"

namespace zendrow::player {

/// A module that a run reported, and how to find it again.
struct ModuleSource {
    std::string path;            ///< the file it was found in: its FileResult's sourcePath
    ModuleResult module;         ///< as the run reported it
    std::size_t indexInFile = 0; ///< its place among the FileResult's modules
    /// The settings it was found with: its search mode, archive opener and limits (the rest is not needed).
    FileSettings search;
};

/// A module's bytes, or why there are none.
struct FetchedModule {
    bool fetched = false;
    std::vector<std::uint8_t> bytes; ///< all of the module, when fetched
    std::string error;               ///< why not, when not fetched
};

/// Reads the bytes of a module that a run found, for the preview. A module in the file itself is
/// read straight from it; one inside an archive member is unpacked again by a listing of that one
/// file, which must report the same module at the same place. Not fetched when the file cannot be
/// read, no longer holds that module ("the file has changed"), or the module is larger than
/// ModulePlayer::kMaxBytes.
FetchedModule fetchModuleBytes(FileSystem& fs, const ModuleSource& source);

} // namespace zendrow::player

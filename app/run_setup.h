#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/conversion_run.h"

namespace zendrow {

/// What a front end's user chose for a run, as plain values: the command line's options or the
/// window's fields. runSetup turns them into what the run reads.
struct RunChoices {
    NamingRule naming = NamingRule::Original;
    SearchMode search = SearchMode::FileStart;
    std::string destination{};
    /// Tried in order on encrypted archive members, in a whole-file search.
    std::vector<std::string> passwords{};
    /// The most bytes unpacked from the archives of one file; 0 for the default.
    std::uint64_t maxUnpacked = 0;
    /// Each module's details from the player; a build without the player gives none.
    bool details = false;
    int jobs = defaultJobCount();
    bool listOnly = false;
    /// The only modules to handle; without one, every module found.
    std::shared_ptr<const ModuleChoice> chosen{};
};

/// What runConversion reads: the run's settings, and the view each file follows.
struct RunSetup {
    RunSettings run;
    FileSettings file;
};

/// The one way both front ends make a run's settings: the archive layer (with the passwords) for a
/// whole-file search only, the player's examiner when details are asked for.
RunSetup runSetup(const RunChoices& choices);

} // namespace zendrow

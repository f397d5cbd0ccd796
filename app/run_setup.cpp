/*
 * Copies a front end's plain choices into RunSettings and FileSettings, adding shared helpers only
 * where a run needs them. An ArchiveLayer holding the passwords is made only for a whole-file
 * search, and an OpenMptExaminer only when details are asked for in a build with the player.
 */
#include "app/run_setup.h"

#include "archive/archive_layer.h"
#ifdef ZENDROW_HAS_PLAYER
#include "player/openmpt_examiner.h"
#endif

namespace zendrow {

RunSetup runSetup(const RunChoices& choices) {
    RunSetup setup;
    setup.run.listOnly = choices.listOnly;
    setup.run.jobs = choices.jobs;
    FileSettings& file = setup.file;
    file.naming = choices.naming;
    file.search = choices.search;
    file.destination = choices.destination;
    // The default search never looks into archives.
    if (choices.search == SearchMode::WholeFile)
        file.archives = std::make_shared<archive::ArchiveLayer>(choices.passwords);
    file.maxUnpacked = choices.maxUnpacked;
#ifdef ZENDROW_HAS_PLAYER
    // Without ZENDROW_HAS_PLAYER, details is silently dropped here, so a front end has to refuse
    // the choice itself.
    if (choices.details)
        file.examiner = std::make_shared<player::OpenMptExaminer>();
#endif
    file.chosen = choices.chosen;
    return setup;
}

} // namespace zendrow

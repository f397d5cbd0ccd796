/*
 * Tallies the result of each file in a run into a RunReport and builds the run's closing message.
 * RunTally::count is called once per file, in list order. It adds to the file and module counters
 * and keeps a slim copy of each failure. RunTally::stop records how many selected files were left
 * when a run stops, and summary reads the counts and failures to build the text.
 */
#include "engine/run_report.h"

#include <algorithm>
#include <climits>

#include "engine/conversion_run.h"
#include "engine/display_text.h"

namespace zendrow {

namespace {

// The file of a failure, as the summary lists it: without its modules and members not opened, which
// a file of many failing modules would otherwise copy once for each, memory growing with their
// count squared.
FileResult failureEntry(const FileResult& result) {
    // Assigning to the FileFacts base copies only the facts, so modules, notOpened and
    // notOpenedUnlisted stay empty in the entry.
    FileResult failure;
    static_cast<FileFacts&>(failure) = result;
    return failure;
}

} // namespace

void RunTally::count(const FileResult& result, bool abandoned) {
    RunCounts& counts = m_report.counts;
    // Counted members may be more than an int holds, in a file of many gigabytes of crafted headers.
    const std::uint64_t notOpened = result.notOpened.size() + result.notOpenedUnlisted;
    // Clamped to the room left below INT_MAX: with counts.notOpened at INT_MAX - 5 and 100 more
    // members, it adds 5 and stops at INT_MAX instead of overflowing.
    counts.notOpened += static_cast<int>(
        std::min<std::uint64_t>(notOpened, static_cast<std::uint64_t>(INT_MAX - counts.notOpened)));
    // An abandoned file adds to no file counter, but its modules below and its members not opened
    // above still count.
    if (!abandoned) {
        ++counts.filesDone;
        switch (result.outcome) {
        case FileResult::Outcome::Converted:
            ++counts.filesConverted;
            break;
        case FileResult::Outcome::Skipped:
            ++counts.skipped;
            break;
        case FileResult::Outcome::Failed:
            ++counts.filesFailed;
            break;
        }
    }
    for (const ModuleResult& module : result.modules) {
        switch (module.status) {
        case ModuleResult::Status::Converted:
            ++counts.converted;
            break;
        case ModuleResult::Status::Found:
            ++counts.found;
            break;
        case ModuleResult::Status::Failed:
            ++counts.modulesFailed;
            ++counts.failed;
            // Each failed module gets its own failure entry holding that module alone, and the
            // continue skips the truncated and playable checks for it.
            FileResult failure = failureEntry(result);
            failure.reason = module.reason;
            failure.modules = {module};
            m_report.failures.push_back(std::move(failure));
            continue;
        }
        if (module.missing > 0)
            ++counts.truncated;
        // A module with no details, or one marked too large, is not counted as not playable.
        if (module.details && !module.details->playable && !module.details->tooLarge)
            ++counts.notPlayable;
    }
    // failedItself is false for a file with any failed module, so a file is listed once per failed
    // module or once for itself, never both.
    if (!abandoned && result.failedItself()) {
        ++counts.failed;
        m_report.failures.push_back(failureEntry(result));
    }
}

void RunTally::stop(RunItems& items, int next, bool abandonedInHand) {
    // Overwrites any earlier value; the status becomes Stopped only when some file was left, so a
    // stop with nothing left keeps the status it had.
    m_report.stoppedBefore = abandonedInHand ? 1 : 0;
    for (int rest = next; rest < items.count(); ++rest)
        m_report.stoppedBefore += items.isSelected(rest) ? 1 : 0;
    if (m_report.stoppedBefore > 0)
        m_report.status = RunReport::Status::Stopped;
}

bool FileResult::failedItself() const {
    return outcome == Outcome::Failed && std::none_of(modules.begin(), modules.end(), [](const ModuleResult& module) {
               return module.status == ModuleResult::Status::Failed;
           });
}

std::string RunReport::summary() const {
    // "succesfully" is spelled as the program has always shown it; users and their scripts know it.
    std::string text = listOnly ? std::to_string(counts.found) + " module(s) found,\n"
                                : std::to_string(counts.converted) + " file(s) converted succesfully,\n";
    text.append(std::to_string(counts.skipped)).append(" file(s) skipped.");
    if (counts.truncated > 0)
        text.append("\n").append(std::to_string(counts.truncated)).append(" module(s) truncated.");
    if (counts.notPlayable > 0)
        text.append("\n").append(std::to_string(counts.notPlayable)).append(" module(s) not playable.");
    if (counts.notOpened > 0)
        text.append("\n").append(std::to_string(counts.notOpened)).append(" archive member(s) not opened.");
    if (!failures.empty())
        text.append("\n").append(std::to_string(failures.size())).append(" file(s) failed:");
    // Lists at most kFailuresListed failures: with 13 failures, ten lines follow and then "and 3
    // more".
    for (std::size_t i = 0; i < failures.size() && i < kFailuresListed; ++i)
        text.append("\n")
            .append(displayName(failures[i].itemName))
            .append(": ")
            .append(displayMessage(failures[i].reason));
    if (failures.size() > kFailuresListed)
        text.append("\nand ").append(std::to_string(failures.size() - kFailuresListed)).append(" more");
    if (status == Status::Stopped)
        text.append("\nStopped before ").append(std::to_string(stoppedBefore)).append(" file(s).");
    return text;
}

} // namespace zendrow

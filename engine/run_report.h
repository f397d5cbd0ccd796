#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/module_examiner.h"
#include "engine/module_locator.h"
#include "engine/output_naming.h"

namespace zendrow {

class RunItems;

/// What became of one module found in a file.
struct ModuleResult {
    enum class Status { Converted, Found, Failed };
    Status status = Status::Failed;
    ModuleKind kind = ModuleKind::IT;
    std::uint64_t offset = 0;  ///< file offset of the module's first byte
    std::uint64_t length = 0;  ///< bytes the output holds (or would hold)
    std::uint64_t missing = 0; ///< bytes of a truncated module that lie past the end of the file
    std::string title;         ///< the song title as UTF-8 text
    InsidePath inside{};       ///< the archive members that hold it, outermost first; offset is then in the innermost
    std::string outputPath;    ///< the file that holds it, or with Found the file it would get
    std::string reason;        ///< why it failed, when failed
    /// What the run's examiner made of it, when the run has one and the module could be copied.
    std::optional<ModuleDetails> details{};
};

/// The most archive members not opened that a file lists one by one; the others are counted. Bytes
/// crafted to look like archive headers, each damaged, would otherwise make a report for every few
/// bytes of the file.
inline constexpr std::size_t kMostNotOpenedListed = 10000;

/// An archive member that was not searched, and why.
struct NotOpenedMember {
    InsidePath inside; ///< the way to it, outermost first; the last place is the member itself
    std::string reason;
};

/// What became of one selected file, but for what was found in it.
struct FileFacts {
    enum class Outcome { Converted, Skipped, Failed };
    /// Converted when every module found was written (or found, in a listing), Skipped when there
    /// was none, Failed when the file could not be read or any of its modules could not be written.
    Outcome outcome = Outcome::Skipped;
    std::string itemName;   ///< the file's name as the list holds it
    std::string sourcePath; ///< the path it was read from
    std::string outputPath; ///< where its (first) module went, when converted
    std::string reason;     ///< why it failed, when failed
};

/// What became of one selected file and of what was found in it. The report's failures keep only
/// its facts (and the one module that failed): a file can hold hundreds of thousands of modules.
struct FileResult : FileFacts {
    std::vector<ModuleResult> modules;
    /// Archive members in it that were not searched. They do not make the file fail: the rest of
    /// it was searched.
    std::vector<NotOpenedMember> notOpened{};
    /// More members not searched, beyond the kMostNotOpenedListed of notOpened: only counted.
    std::uint64_t notOpenedUnlisted = 0;

    /// True when the file itself failed: it could not be opened or read, whatever its modules did.
    bool failedItself() const;
};

/// The run's counters. Files and modules are counted apart: a file counts once, when it is done,
/// however many modules it holds (one abandoned by a stop counts nowhere); each module found counts
/// once as what became of it. In the default search a file holds at most one module.
struct RunCounts {
    int converted = 0; ///< modules written
    int skipped = 0;   ///< files without a module
    /// The failures, as the summary lists them (RunReport::failures): each module that could not be
    /// written and each file that failed itself. The status panels show converted and skipped.
    int failed = 0;
    int found = 0;     ///< modules found by a listing
    int truncated = 0; ///< modules written (or found) cut short by the end of their file
    int notOpened = 0; ///< archive members not searched
    /// Modules written (or found) that the run's examiner could not load; they are still written.
    int notPlayable = 0;

    int filesDone = 0;
    int filesConverted = 0; ///< files whose every module was written (or found, in a listing)
    int filesFailed = 0;    ///< files that could not be read, or with a module that could not be written
    int modulesFailed = 0;  ///< modules that could not be written
};

/// The failures the closing message lists one by one; it counts the rest.
inline constexpr std::size_t kFailuresListed = 10;

/// The outcome of a whole run.
struct RunReport {
    enum class Status { Completed, Stopped, DestinationError };
    Status status = Status::Completed;
    std::string error; ///< with DestinationError: the folder and the reason, ready to show
    RunCounts counts;
    std::vector<FileResult> failures; ///< failed files, and one entry per failed module (with that module alone)
    bool listOnly = false;
    int stoppedBefore = 0; ///< with Stopped: the selected files not finished

    /// The closing message: converted (or found) and skipped counts, the truncated modules, the
    /// modules not playable and the archive members not opened if any, then any failures with their reasons.
    std::string summary() const;
};

/// Counts the files of a run into its report as they end, in list order, and ends the report when
/// the run stops.
class RunTally {
public:
    explicit RunTally(bool listOnly) { m_report.listOnly = listOnly; }

    /// Counts a file that is done, or abandoned by a stop: that one counts as not finished, but the
    /// modules it had already given count, and so do its members not opened.
    void count(const FileResult& result, bool abandoned);
    /// Ends the report for a stop: the file abandoned in hand if any, and every file of items still
    /// selected from index next on, were not finished.
    void stop(RunItems& items, int next, bool abandonedInHand);

    const RunCounts& counts() const { return m_report.counts; }
    RunReport& report() { return m_report; }

private:
    RunReport m_report;
};

} // namespace zendrow

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/archive_search.h"
#include "engine/file_system.h"
#include "engine/module_examiner.h"
#include "engine/module_locator.h"
#include "engine/output_naming.h"

namespace zendrow {

/// Where a run looks for modules.
enum class SearchMode {
    FileStart, ///< IT or S3M in the first 255 bytes, copied to the end of the file
    WholeFile, ///< every module anywhere in the file, each exactly as long as it is
};

/// The modules a run handles when it is not to handle all it finds: each named by its file's name as
/// the list holds it, the members around it and its offset in the innermost, as ModuleResult gives
/// them. The run passes over every other module as if it were not there.
class ModuleChoice {
public:
    void add(std::string itemName, InsidePath inside, std::uint64_t offset) {
        m_chosen.emplace(std::move(itemName), std::move(inside), offset);
    }
    bool contains(const std::string& itemName, const InsidePath& inside, std::uint64_t offset) const {
        return m_chosen.contains({itemName, inside, offset});
    }
    bool empty() const { return m_chosen.empty(); }

private:
    std::set<std::tuple<std::string, InsidePath, std::uint64_t>> m_chosen;
};

/// What holds for the whole run, taken once when it starts.
struct RunSettings {
    /// Find and name the modules, but write nothing: each module is reported as found, under the
    /// name a real run would give it at that moment, earlier modules of the same run included.
    bool listOnly = false;
    /// Files handled at once (read, searched and copied side by side; always named, published and
    /// reported in list order, exactly as one job would).
    int jobs = 1;
};

/// The choices each file follows, asked afresh before every file: a front end may change them during
/// a run, and the change applies from the next file on.
struct FileSettings {
    NamingRule naming = NamingRule::Original;
    SearchMode search = SearchMode::FileStart;
    std::string destination;
    /// Opens the archives that the whole-file search meets; without one, bytes are searched only as
    /// they are.
    std::shared_ptr<ArchiveOpener> archives{};
    /// The most bytes that may be unpacked from one file (see UnpackBudget); 0 for the default,
    /// UnpackBudget::defaultLimit of the file's size.
    std::uint64_t maxUnpacked = 0;
    /// Looks at each module found (written or listed) and gives its details; without one, modules
    /// carry none.
    std::shared_ptr<ModuleExaminer> examiner{};
    /// The only modules to handle; without one, every module found.
    std::shared_ptr<const ModuleChoice> chosen{};
};

/// The number of cores, at least 1: the jobs a front end runs by default.
int defaultJobCount();

/// One file of the list: its folder and its name, both as the file system's own bytes.
struct RunItem {
    std::string folder;
    std::string name;
};

/// The list and its selection, asked item by item: the list may change during a run.
class RunItems {
public:
    virtual ~RunItems() = default;
    virtual int count() = 0;
    virtual bool isSelected(int index) = 0;
    virtual RunItem item(int index) = 0;
    virtual int selectedCount() = 0;
};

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

/// Receives what happens during a run, and answers whether to stop. It never changes the run's
/// input: a front end that must handle its own events does so here.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    /// No file has been read yet.
    virtual void runStarted(int /*selectedCount*/) {}
    virtual void fileDone(const FileResult& /*result*/, const RunCounts& /*counts*/) {}
    /// Within the file in hand: how far the copy or the search has got, in bytes of the file.
    virtual void fileProgress(std::uint64_t /*done*/, std::uint64_t /*total*/) {}
    /// Asked after every file, and now and then within a long one; true ends the run: the file in
    /// hand is abandoned cleanly (nothing of the module in hand is published) and counts as not finished.
    virtual bool stopRequested() { return false; }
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

/// Converts every selected item in list order, each file with the fileSettings asked before it
/// (and once more before the run, for its destination). The destination must be an existing folder:
/// asking about and creating a missing one is the front end's part, before the run.
RunReport runConversion(RunItems& items, const RunSettings& settings, const std::function<FileSettings()>& fileSettings,
                        RunObserver& observer, FileSystem& fs);

} // namespace zendrow

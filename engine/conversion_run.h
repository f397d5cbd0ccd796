#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/archive_search.h"
#include "engine/file_system.h"
#include "engine/module_examiner.h"
#include "engine/module_locator.h"
#include "engine/output_naming.h"
#include "engine/run_report.h"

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

/// Converts every selected item in list order, each file with the fileSettings asked before it
/// (and once more before the run, for its destination). The destination must be an existing folder:
/// asking about and creating a missing one is the front end's part, before the run.
RunReport runConversion(RunItems& items, const RunSettings& settings, const std::function<FileSettings()>& fileSettings,
                        RunObserver& observer, FileSystem& fs);

} // namespace zendrow

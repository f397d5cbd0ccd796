#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/conversion_run.h"

namespace zendrow::test {

// A front end as the run sees it: a list of items in one folder and the settings, the list and the
// file settings of which the test may change between files through onFileDone, and a record of what
// the run reported. With
// several jobs the run asks for items and settings on another thread than it reports on: every
// call holds the lock, onFileDone and stopAfterFile too.
struct FakeRun : RunItems, RunObserver {
    // A lock that copies of the front end do not share.
    struct Lock {
        std::mutex mutex;
        Lock() = default;
        Lock(const Lock&) {}
        Lock& operator=(const Lock&) { return *this; }
    };
    mutable Lock lock;

    std::string listFolder;
    std::vector<std::string> items;
    std::vector<bool> selected;
    RunSettings runSettings;
    FileSettings current;

    std::vector<int> started;
    std::vector<FileResult> results;
    std::vector<RunCounts> counts;
    std::vector<std::uint64_t> progress; ///< bytes done within the file in hand, as reported
    int settingsAsked = 0;
    std::function<void(FakeRun&)> onFileDone;
    std::function<bool(FakeRun&)> stopAfterFile;

    int count() override {
        const std::lock_guard held(lock.mutex);
        return static_cast<int>(items.size());
    }
    bool isSelected(int index) override {
        const std::lock_guard held(lock.mutex);
        return selected.at(static_cast<std::size_t>(index));
    }
    RunItem item(int index) override {
        const std::lock_guard held(lock.mutex);
        return {listFolder, items.at(static_cast<std::size_t>(index))};
    }
    int selectedCount() override {
        const std::lock_guard held(lock.mutex);
        return static_cast<int>(std::count(selected.begin(), selected.end(), true));
    }

    void runStarted(int n) override { started.push_back(n); }
    void fileDone(const FileResult& r, const RunCounts& c) override {
        const std::lock_guard held(lock.mutex);
        results.push_back(r);
        counts.push_back(c);
        if (onFileDone)
            onFileDone(*this);
    }
    void fileProgress(std::uint64_t done, std::uint64_t) override { progress.push_back(done); }
    bool stopRequested() override {
        const std::lock_guard held(lock.mutex);
        return stopAfterFile && stopAfterFile(*this);
    }

    RunReport run(FileSystem& fs) {
        return runConversion(
            *this, runSettings,
            [this] {
                const std::lock_guard held(lock.mutex);
                ++settingsAsked;
                return current;
            },
            *this, fs);
    }

    /// A front end with one file of folder selected, searching the whole of it into destination
    /// and opening the archives in it with archives.
    static FakeRun wholeFileSearch(std::string folder, std::string name, std::string destination,
                                   std::shared_ptr<ArchiveOpener> archives) {
        FakeRun frontEnd;
        frontEnd.listFolder = std::move(folder);
        frontEnd.items = {std::move(name)};
        frontEnd.selected = {true};
        frontEnd.current.search = SearchMode::WholeFile;
        frontEnd.current.destination = std::move(destination);
        frontEnd.current.archives = std::move(archives);
        return frontEnd;
    }
};

} // namespace zendrow::test

#include "engine/conversion_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <variant>

#include "engine/failure_reasons.h"
#include "engine/file_reader.h"
#include "engine/module_writer.h"
#include "engine/output_naming.h"

namespace zendrow {

namespace {

// Files opened ahead of the one being published, per job: enough that no job waits for work while
// one file waits for its turn, few enough that memory and open files stay small.
constexpr std::size_t kFilesInFlightPerJob = 2;
// Modules copied whole that wait for their turn to be named, over all files: each holds an open
// temporary, and a container may hold thousands.
constexpr int kWaitingModules = 64;
// How often a run with several jobs asks whether to stop while it waits for a file.
constexpr std::chrono::milliseconds kStopPoll{20};

// One run. A file is read, searched and its modules copied into unnamed temporaries (the reading
// side, which looks at no output name); then its modules are named and published, and the file is
// counted and reported (the publishing side, always in list order on the run's own thread, so
// that names, reports and counters never depend on how many files are read at once).
class Run {
public:
    Run(RunItems& items, const RunSettings& settings, const std::function<FileSettings()>& fileSettings,
        RunObserver& observer, FileSystem& fs)
        : m_items(items), m_settings(settings), m_fileSettings(fileSettings), m_observer(observer), m_fs(fs),
          m_writer(fs) {}

    RunReport run();

private:
    class Direct;
    class SideBySide;

    void runOneByOne();

    /// The reading side of one file: safe on several threads at once.
    ReadEnd readFile(InputFile& source, const FileSettings& settings, const std::string& itemName,
                     std::span<std::uint8_t> head, Outlet& outlet) {
        return FileReader(source, itemName, settings, m_settings.listOnly, m_writer, outlet).read(head);
    }

    // The publishing side: the run's own thread, in list order.
    void publishModule(InputFile& source, ModuleResult module, PreparedModule& prepared, FileResult& result);
    bool endFile(int index, const FileResult& result, bool abandoned);

    RunItems& m_items;
    const RunSettings m_settings;
    const std::function<FileSettings()>& m_fileSettings;
    RunObserver& m_observer;
    FileSystem& m_fs;
    ModuleWriter m_writer;
    RunTally m_tally{m_settings.listOnly};
};

// The direct path: each module is published as soon as it is copied, as the observer hears of it.
// One job reads into it; several jobs tell it again what their queues hold, in the file's turn.
class Run::Direct : public Outlet {
public:
    Direct(Run& run, InputFile& source, FileResult& result) : m_run(run), m_source(source), m_result(result) {}
    bool progress(std::uint64_t done, std::uint64_t total) override {
        m_run.m_observer.fileProgress(done, total);
        return !m_run.m_observer.stopRequested();
    }
    bool stopping() override { return m_run.m_observer.stopRequested(); }
    bool module(ModuleResult module, PreparedModule prepared) override {
        m_run.publishModule(m_source, std::move(module), prepared, m_result);
        return true;
    }
    bool notOpened(NotOpenedMember member) override {
        m_result.notOpened.push_back(std::move(member));
        return true;
    }
    void notOpenedUnlisted(std::uint64_t count) override { m_result.notOpenedUnlisted += count; }

private:
    Run& m_run;
    InputFile& m_source;
    FileResult& m_result;
};

// Several jobs. A feeder thread asks for the list's items and their settings in list order, one at a
// time, and opens each file; worker threads read, search and prepare the open files, earliest first,
// each keeping what it finds (progress, prepared modules) in its file's queue; the run's own thread
// plays the queue of the earliest unfinished file back as one job would have acted on it, publishing
// its modules and telling the observer, then takes the next file. The feeder opens the next file
// only once the run's thread has asked whether to stop since the last one, so a stop never lets
// another file be started, and a change to the list or the settings applies from the next file
// not yet opened.
class Run::SideBySide {
public:
    SideBySide(Run& run, int jobs) : m_run(run), m_jobs(static_cast<std::size_t>(jobs)) {}
    ~SideBySide() { shutDown(); }

    void run();

private:
    // What a worker's outlet was told, kept to be told again to the direct outlet in the file's turn.
    struct Progress {
        std::uint64_t done = 0;
        std::uint64_t total = 0;
        bool replay(Outlet& outlet) { return outlet.progress(done, total); }
    };
    struct Module {
        ModuleResult module;
        PreparedModule prepared;
        bool replay(Outlet& outlet) { return outlet.module(std::move(module), std::move(prepared)); }
    };
    struct NotOpened {
        NotOpenedMember member;
        bool replay(Outlet& outlet) { return outlet.notOpened(std::move(member)); }
    };
    struct NotOpenedUnlisted {
        std::uint64_t count = 0;
        bool replay(Outlet& outlet) {
            outlet.notOpenedUnlisted(count);
            return true;
        }
    };
    using Event = std::variant<Progress, Module, NotOpened, NotOpenedUnlisted>;

    struct File {
        int index = 0;
        FileSettings settings;
        FileResult result;
        std::unique_ptr<InputFile> source; ///< none when it could not be opened
        // Under m_mutex:
        std::deque<Event> events;
        bool read = false;      ///< the reading side is done with it, or it needed none
        bool abandoned = false; ///< the reading side gave it up for a stop
        std::string readFailure;
        std::exception_ptr error; ///< what escaped its reading side, to be thrown in its turn
    };

    class Queue;

    void feed();
    void work();
    void shutDown();
    void publishAll();
    void stopHere(const std::shared_ptr<File>& head);
    bool isHead(const File& file) const { return !m_inFlight.empty() && m_inFlight.front().get() == &file; }
    // The threads are woken once the lock is let go: woken under it, they would only wait for it.
    // The run's thread is woken once until it looks again, as a file's events come in bursts.

    /// Under m_mutex: notes that something the run's thread may act on has changed; true when it
    /// is to be woken.
    bool changed() {
        ++m_generation;
        const bool wake = m_runWaiting;
        m_runWaiting = false;
        return wake;
    }
    /// Under m_mutex: notes a change in file. Only the file in turn is worth waking the run's
    /// thread for, as the others are taken up without waiting once they are in turn.
    bool changedIn(const File& file) {
        if (isHead(file))
            return changed();
        ++m_generation;
        return false;
    }
    void wakeRunIf(bool wake) {
        if (wake)
            m_toRun.notify_one();
    }
    void stopAll() {
        m_stop = true;
        m_toRun.notify_all();
        m_toFeeder.notify_all();
        m_toWorkers.notify_all();
        m_room.notify_all();
    }

    Run& m_run;
    const std::size_t m_jobs;
    std::thread m_feeder;
    std::vector<std::thread> m_workers;

    std::mutex m_mutex;
    std::condition_variable m_toRun;              ///< the run's thread waits for m_generation to change
    std::condition_variable m_toFeeder;           ///< the feeder waits for m_mayOpen
    std::condition_variable m_toWorkers;          ///< workers wait for a file in m_unread
    std::condition_variable m_room;               ///< workers wait for their file's turn or room in the queues
    std::uint64_t m_generation = 0;               ///< counts every change the run's thread may act on
    bool m_runWaiting = false;                    ///< the run's thread waits and has not been woken yet
    std::deque<std::shared_ptr<File>> m_inFlight; ///< opened and not yet published, in list order
    std::deque<std::shared_ptr<File>> m_unread;   ///< of those, the ones no worker has taken yet
    bool m_mayOpen = false;                       ///< the feeder may open the next file
    bool m_fedAll = false;                        ///< the feeder has reached the end of the list
    bool m_stop = false;
    int m_waitingModules = 0; ///< prepared modules in the queues
    int m_lastDone = -1;      ///< the index of the last file published
};

// A worker's outlet: what it finds goes into its file's queue.
class Run::SideBySide::Queue : public Outlet {
public:
    Queue(SideBySide& run, File& file) : m_run(run), m_file(file) {}
    // Progress alone wakes nobody: the run's thread looks every kStopPoll anyway.
    bool progress(std::uint64_t done, std::uint64_t total) override {
        const std::lock_guard lock(m_run.m_mutex);
        m_file.events.push_back(Progress{done, total});
        ++m_run.m_generation;
        return !m_run.m_stop;
    }
    bool stopping() override {
        const std::lock_guard lock(m_run.m_mutex);
        return m_run.m_stop;
    }
    bool module(ModuleResult module, PreparedModule prepared) override {
        bool wake = false;
        {
            std::unique_lock lock(m_run.m_mutex);
            // The file in turn never waits; the others keep few temporaries open.
            m_run.m_room.wait(
                lock, [&] { return m_run.m_stop || m_run.isHead(m_file) || m_run.m_waitingModules < kWaitingModules; });
            if (m_run.m_stop)
                return false;
            m_file.events.push_back(Module{std::move(module), std::move(prepared)});
            ++m_run.m_waitingModules;
            wake = m_run.changedIn(m_file);
        }
        m_run.wakeRunIf(wake);
        return true;
    }
    bool notOpened(NotOpenedMember member) override {
        bool wake = false;
        bool going = false;
        {
            const std::lock_guard lock(m_run.m_mutex);
            m_file.events.push_back(NotOpened{std::move(member)});
            wake = m_run.changedIn(m_file);
            going = !m_run.m_stop;
        }
        m_run.wakeRunIf(wake);
        return going;
    }
    void notOpenedUnlisted(std::uint64_t count) override {
        bool wake = false;
        {
            const std::lock_guard lock(m_run.m_mutex);
            m_file.events.push_back(NotOpenedUnlisted{count});
            wake = m_run.changedIn(m_file);
        }
        m_run.wakeRunIf(wake);
    }

private:
    SideBySide& m_run;
    File& m_file;
};

void Run::SideBySide::run() {
    m_feeder = std::thread([this] { feed(); });
    for (std::size_t i = 0; i < m_jobs; ++i)
        m_workers.emplace_back([this] { work(); });
    publishAll();
    shutDown();
}

void Run::SideBySide::shutDown() {
    {
        const std::lock_guard lock(m_mutex);
        stopAll();
    }
    if (m_feeder.joinable())
        m_feeder.join();
    for (std::thread& worker : m_workers)
        if (worker.joinable())
            worker.join();
    // Whatever was not published goes now, temporaries with it.
    m_inFlight.clear();
    m_unread.clear();
}

void Run::SideBySide::feed() {
    for (int index = 0;; ++index) {
        {
            std::unique_lock lock(m_mutex);
            m_toFeeder.wait(lock, [this] { return m_stop || m_mayOpen; });
            if (m_stop)
                return;
        }
        auto file = std::make_shared<File>();
        try {
            if (index >= m_run.m_items.count())
                break;
            if (!m_run.m_items.isSelected(index))
                continue;
            file->index = index;
            const RunItem item = m_run.m_items.item(index);
            file->settings = m_run.m_fileSettings();
            file->source = openItem(m_run.m_fs, item, file->result);
        } catch (...) {
            file->error = std::current_exception();
            file->source.reset();
            bool wake = false;
            {
                const std::lock_guard lock(m_mutex);
                file->read = true;
                m_inFlight.push_back(std::move(file));
                m_fedAll = true;
                wake = changed();
            }
            wakeRunIf(wake);
            return;
        }
        const bool toRead = file->source != nullptr;
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            if (toRead)
                m_unread.push_back(file);
            else
                file->read = true;
            m_inFlight.push_back(std::move(file));
            m_mayOpen = false;
            wake = changed();
        }
        if (toRead)
            m_toWorkers.notify_one();
        wakeRunIf(wake);
    }
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        m_fedAll = true;
        wake = changed();
    }
    wakeRunIf(wake);
}

void Run::SideBySide::work() {
    const auto head = std::make_unique<HeadWindow>();
    for (;;) {
        std::shared_ptr<File> file;
        {
            std::unique_lock lock(m_mutex);
            m_toWorkers.wait(lock, [this] { return m_stop || !m_unread.empty(); });
            if (m_stop)
                return;
            file = std::move(m_unread.front());
            m_unread.pop_front();
        }
        Queue queue(*this, *file);
        ReadEnd end;
        std::exception_ptr error;
        try {
            end = m_run.readFile(*file->source, file->settings, file->result.itemName,
                                 std::span(head->data(), kHeadWindowSize), queue);
        } catch (...) {
            error = std::current_exception();
        }
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            file->read = true;
            file->abandoned = end.abandoned;
            file->readFailure = std::move(end.failure);
            file->error = error;
            wake = changedIn(*file);
        }
        wakeRunIf(wake);
    }
}

void Run::SideBySide::publishAll() {
    RunObserver& observer = m_run.m_observer;
    std::uint64_t seen = 0;
    bool published = false; // the file in turn was just published: the next one may be ready already
    for (;;) {
        const bool stopping = observer.stopRequested();
        std::shared_ptr<File> head;
        std::deque<Event> events;
        bool read = false;
        bool mayOpen = false;
        {
            const std::lock_guard lock(m_mutex);
            if (!stopping && !m_mayOpen && !m_fedAll && m_inFlight.size() < kFilesInFlightPerJob * m_jobs)
                mayOpen = m_mayOpen = true;
        }
        if (mayOpen)
            m_toFeeder.notify_one();
        bool room = false;
        {
            std::unique_lock lock(m_mutex);
            if (!stopping) {
                if (m_inFlight.empty() && m_fedAll)
                    return;
                if (!published && m_generation == seen) {
                    m_runWaiting = true;
                    m_toRun.wait_for(lock, kStopPoll, [&] { return m_generation != seen; });
                    m_runWaiting = false;
                }
                seen = m_generation;
            }
            published = false;
            if (!m_inFlight.empty()) {
                head = m_inFlight.front();
                events.swap(head->events);
                read = head->read;
                for (const Event& event : events)
                    m_waitingModules -= std::holds_alternative<Module>(event) ? 1 : 0;
                room = !events.empty();
            }
        }
        if (room)
            m_room.notify_all();
        if (stopping) {
            stopHere(head);
            return;
        }
        if (!head)
            continue;
        // The events told to the direct outlet, as one job would have told them: progress, and a
        // question whether to stop after each; modules published as they come.
        if (!events.empty()) {
            Direct direct(m_run, *head->source, head->result);
            for (Event& event : events) {
                if (!std::visit([&direct](auto& told) { return told.replay(direct); }, event)) {
                    stopHere(head);
                    return;
                }
            }
        }
        if (!read)
            continue;
        if (head->error)
            std::rethrow_exception(head->error);
        if (head->abandoned) { // the reading side gives a file up only for a stop
            stopHere(head);
            return;
        }
        if (head->source)
            settleOutcome(head->result, head->readFailure);
        {
            const std::lock_guard lock(m_mutex);
            m_inFlight.pop_front();
            m_lastDone = head->index;
        }
        m_room.notify_all();
        published = true;
        if (m_run.endFile(head->index, head->result, false))
            return;
    }
}

// Ends the run for a stop: the file in turn is abandoned, and so is every file in hand after it.
void Run::SideBySide::stopHere(const std::shared_ptr<File>& head) {
    {
        const std::lock_guard lock(m_mutex);
        stopAll();
    }
    if (m_feeder.joinable())
        m_feeder.join();
    if (head) {
        m_run.endFile(head->index, head->result, true);
        return;
    }
    // Between files: none was in hand.
    m_run.m_tally.stop(m_run.m_items, m_lastDone + 1, false);
}

// Names and publishes one module (or, in a listing, names it) and notes what became of it.
void Run::publishModule(InputFile& source, ModuleResult module, PreparedModule& prepared, FileResult& result) {
    WriteResult written = m_writer.publish(source, prepared);
    if (written.written) {
        module.status = prepared.listOnly ? ModuleResult::Status::Found : ModuleResult::Status::Converted;
        module.outputPath = std::move(written.outputPath);
    } else {
        module.reason = std::move(written.reason);
    }
    result.modules.push_back(std::move(module));
}

// Counts a file that is done, or abandoned by a stop, and tells the observer; true when the run ends here.
bool Run::endFile(int index, const FileResult& result, bool abandoned) {
    m_tally.count(result, abandoned);
    if (!abandoned)
        m_observer.fileDone(result, m_tally.counts());
    if (!abandoned && !m_observer.stopRequested())
        return false;
    // The file abandoned in hand is not finished either; modules it had already given stay whole.
    m_tally.stop(m_items, index + 1, abandoned);
    return true;
}

// One file after the other on this thread.
void Run::runOneByOne() {
    const auto head = std::make_unique<HeadWindow>();
    for (int index = 0; index < m_items.count(); ++index) {
        if (!m_items.isSelected(index))
            continue;
        const RunItem item = m_items.item(index);
        const FileSettings settings = m_fileSettings();
        FileResult result;
        bool abandoned = false;
        if (const std::unique_ptr<InputFile> source = openItem(m_fs, item, result)) {
            Direct direct(*this, *source, result);
            const ReadEnd end =
                readFile(*source, settings, result.itemName, std::span(head->data(), kHeadWindowSize), direct);
            abandoned = end.abandoned;
            settleOutcome(result, end.failure);
        }
        if (endFile(index, result, abandoned))
            break;
    }
}

RunReport Run::run() {
    const FileSettings first = m_fileSettings();
    RunReport& report = m_tally.report();
    const std::string& destination = first.destination;
    if (destination.empty()) {
        report.status = RunReport::Status::DestinationError;
        report.error = kRunWithoutDestination;
        return std::move(report);
    }
    // A listing writes nothing, so a destination that is yet to be made is fine for it.
    if (!m_settings.listOnly && !m_fs.isDirectory(destination)) {
        report.status = RunReport::Status::DestinationError;
        report.error = reasonText(kDestinationMissing, {destination});
        return std::move(report);
    }

    m_observer.runStarted(m_items.selectedCount());
    // A module named like a later source must not move that source aside before it is read.
    auto sources = std::make_shared<std::set<FileIdentity>>();
    for (int index = 0; index < m_items.count(); ++index) {
        FileIdentity identity;
        if (!m_items.isSelected(index))
            continue;
        const RunItem item = m_items.item(index);
        if (m_fs.identity(joinPath(item.folder, item.name), identity))
            sources->insert(identity);
    }
    m_writer.setIsRunSource([&fs = m_fs, sources](const std::string& path) {
        FileIdentity identity;
        return fs.identity(path, identity) && sources->contains(identity);
    });
    if (m_settings.jobs <= 1) {
        runOneByOne();
    } else {
        SideBySide sideBySide(*this, m_settings.jobs);
        sideBySide.run();
    }
    return std::move(m_tally.report());
}

} // namespace

RunReport runConversion(RunItems& items, const RunSettings& settings, const std::function<FileSettings()>& fileSettings,
                        RunObserver& observer, FileSystem& fs) {
    return Run(items, settings, fileSettings, observer, fs).run();
}

int defaultJobCount() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace zendrow

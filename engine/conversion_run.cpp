#include "engine/conversion_run.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "engine/display_text.h"
#include "engine/failure_reasons.h"
#include "engine/module_locator.h"
#include "engine/module_scanner.h"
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

using HeadWindow = std::array<std::uint8_t, kHeadWindowSize + 1>; // one byte more than is ever read

// Fills in the file's outcome from its modules: failed as soon as one of them failed, or when the
// file could not be read to its end.
void settleOutcome(FileResult& result, const std::string& readFailure) {
    if (!readFailure.empty()) {
        result.outcome = FileResult::Outcome::Failed;
        result.reason = readFailure;
        return;
    }
    if (result.modules.empty()) {
        result.outcome = FileResult::Outcome::Skipped;
        return;
    }
    result.outcome = FileResult::Outcome::Converted;
    for (const ModuleResult& module : result.modules) {
        if (module.status == ModuleResult::Status::Failed) {
            result.outcome = FileResult::Outcome::Failed;
            result.reason = module.reason;
            return;
        }
    }
    result.outputPath = result.modules.front().outputPath;
}

// Where the reading side of one file sends what it finds, in the order one job acts on it.
class Outlet {
public:
    virtual ~Outlet() = default;
    /// How far the search or the copy has got, in bytes of the file; false abandons the file.
    virtual bool progress(std::uint64_t done, std::uint64_t total) = 0;
    /// True once the run is stopping; tells nothing, so it may be asked as often as need be.
    virtual bool stopping() = 0;
    /// A module copied into its temporary (or one that could not be); false abandons the file.
    virtual bool module(ModuleResult module, PreparedModule prepared) = 0;
    /// An archive member that was not searched; false abandons the file.
    virtual bool notOpened(NotOpenedMember member) = 0;
    /// More members that were not searched, only counted.
    virtual void notOpenedUnlisted(std::uint64_t count) = 0;
};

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
    class WholeFileSearch;

    void runOneByOne();

    // The reading side: safe on several threads at once.
    std::unique_ptr<InputFile> open(const RunItem& item, FileResult& result);
    bool readFile(InputFile& source, const FileSettings& settings, const std::string& itemName,
                  std::span<std::uint8_t> head, Outlet& outlet, std::string& readFailure);
    bool readFileStart(InputFile& source, const FileSettings& settings, const std::string& itemName,
                       std::span<std::uint8_t> head, Outlet& outlet, std::string& readFailure);
    bool readWholeFile(InputFile& source, const FileSettings& settings, const std::string& itemName, Outlet& outlet,
                       std::string& readFailure);
    bool prepareModule(InputFile& source, const ModuleToWrite& toWrite, std::uint64_t length, std::uint64_t missing,
                       const InsidePath& inside, const std::string& itemName, const FileSettings& settings,
                       Outlet& outlet, const CopyProgress& progress);

    // The publishing side: the run's own thread, in list order.
    void publishModule(InputFile& source, ModuleResult module, PreparedModule& prepared, FileResult& result);
    bool endFile(int index, const FileResult& result, bool abandoned);
    void count(const FileResult& result, bool abandoned);

    RunItems& m_items;
    const RunSettings m_settings;
    const std::function<FileSettings()>& m_fileSettings;
    RunObserver& m_observer;
    FileSystem& m_fs;
    ModuleWriter m_writer;
    RunReport m_report;
};

// One job: each module is published as soon as it is copied, as the observer hears of it.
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
    struct Event {
        enum class Type { Progress, Module, NotOpened, NotOpenedUnlisted }; ///< the last counts in done
        Type type = Type::Progress;
        std::uint64_t done = 0;
        std::uint64_t total = 0;
        ModuleResult module;
        PreparedModule prepared;
        NotOpenedMember notOpened;
    };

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
    /// Wakes the run's thread: something it may act on has changed.
    void tellRun() {
        ++m_generation;
        m_toRun.notify_one();
    }
    /// Notes a change in file; only the file in turn is worth waking the run's thread for, as the
    /// others are taken up without waiting once they are in turn.
    void tellRunAbout(const File& file) {
        ++m_generation;
        if (isHead(file))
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
    bool progress(std::uint64_t done, std::uint64_t total) override {
        const std::lock_guard lock(m_run.m_mutex);
        m_file.events.push_back({Event::Type::Progress, done, total, {}, {}, {}});
        m_run.tellRunAbout(m_file);
        return !m_run.m_stop;
    }
    bool stopping() override {
        const std::lock_guard lock(m_run.m_mutex);
        return m_run.m_stop;
    }
    bool module(ModuleResult module, PreparedModule prepared) override {
        std::unique_lock lock(m_run.m_mutex);
        // The file in turn never waits; the others keep few temporaries open.
        m_run.m_room.wait(
            lock, [&] { return m_run.m_stop || m_run.isHead(m_file) || m_run.m_waitingModules < kWaitingModules; });
        if (m_run.m_stop)
            return false;
        m_file.events.push_back({Event::Type::Module, 0, 0, std::move(module), std::move(prepared), {}});
        ++m_run.m_waitingModules;
        m_run.tellRunAbout(m_file);
        return true;
    }
    bool notOpened(NotOpenedMember member) override {
        const std::lock_guard lock(m_run.m_mutex);
        m_file.events.push_back({Event::Type::NotOpened, 0, 0, {}, {}, std::move(member)});
        m_run.tellRunAbout(m_file);
        return !m_run.m_stop;
    }
    void notOpenedUnlisted(std::uint64_t count) override {
        const std::lock_guard lock(m_run.m_mutex);
        m_file.events.push_back({Event::Type::NotOpenedUnlisted, count, 0, {}, {}, {}});
        m_run.tellRunAbout(m_file);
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
            file->source = m_run.open(item, file->result);
        } catch (...) {
            file->error = std::current_exception();
            file->source.reset();
            const std::lock_guard lock(m_mutex);
            file->read = true;
            m_inFlight.push_back(std::move(file));
            m_fedAll = true;
            tellRun();
            return;
        }
        const std::lock_guard lock(m_mutex);
        if (file->source) {
            m_unread.push_back(file);
            m_toWorkers.notify_one();
        } else {
            file->read = true;
        }
        m_inFlight.push_back(std::move(file));
        m_mayOpen = false;
        tellRun();
    }
    const std::lock_guard lock(m_mutex);
    m_fedAll = true;
    tellRun();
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
        std::string readFailure;
        bool finished = false;
        std::exception_ptr error;
        try {
            finished = m_run.readFile(*file->source, file->settings, file->result.itemName,
                                      std::span(head->data(), kHeadWindowSize), queue, readFailure);
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(m_mutex);
        file->read = true;
        file->abandoned = !finished && !error;
        file->readFailure = std::move(readFailure);
        file->error = error;
        tellRunAbout(*file);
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
        {
            std::unique_lock lock(m_mutex);
            if (!stopping && !m_mayOpen && !m_fedAll && m_inFlight.size() < kFilesInFlightPerJob * m_jobs) {
                m_mayOpen = true;
                m_toFeeder.notify_one();
            }
            if (!stopping) {
                if (m_inFlight.empty() && m_fedAll)
                    return;
                if (!published)
                    m_toRun.wait_for(lock, kStopPoll, [&] { return m_generation != seen; });
                seen = m_generation;
            }
            published = false;
            if (!m_inFlight.empty()) {
                head = m_inFlight.front();
                events.swap(head->events);
                read = head->read;
                for (const Event& event : events)
                    m_waitingModules -= event.type == Event::Type::Module ? 1 : 0;
                if (!events.empty())
                    m_room.notify_all();
            }
        }
        if (stopping) {
            stopHere(head);
            return;
        }
        if (!head)
            continue;
        // The events as one job would have acted on them: progress, and a question whether to stop
        // after each; modules published as they come.
        for (Event& event : events) {
            if (event.type == Event::Type::Module) {
                m_run.publishModule(*head->source, std::move(event.module), event.prepared, head->result);
                continue;
            }
            if (event.type == Event::Type::NotOpened) {
                head->result.notOpened.push_back(std::move(event.notOpened));
                continue;
            }
            if (event.type == Event::Type::NotOpenedUnlisted) {
                head->result.notOpenedUnlisted += event.done;
                continue;
            }
            observer.fileProgress(event.done, event.total);
            if (observer.stopRequested()) {
                stopHere(head);
                return;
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
            m_room.notify_all();
        }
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
    RunReport& report = m_run.m_report;
    report.stoppedBefore = 0;
    for (int rest = m_lastDone + 1; rest < m_run.m_items.count(); ++rest)
        report.stoppedBefore += m_run.m_items.isSelected(rest) ? 1 : 0;
    if (report.stoppedBefore > 0)
        report.status = RunReport::Status::Stopped;
}

std::unique_ptr<InputFile> Run::open(const RunItem& item, FileResult& result) {
    result.itemName = item.name;
    result.sourcePath = joinPath(item.folder, item.name);
    std::string error;
    std::unique_ptr<InputFile> source = m_fs.openForReading(result.sourcePath, error);
    if (!source) {
        result.outcome = FileResult::Outcome::Failed;
        result.reason = reasonText(kCannotOpen, {error});
    }
    return source;
}

bool Run::readFile(InputFile& source, const FileSettings& settings, const std::string& itemName,
                   std::span<std::uint8_t> head, Outlet& outlet, std::string& readFailure) {
    if (settings.search == SearchMode::WholeFile)
        return readWholeFile(source, settings, itemName, outlet, readFailure);
    return readFileStart(source, settings, itemName, head, outlet, readFailure);
}

// The default search: one IT or S3M module in the file's head, running to the end of the file.
bool Run::readFileStart(InputFile& source, const FileSettings& settings, const std::string& itemName,
                        std::span<std::uint8_t> head, Outlet& outlet, std::string& readFailure) {
    std::string error;
    const std::int64_t got = source.readAt(0, head, error);
    if (got < 0) {
        readFailure = reasonText(kCannotRead, {error});
        return true;
    }
    const auto window = head.first(static_cast<std::size_t>(got));
    const LocateResult located = locateModule(window);
    if (!located.found || (settings.chosen && !settings.chosen->contains(itemName, {}, located.start)))
        return true;
    const ModuleToWrite toWrite{located.kind, located.start, std::nullopt, moduleTitle(window, located)};
    std::uint64_t size = 0;
    const std::uint64_t length = source.size(size, error) && size >= located.start ? size - located.start : 0;
    return prepareModule(source, toWrite, length, 0, {}, itemName, settings, outlet,
                         [&](std::uint64_t copied) { return outlet.progress(located.start + copied, size); });
}

// The whole-file search of one file: its bytes, and the members of the archives met in them, each
// searched the same way, up to kMaxArchiveDepth archives deep and within one budget of unpacking.
class Run::WholeFileSearch : public MemberVisitor {
public:
    WholeFileSearch(Run& run, const FileSettings& settings, const std::string& itemName, Outlet& outlet,
                    std::uint64_t fileSize)
        : m_run(run), m_settings(settings), m_itemName(itemName), m_outlet(outlet), m_fileSize(fileSize),
          m_budget(settings.maxUnpacked > 0 ? settings.maxUnpacked : UnpackBudget::defaultLimit(fileSize)) {}

    /// Searches bytes[0, size): the file, or the member at the end of m_inside. False with error
    /// when they cannot be read; a stop is told by going().
    bool search(InputFile& bytes, std::uint64_t size, std::string& error) {
        ArchiveOpener* opener = m_settings.archives.get();
        if (opener && opener->openWhole(bytes, size, m_budget, *this))
            return true;
        if (!m_going)
            return true;
        std::optional<ArchiveScan> archives;
        if (opener)
            archives.emplace(ArchiveScan{*opener, m_budget, *this});
        const bool inFile = m_inside.empty();
        const std::string& itemName = inFile ? m_itemName : memberItemName(m_inside, m_itemName);
        ModuleScanner scanner;
        return scanner.scan(
            bytes, size,
            [&](const FoundModule& found) {
                if (m_settings.chosen && !m_settings.chosen->contains(m_itemName, m_inside, found.offset))
                    return true;
                const ModuleToWrite toWrite{found.kind, found.offset, found.length, found.title};
                m_going = m_run.prepareModule(bytes, toWrite, found.length, found.missing, m_inside, itemName,
                                              m_settings, m_outlet, [&](std::uint64_t copied) {
                                                  return m_outlet.progress(inFile ? found.offset + copied : m_done,
                                                                           m_fileSize);
                                              });
                return m_going;
            },
            [&](std::uint64_t done) {
                if (inFile)
                    m_done = done;
                m_going = m_going && m_outlet.progress(m_done, m_fileSize);
                return m_going;
            },
            error, archives ? &*archives : nullptr);
    }

    bool going() const { return m_going; }

    bool member(const ArchivePlace& place, InputFile& bytes, std::uint64_t size) override {
        if (!m_going)
            return false;
        if (m_inside.size() >= kMaxArchiveDepth) {
            notOpened(place, kNestedTooDeep);
            return m_going;
        }
        m_inside.push_back(place);
        std::string error;
        const bool read = search(bytes, size, error);
        m_inside.pop_back();
        if (!read && m_going)
            notOpened(place, reasonText(kCannotRead, {error}));
        return m_going;
    }

    void notOpened(const ArchivePlace& place, const std::string& reason) override {
        if (m_listed == kMostNotOpenedListed) {
            ++m_unlisted;
            return;
        }
        ++m_listed;
        NotOpenedMember member{m_inside, reason};
        member.inside.push_back(place);
        m_going = m_going && m_outlet.notOpened(std::move(member));
    }

    /// Tells the members not opened that were only counted; once, when the file is searched.
    void tellUnlisted() {
        if (m_unlisted > 0)
            m_outlet.notOpenedUnlisted(m_unlisted);
    }

    // Asked after every archive and every MiB a reader unpacks: a question only, never a report,
    // so that a file of many small archives does not queue a progress event for each.
    bool keepGoing() override {
        m_going = m_going && !m_outlet.stopping();
        return m_going;
    }

private:
    Run& m_run;
    const FileSettings& m_settings;
    const std::string& m_itemName;
    Outlet& m_outlet;
    const std::uint64_t m_fileSize;
    UnpackBudget m_budget;
    InsidePath m_inside;      ///< the members around the bytes being searched
    std::uint64_t m_done = 0; ///< how far the search of the file itself has got
    bool m_going = true;
    std::size_t m_listed = 0;      ///< members not opened, told one by one
    std::uint64_t m_unlisted = 0; ///< and those beyond kMostNotOpenedListed
};

// The whole-file search: every module anywhere in the file, each exactly as long as it is.
bool Run::readWholeFile(InputFile& source, const FileSettings& settings, const std::string& itemName, Outlet& outlet,
                        std::string& readFailure) {
    std::string error;
    std::uint64_t size = 0;
    if (!source.size(size, error)) {
        readFailure = reasonText(kCannotRead, {error});
        return true;
    }
    WholeFileSearch search(*this, settings, itemName, outlet, size);
    const bool scanned = search.search(source, size, error);
    if (!search.going())
        return false;
    search.tellUnlisted();
    if (!scanned)
        readFailure = reasonText(kCannotRead, {error});
    return true;
}

// Copies one module into its temporary and hands it on; false when the file is abandoned.
bool Run::prepareModule(InputFile& source, const ModuleToWrite& toWrite, std::uint64_t length, std::uint64_t missing,
                        const InsidePath& inside, const std::string& itemName, const FileSettings& settings,
                        Outlet& outlet, const CopyProgress& progress) {
    ModuleResult module;
    module.kind = toWrite.kind;
    module.inside = inside;
    module.offset = toWrite.offset;
    module.length = length;
    module.missing = missing;
    module.title = titleToUtf8(toWrite.title, toWrite.kind);
    PreparedModule prepared;
    if (settings.destination.empty()) {
        prepared.reason = kModuleWithoutDestination;
    } else {
        const NameClash clash = settings.search == SearchMode::WholeFile ? NameClash::NextNumber : NameClash::MoveAside;
        prepared = m_writer.prepare(source, toWrite, {itemName, settings.naming, settings.destination, clash},
                                    m_settings.listOnly, progress);
        if (prepared.stopped)
            return false;
        // Only modules that will be written (or listed) are worth a look; a player's load is the
        // dearest step of a module after its copy.
        if (settings.examiner && prepared.reason.empty())
            module.details = settings.examiner->examine(source, toWrite.offset, length);
    }
    return outlet.module(std::move(module), std::move(prepared));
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
    count(result, abandoned);
    if (!abandoned)
        m_observer.fileDone(result, m_report.counts);
    if (!abandoned && !m_observer.stopRequested())
        return false;
    // The file abandoned in hand is not finished either; modules it had already given stay whole.
    m_report.stoppedBefore = abandoned ? 1 : 0;
    for (int rest = index + 1; rest < m_items.count(); ++rest)
        m_report.stoppedBefore += m_items.isSelected(rest) ? 1 : 0;
    if (m_report.stoppedBefore > 0)
        m_report.status = RunReport::Status::Stopped;
    return true;
}

// The file of a failure, as the summary lists it: without its modules and members not opened, which
// a file of many failing modules would otherwise copy once for each, memory growing with their
// count squared.
FileResult failureEntry(const FileResult& result) {
    FileResult failure;
    static_cast<FileFacts&>(failure) = result;
    return failure;
}

void Run::count(const FileResult& result, bool abandoned) {
    RunCounts& counts = m_report.counts;
    // Counted members may be more than an int holds, in a file of many gigabytes of crafted headers.
    const std::uint64_t notOpened = result.notOpened.size() + result.notOpenedUnlisted;
    counts.notOpened += static_cast<int>(
        std::min<std::uint64_t>(notOpened, static_cast<std::uint64_t>(INT_MAX - counts.notOpened)));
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
            FileResult failure = failureEntry(result);
            failure.reason = module.reason;
            failure.modules = {module};
            m_report.failures.push_back(std::move(failure));
            continue;
        }
        if (module.missing > 0)
            ++counts.truncated;
        if (module.details && !module.details->playable && !module.details->tooLarge)
            ++counts.notPlayable;
    }
    if (!abandoned && result.failedItself()) {
        ++counts.failed;
        m_report.failures.push_back(failureEntry(result));
    }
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
        bool finished = true;
        if (const std::unique_ptr<InputFile> source = open(item, result)) {
            Direct direct(*this, *source, result);
            std::string readFailure;
            finished = readFile(*source, settings, result.itemName, std::span(head->data(), kHeadWindowSize), direct,
                                readFailure);
            settleOutcome(result, readFailure);
        }
        if (endFile(index, result, !finished))
            break;
    }
}

RunReport Run::run() {
    const FileSettings first = m_fileSettings();
    m_report.listOnly = m_settings.listOnly;
    const std::string& destination = first.destination;
    if (destination.empty()) {
        m_report.status = RunReport::Status::DestinationError;
        m_report.error = kRunWithoutDestination;
        return std::move(m_report);
    }
    // A listing writes nothing, so a destination that is yet to be made is fine for it.
    if (!m_settings.listOnly && !m_fs.isDirectory(destination)) {
        m_report.status = RunReport::Status::DestinationError;
        m_report.error = reasonText(kDestinationMissing, {destination});
        return std::move(m_report);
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
    return std::move(m_report);
}

} // namespace

RunReport runConversion(RunItems& items, const RunSettings& settings, const std::function<FileSettings()>& fileSettings,
                        RunObserver& observer, FileSystem& fs) {
    return Run(items, settings, fileSettings, observer, fs).run();
}

int defaultJobCount() {
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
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

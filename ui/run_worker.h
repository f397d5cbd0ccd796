#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "app/run_setup.h"
#include "engine/conversion_run.h"

namespace zendrow::ui {

/// The files a run goes through: their folder, their names as the file system's bytes, and for each
/// name whether it is selected.
struct RunList {
    std::string folder;
    std::shared_ptr<const std::vector<std::string>> names = std::make_shared<const std::vector<std::string>>();
    std::vector<bool> selected;
};

/// One conversion run, on a thread of its own: the window's file work never holds up its painting.
///
/// The window hands over what the run reads, on its own thread, whenever it changes: the list with
/// its selection, and the settings. The run reads the latest of each before every file, so a change
/// made during a run applies from the next file on, and the run never waits for the window. What
/// happens comes back as signals, which reach the window on its own thread.
class RunWorker : public QObject, private zendrow::RunItems, private zendrow::RunObserver {
    Q_OBJECT
public:
    /// progressSteps: how finely a file's progress is told; a report comes only when it moves a step.
    RunWorker(zendrow::FileSystem& fs, int progressSteps) : m_fs(fs), m_progressSteps(progressSteps) {}
    ~RunWorker() override;

    /// The list the run goes through. Any thread.
    void setList(RunList list);
    /// The settings the run starts with; once it runs, only their file settings count, from the
    /// next file on. Any thread.
    void setSettings(const zendrow::RunSetup& settings);
    /// Ends the run as soon as it can: the file in hand is abandoned cleanly. Any thread.
    void requestStop() { m_stop = true; }
    bool stopRequested() override { return m_stop; }

    /// A file done, with its modules, and the counters so far.
    struct FinishedFile {
        zendrow::FileResult result;
        zendrow::RunCounts counts;
    };
    /// The oldest file done that has not been taken yet; one for each fileFinished. Any thread.
    std::optional<FinishedFile> takeFinishedFile();

    /// The run's outcome, once run has returned (its thread has finished). Any thread.
    zendrow::RunReport report() const;
    /// What escaped the run, once run has returned; empty when nothing did. Any thread.
    QString error() const;

public slots:
    /// Runs the conversion; emits finished at the end, whatever happens, just before the outcome
    /// is stored.
    void run();

signals:
    void started(int selectedCount);
    /// A file is done: takeFinishedFile gives it.
    void fileFinished();
    /// Within the file in hand: bytes done of total.
    void progressInFile(quint64 done, quint64 total);
    void finished();

private:
    int count() override;
    bool isSelected(int index) override;
    zendrow::RunItem item(int index) override;
    int selectedCount() override;

    void runStarted(int selectedCount) override { emit started(selectedCount); }
    void fileDone(const zendrow::FileResult& result, const zendrow::RunCounts& counts) override;
    void fileProgress(std::uint64_t done, std::uint64_t total) override;

    zendrow::FileSystem& m_fs;
    const int m_progressSteps;
    std::atomic<bool> m_stop = false;

    std::mutex m_mutex; // guards what the window hands over
    RunList m_list;
    zendrow::RunSetup m_settings;

    std::uint64_t m_lastProgress = 0;

    // What the run hands back waits under a lock of ours, and the signals carry no copies of it:
    // Qt's event queue hands its arguments over under locks that the thread checks cannot see.
    mutable std::mutex m_outcomeMutex;
    std::deque<FinishedFile> m_finishedFiles;
    zendrow::RunReport m_report;
    QString m_error;
};

} // namespace zendrow::ui

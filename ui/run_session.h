#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "app/run_setup.h"
#include "engine/conversion_run.h"
#include "ui/run_worker.h"

class QThread;

namespace zendrow::ui {

/// One run at a time, conversion or listing, on a thread the session owns, with its worker: whoever
/// starts it connects to the session and shows what it emits.
///
/// What the run reads can change while it goes (the list with its selection, the settings); each
/// change applies from the next file on. The session keeps neither: what a run reads is its
/// worker's. Destroying the session during a run stops the run and waits for it, without the event
/// loop.
class RunSession : public QObject {
    Q_OBJECT
public:
    /// The progress bar's steps per file: a long file moves it on by the bytes done.
    static constexpr int kProgressPerFile = 1000;

    /// fs is where runs read and write; it must outlive the session.
    explicit RunSession(zendrow::FileSystem& fs, QObject* parent = nullptr);
    ~RunSession() override;

    /// True from start() until finished has been emitted.
    bool isRunning() const { return m_thread != nullptr; }

    /// Starts a run over list with settings; false when one is going already.
    bool start(RunList list, const zendrow::RunSetup& settings);
    /// The list the run going reads from its next file on; nothing when none is going.
    void setList(RunList list);
    /// The settings the run going follows from its next file on (their file settings only); nothing
    /// when none is going.
    void setSettings(const zendrow::RunSetup& settings);
    /// Ends the run as soon as it can: the file in hand is abandoned cleanly.
    void requestStop();

signals:
    void started(int selectedCount);
    /// A file is done, with every module found in it, and the counters so far.
    void fileFinished(const zendrow::FileResult& result, const zendrow::RunCounts& counts);
    /// How far the run has got, in steps of which maximum is the whole run.
    void progressChanged(int value, int maximum);
    /// The run is over; error says what escaped it, empty when nothing did (report then holds the
    /// outcome).
    void finished(const zendrow::RunReport& report, const QString& error);

private:
    void showStarted(int selectedCount);
    /// Shows the oldest file the worker has done and not handed over yet; false when there is none.
    bool showFileFinished();
    void showProgressInFile(quint64 done, quint64 total);
    void finish();
    void stopAndWait();

    zendrow::FileSystem& m_fs;

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<RunWorker> m_worker; // lives on m_thread while it runs
    int m_maximum = kProgressPerFile;
    int m_filesDone = 0;
};

} // namespace zendrow::ui

#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "app/run_setup.h"
#include "engine/conversion_run.h"

class QThread;

namespace zendrow::ui {

class RunWorker;

/// One run at a time, conversion or listing, on a thread the session owns: the window only connects
/// to it and shows what it emits.
///
/// What the run reads can change while it goes (the list with its selection, the settings); each
/// change applies from the next file on. Destroying the session during a run stops the run and
/// waits for it, without the event loop.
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

    /// The list the run goes through: its folder and its names as the file system's bytes, and for
    /// each name whether it is selected. Kept for the next run when none is going.
    void setList(std::string folder, std::shared_ptr<const std::vector<std::string>> names, std::vector<bool> selected);
    /// The settings the next run starts with; during a run, the next file follows their file
    /// settings. Kept for the next run when none is going.
    void setSettings(const zendrow::RunSetup& settings);

    /// Starts a run over the list and settings last given; false when one is going already.
    bool start();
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
    std::string m_folder;
    std::shared_ptr<const std::vector<std::string>> m_names = std::make_shared<const std::vector<std::string>>();
    std::vector<bool> m_selected;
    zendrow::RunSetup m_settings;

    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<RunWorker> m_worker; // lives on m_thread while it runs
    int m_maximum = kProgressPerFile;
    int m_filesDone = 0;
};

} // namespace zendrow::ui

#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "app/run_setup.h"
#include "engine/conversion_run.h"
#include "ui/run_worker.h"

namespace zendrow {
class FileSystem;
}

namespace zendrow::ui {

class Dialogs;
class RunSession;

/// What a run is for; the view that started it shows its results, and every view shows that it goes.
enum class RunPurpose {
    Convert, ///< the main window writes the modules of the selected files
    Find,    ///< the Modules view lists the modules of the selected files, writing nothing
    Details, ///< the Modules view looks at the modules it listed (a player's load is dear: rows come first)
    Rename,  ///< the Modules view lists the names of its rows afresh
    Extract, ///< the Modules view writes the chosen rows
};

/// The user's choices (the files chosen, the destination, the naming rule, the search and its
/// archive password) and the one run at a time that works on them. It is not a view: the main
/// window and the Modules view are two views of it; they write the user's changes into it and
/// follow its signals. A run follows the choices as they change, from its next file on.
class Workspace : public QObject {
    Q_OBJECT
public:
    /// dialogs asks whether to create a missing destination; fs is where runs read and write. Both
    /// must outlive the workspace.
    Workspace(Dialogs& dialogs, zendrow::FileSystem& fs, QObject* parent = nullptr);
    /// A run still going is stopped, and waited for, without the event loop.
    ~Workspace() override;

    /// The files chosen in the main window. A conversion going reads them from its next file on.
    const RunList& files() const { return m_files; }
    void setFiles(RunList files);

    /// The destination folder, absolute; empty when none is given.
    QString destination() const { return m_destination; }
    void setDestination(const QString& folder);
    void setNaming(zendrow::NamingRule naming);
    void setSearch(zendrow::SearchMode search);
    /// The archive password; empty for none.
    void setPassword(const QString& password);
    /// The choices a conversion would start with now.
    zendrow::RunChoices choices() const;

    /// A run, as the view that starts it plans it.
    struct RunPlan {
        RunPurpose purpose = RunPurpose::Convert;
        /// The files it goes through; without them, the files chosen, followed as they change.
        std::optional<RunList> list{};
        bool listOnly = false;
        bool details = false;
        /// The only modules to handle; without one, every module found.
        std::shared_ptr<const zendrow::ModuleChoice> chosen{};
        /// Where it searches (search mode, passwords, limit), whatever the user chooses meanwhile:
        /// the rows of a listing are found again the way they were found. Without one, the choices'.
        std::optional<zendrow::RunChoices> searchAs{};
    };

    /// True from start until runFinished.
    bool isRunning() const;
    /// What the run going, or the last one, is for.
    RunPurpose runPurpose() const { return m_plan.purpose; }
    /// Starts a run unless one goes already. A run that writes needs a destination that exists: the
    /// user is asked to have a missing one created, and nothing starts when it cannot be. False when
    /// nothing started.
    bool start(RunPlan plan);
    /// Ends the run going as soon as it can: the file in hand is abandoned cleanly.
    void requestStop();
    /// True once a stop has been asked for the run going.
    bool isStopping() const { return m_stopping; }

signals:
    /// The naming rule or the destination changed: the names a listing gave are out of date.
    void namesChanged();
    /// A run that writes is about to start.
    void writingStarted();
    void runStarted(zendrow::ui::RunPurpose purpose);
    /// The run has begun, over selectedCount files.
    void filesCounted(int selectedCount);
    /// A file is done, with every module found in it, and the counters so far.
    void fileFinished(const zendrow::FileResult& result, const zendrow::RunCounts& counts);
    /// How far the run has got, in steps of which maximum is the whole run.
    void progressChanged(int value, int maximum);
    void stopRequested();
    /// The run is over, and another may start; error says what escaped it, empty when nothing did
    /// (report then holds the outcome).
    void runFinished(zendrow::ui::RunPurpose purpose, const zendrow::RunReport& report, const QString& error);

private:
    /// The destination exists, or the user had it created; false when the run must not start.
    bool prepareDestination();
    zendrow::RunSetup setupFor(const RunPlan& plan) const;
    /// A change of the choices reaches the run going.
    void handOverChoices();
    void finishRun(const zendrow::RunReport& report, const QString& error);

    Dialogs& m_dialogs;
    zendrow::FileSystem& m_fs;
    RunList m_files;
    QString m_destination;
    zendrow::NamingRule m_naming = zendrow::NamingRule::Original;
    zendrow::SearchMode m_search = zendrow::SearchMode::FileStart;
    QString m_password;

    std::unique_ptr<RunSession> m_session;
    RunPlan m_plan;
    bool m_stopping = false;
};

} // namespace zendrow::ui

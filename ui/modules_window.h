#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QFuture>
#include <QString>
#include <QWidget>

#include "app/run_setup.h"
#include "engine/conversion_run.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;

namespace zendrow {
class FileSystem;
}

namespace zendrow::ui {

class ContainerStrip;
class Dialogs;
class ModulePreview;
class ModuleRowsProxy;
class ModuleTableModel;
class RunSession;

/// What the Modules view takes from the window it belongs to: the files chosen there and the
/// choices of its runs.
class ModulesHost {
public:
    virtual ~ModulesHost() = default;
    /// The folder the list shows, its names as the file system's bytes, and which are selected.
    struct Files {
        std::string folder;
        std::shared_ptr<const std::vector<std::string>> names;
        std::vector<bool> selected;
    };
    virtual Files chosenFiles() const = 0;
    /// The choices a conversion would start with now.
    virtual zendrow::RunChoices currentChoices() const = 0;
    /// The destination exists, or the user had it created; false when nothing may be written.
    virtual bool prepareDestination() = 0;
};

/// The Modules view, a window of its own beside the main one: Find lists the modules in the
/// chosen files without writing anything, a row each; Extract writes the chosen rows (all of them
/// when none is chosen) by the same rules as Convert. Rows sort by every column and filter by
/// source or title; a strip above them draws the selected row's container.
class ModulesWindow : public QWidget {
    Q_OBJECT
public:
    /// preview plays the rows; without one, the view makes its own on the default audio output.
    ModulesWindow(ModulesHost& host, Dialogs& dialogs, zendrow::FileSystem& fs, QWidget* parent = nullptr,
                  ModulePreview* preview = nullptr);
    /// A run still going is stopped, and waited for, as is the reading of a module to play.
    ~ModulesWindow() override;

    /// True while Find or Extract runs.
    bool isRunning() const;
    /// The table as the user sees it, for tests and benchmarks.
    QTableView* table() const { return m_table; }

public slots:
    /// The host's settings changed: a run going follows them from the next file on, and the rows'
    /// names are listed afresh once the change has settled.
    void followSettings();
    /// Stops what plays, if anything.
    void stopPlaying();

signals:
    /// A run that writes is about to start here.
    void writingStarted();
    /// Find has listed every row; the modules' details follow.
    void rowsListed();

private slots:
    void findModules();
    void extractModules();
    void stopRun();
    void applyFilter(const QString& text);
    void showSelectedContainer();
    void listNamesAgain();
    void lookAtTheModules();
    /// Plays the current row, or stops it when it is the one playing.
    void playCurrentRow();
    void showPlaying(bool playing);
    void showPosition(double seconds, double duration);
    void showPlayFailure(const QString& reason);
    void showPreviewAvailability();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    /// What the run going (or last run) does with each file's result.
    /// Find lists the rows; Details then looks at their modules (a player's load is the dearest
    /// step of a listing, so the rows come first); Rename lists their names afresh; Extract writes.
    enum class Pass { Find, Details, Rename, Extract };

    void createWidgets();
    void createLayout();
    void connectSignals();
    bool startPass(Pass pass, const ModulesHost::Files& files, const zendrow::RunChoices& choices);
    /// Lists the rows' modules again, those written too when written is true.
    void relist(Pass pass, bool written);
    zendrow::RunChoices choicesFor(Pass pass) const;
    /// The rows the user chose, as indexes into the model; all rows when none is chosen.
    std::vector<int> chosenRows() const;
    void showFileFinished(const zendrow::FileResult& result, const zendrow::RunCounts& counts);
    void showProgress(int value, int maximum);
    void finishRun(const zendrow::RunReport& report, const QString& error);
    void showBusy(bool busy);
    void showRowCount();

    ModulesHost& m_host;
    Dialogs& m_dialogs;
    zendrow::FileSystem& m_fs;

    QPushButton* m_findButton = nullptr;
    QPushButton* m_extractButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QLineEdit* m_filterEdit = nullptr;
    ContainerStrip* m_strip = nullptr;
    QTableView* m_table = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_statusLabel = nullptr;
    QPushButton* m_playButton = nullptr;
    QLabel* m_positionLabel = nullptr;
    ModulePreview* m_preview = nullptr;
    ModuleTableModel* m_model = nullptr;
    ModuleRowsProxy* m_proxy = nullptr;
    QTimer* m_renameTimer = nullptr;

    std::unique_ptr<RunSession> m_session;
    Pass m_pass = Pass::Find;
    std::string m_folder;                                  ///< the folder the rows' files lie in
    std::shared_ptr<const zendrow::ModuleChoice> m_chosen; ///< the modules of the pass going
    zendrow::RunChoices m_foundWith; ///< the choices Find ran with: its search is the rows' own
    QString m_findSummary;           ///< what Find found, shown again once the later passes are done

    /// A module's bytes, read off the GUI thread for the preview; failure says why when there are none.
    struct Fetched {
        std::vector<std::uint8_t> bytes;
        QString failure;
    };
    QFuture<Fetched> m_fetching;
    int m_fetchGeneration = 0; ///< a newer play or stop makes an older fetch's bytes stale
    int m_playing = -1;        ///< the model's row playing, -1 for none
    int m_playingPlanned = -1; ///< the model's row whose bytes are being read to play
};

} // namespace zendrow::ui

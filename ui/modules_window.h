#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QFuture>
#include <QString>
#include <QWidget>

#include "app/run_setup.h"
#include "engine/conversion_run.h"
#include "ui/workspace.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTableView;
class QTimer;

namespace zendrow {
class FileSystem;
}

namespace zendrow::ui {

class ContainerStrip;
class Dialogs;
class ElidedLabel;
class ModulePreview;
class ModuleRowsProxy;
class ModuleTableModel;
class RunDisplay;

/// The Modules view, a window of its own beside the main one and a second view of its workspace:
/// Find lists the modules in the files chosen in the main window without writing anything, a row
/// each; Extract writes the chosen rows (all of them when none is chosen) by the same rules as
/// Convert. Rows sort by every column and filter by source or title; a strip above them draws the
/// selected row's container. The view shows the workspace's one run, whichever view started it.
class ModulesWindow : public QWidget {
    Q_OBJECT
public:
    /// preview plays the rows; without one, the view makes its own on the default audio output.
    ModulesWindow(Workspace& workspace, Dialogs& dialogs, zendrow::FileSystem& fs, QWidget* parent = nullptr,
                  ModulePreview* preview = nullptr);
    /// Waits for the reading of a module to play. A run of the view's goes on until it has stopped.
    ~ModulesWindow() override;

    /// True while a run goes, whichever view started it.
    bool isRunning() const;
    /// The table as the user sees it, for tests and benchmarks.
    QTableView* table() const { return m_table; }

public slots:
    /// Stops what plays, if anything.
    void stopPlaying();

signals:
    /// Find has listed every row; the modules' details follow.
    void rowsListed();

private slots:
    void findModules();
    void extractModules();
    /// The naming rule or the destination changed: the rows' names are listed afresh once the
    /// change has settled (a run of the view's going follows it from its next file on).
    void followNames();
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
    /// Goes on from where the user let go of the position.
    void seekTo(int tenths);
    /// A message about another row than the current one goes.
    void forgetOtherRowsMessage();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createWidgets();
    void createLayout();
    void connectSignals();
    /// A run of the view's: Find lists the rows; the passes after it go through the rows' files
    /// (those of chosen only) and find them again the way Find did.
    bool startPass(RunPurpose pass, RunList files, std::shared_ptr<const zendrow::ModuleChoice> chosen);
    /// Lists the rows' modules again, those written too when written is true.
    void relist(RunPurpose pass, bool written);
    /// The files of the rows given, as indexes into the model, and their modules; nothing for rows
    /// without one, and for rows written unless written is true.
    std::pair<RunList, std::shared_ptr<const zendrow::ModuleChoice>> passOver(const std::vector<int>& rows,
                                                                               bool written) const;
    /// The rows the user chose, as indexes into the model; all rows when none is chosen.
    std::vector<int> chosenRows() const;
    bool isOwnRun() const;
    /// The model's row that is current in the table, -1 for none.
    int currentRow() const;
    void showRunStarted();
    void showFileFinished(const zendrow::FileResult& result, const zendrow::RunCounts& counts);
    void showRunFinished(RunPurpose pass, const zendrow::RunReport& report, const QString& error);
    void showBusy(bool busy);
    void showRowCount();
    /// What the view says until something else happens: a run's progress or summary.
    void showStatus(const QString& text);
    /// A message about one row (row, a model row) that holds until that row is no longer current,
    /// another plays, or a run says something.
    void showRowMessage(const QString& text, int row);
    /// Column widths from the rows' texts (the title takes what is left), unless the user set them;
    /// the view grows to show them whole where the screen has room.
    void fitColumns();
    /// Opens beside the main window where there is room, else where the user last put it; the
    /// first time, the main window moves aside when that makes room.
    void placeBeside(QWidget& main);
    /// The room a window may take on main's screen beside main, on its wider side.
    QRect roomBeside(const QWidget& main) const;
    /// The view's size, place and column widths, for the next time it opens.
    void rememberLayout() const;

    Workspace& m_workspace;
    Dialogs& m_dialogs;
    zendrow::FileSystem& m_fs;

    QPushButton* m_findButton = nullptr;
    QPushButton* m_extractButton = nullptr;
    RunDisplay* m_runDisplay = nullptr;
    QPushButton* m_stopButton = nullptr;
    QLineEdit* m_filterEdit = nullptr;
    ContainerStrip* m_strip = nullptr;
    QTableView* m_table = nullptr;
    QProgressBar* m_progressBar = nullptr;
    ElidedLabel* m_statusLabel = nullptr;
    QPushButton* m_playButton = nullptr;
    QSlider* m_positionSlider = nullptr;
    QLabel* m_positionLabel = nullptr;
    ModulePreview* m_preview = nullptr;
    ModuleTableModel* m_model = nullptr;
    ModuleRowsProxy* m_proxy = nullptr;
    QTimer* m_renameTimer = nullptr;

    std::string m_folder;            ///< the folder the rows' files lie in
    zendrow::RunChoices m_foundWith; ///< the choices Find ran with: its search is the rows' own
    QString m_findSummary;           ///< what Find found, shown again once the later passes are done
    bool m_renamePending = false;    ///< the names changed while another run went
    QString m_status;                ///< what showStatus last said
    int m_messageRow = -1;           ///< the model's row the message shown is about, -1 for none
    bool m_columnsSetByUser = false; ///< widths remembered or dragged: kept as they are
    bool m_fittingColumns = false;
    int m_typicalWidth = 0;          ///< of the columns at their typical widths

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

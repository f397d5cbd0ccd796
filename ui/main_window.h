#pragma once

#include <memory>

#include <QMainWindow>
#include <QPointer>

#include "ui/modules_window.h"
#include "ui/workspace.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace zendrow {
class FileSystem;
struct FileResult;
struct RunCounts;
struct RunReport;
} // namespace zendrow

namespace zendrow::ui {

class Dialogs;
class FileList;
class FolderPreload;
class RunDisplay;
class StatBar;

/// The main window: the source folder and its file list, Select all, the destination folder, the
/// naming rule, the Convert button with the run's display in its place during a run, and the status
/// bar. It is a view of the workspace it makes: it writes the user's choices into it and shows the
/// one run, whichever view started it. What it shows follows its inputs through signals.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    /// dialogs opens every modal dialog; fs is where runs read and write. The window starts at
    /// startPath as if it were typed in the source field (the working directory when it is empty or
    /// names nothing); preload may hold that folder read already.
    MainWindow(Dialogs& dialogs, zendrow::FileSystem& fs, const QString& startPath = QString(),
               FolderPreload* preload = nullptr);
    /// A run still going is stopped, and waited for.
    ~MainWindow() override;

    /// True while the window shows a run, whichever view started it: from the moment it starts until
    /// its display is back to idle.
    bool isRunning() const { return m_running; }
    /// The Modules view, once it has been opened.
    ModulesWindow* modulesWindow() const { return m_modulesWindow; }

private slots:
    void applySourceFolder();
    void browseForSourceFolder();
    void browseForDestination();
    void focusConvertButton();
    void selectAllFiles(bool checked);
    void convertSelectedFiles();
    void showModulesWindow();
    /// The About box: the version, the licence, the libraries and their versions, the homepage.
    void showAbout();
    /// The status text, whether Convert can be pressed and whether Select all is checked, from the
    /// list's selection and the destination.
    void updateControls();
    /// The start folder has been read: the list shows it, or error says why it could not be.
    void showLoadedFolder(const QString& error);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createSourceRow();
    void createFileList();
    void createDestinationRow();
    void createNamingGroup();
    void createSearchGroup();
    void createConvertRow();
    void createStatusBar();
    void createAboutAction();
    void createLayout();
    void setAccessibleNamesAndTabOrder();
    void connectSignals();

    bool applySourceText(const QString& text);
    /// Shows path in the list and the source field, as typed there: a folder, a file in its folder,
    /// a pattern. Errors go to the error display.
    void showSourcePath(const QString& path);
    /// The destination as typed, made absolute against the folder the list shows; empty when
    /// nothing is typed.
    QString destinationFolder() const;
    /// The user's choices and the files chosen, into the workspace, whenever they change.
    void writeChoices();
    void writeFiles();
    void showBusy(bool busy);
    void showRunStarted(RunPurpose purpose);
    void showFilesCounted(int selectedCount);
    void showFileFinished(const zendrow::FileResult& result, const zendrow::RunCounts& counts);
    void showRunFinished(RunPurpose purpose, const zendrow::RunReport& report, const QString& error);

    Dialogs& m_dialogs;
    zendrow::FileSystem& m_fs;

    QLabel* m_sourceFolderLabel = nullptr;
    QLineEdit* m_sourceFolderEdit = nullptr;
    QPushButton* m_sourceBrowseButton = nullptr;
    FileList* m_fileList = nullptr;
    QCheckBox* m_selectAllBox = nullptr;
    QLabel* m_destinationLabel = nullptr;
    QLineEdit* m_destinationEdit = nullptr;
    QPushButton* m_destinationBrowseButton = nullptr;
    QGroupBox* m_namingGroup = nullptr;
    QRadioButton* m_originalNamesButton = nullptr;
    QRadioButton* m_sourceNamesButton = nullptr;
    QButtonGroup* m_namingButtons = nullptr;
    QGroupBox* m_searchGroup = nullptr;
    QRadioButton* m_fileStartButton = nullptr;
    QRadioButton* m_wholeFileButton = nullptr;
    QButtonGroup* m_searchButtons = nullptr;
    QLineEdit* m_archivePasswordEdit = nullptr; ///< opens encrypted archives in the whole-file search
    QPushButton* m_convertButton = nullptr;
    RunDisplay* m_runDisplay = nullptr; ///< its progress bar and Stop take the Convert button's place
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_modulesButton = nullptr; ///< opens the Modules view
    StatBar* m_statusBar = nullptr;
    QAction* m_aboutAction = nullptr; ///< F1, and the window's context menu

    std::unique_ptr<Workspace> m_workspace; ///< made before the widgets that show it
    QPointer<ModulesWindow> m_modulesWindow;
    QString m_runDestination;
    bool m_running = false;
    bool m_closeRequested = false;
};

} // namespace zendrow::ui

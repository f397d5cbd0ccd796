/*
 * The converter's main window lets the user pick source files and a destination, set naming and
 * search options, and start or watch a conversion. The constructor builds the widgets, lays them
 * out, connects them and then shows the start folder, either read off the GUI thread through
 * FileList::loadFolder or applied at once. Each change the user makes is pushed straight into the
 * Workspace: writeChoices covers the options and writeFiles covers the files and selection. Runs
 * go through the workspace, whose runStarted, filesCounted, fileFinished and runFinished signals
 * drive the status bar and the busy state. m_running blocks drops and source changes during a run,
 * and defers a close until the run has ended.
 */
#include "ui/main_window.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "archive/archive_layer.h"
#include "engine/conversion_run.h"
#include "engine/output_naming.h"
#include "engine/source_text.h"
#include "player/openmpt_examiner.h"
#include "ui/dialogs.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"
#include "ui/file_list.h"
#include "ui/modules_window.h"
#include "ui/run_display.h"
#include "ui/run_summary.h"
#include "ui/stat_bar.h"
#include "ui/workspace.h"

namespace zendrow::ui {

namespace {

// The width in pixels the window opens at. The two minimums are the smallest the window can be
// made, and the height is raised further when the rows need more room.
constexpr int kDesignWidth = 323;
constexpr int kMinimumWidth = 250;
constexpr int kMinimumHeight = 300;
// The list's height at the design size; the window is as tall as that and every other row need.
constexpr int kDesignListHeight = 97;

} // namespace

MainWindow::MainWindow(Dialogs& dialogs, zendrow::FileSystem& fs, const QString& startPath, FolderPreload* preload)
    : m_dialogs(dialogs), m_fs(fs), m_workspace(std::make_unique<Workspace>(dialogs, fs)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Ombrix Zendrow"));
    setAcceptDrops(true);
    // Each create step only builds widgets. createLayout needs all of them, createAboutAction
    // needs the central widget that createLayout installs, and signals are connected last.
    createSourceRow();
    createFileList();
    createDestinationRow();
    createNamingGroup();
    createSearchGroup();
    createConvertRow();
    createStatusBar();
    createLayout();
    createAboutAction();
    setAccessibleNamesAndTabOrder();
    connectSignals();

    // The list's folder before anything is applied, which is the working directory.
    const QString folder = QDir::toNativeSeparators(m_fileList->directory());
    if (preload && (startPath.isEmpty() || QFileInfo(m_fileList->absolutePath(startPath)).isDir())) {
        // A folder is read off the GUI thread: the window shows at once, and the list fills when
        // the folder has been read.
        const QString start = m_fileList->absolutePath(startPath.isEmpty() ? folder : startPath);
        m_fileList->loadFolder(*preload, start);
        // The source edit keeps the text as typed, while the destination gets it made absolute.
        // For example, "mods" in the working directory "/home/u" shows "mods" and "/home/u/mods"
        // (with native separators).
        m_sourceFolderEdit->setText(startPath.isEmpty() ? folder : startPath);
        m_destinationEdit->setText(QDir::toNativeSeparators(start));
        m_fileList->setFocus(Qt::OtherFocusReason);
    } else {
        // With no start path, or one that failed (applySourceText has shown why), the list's own
        // folder is read here and its read error is shown.
        if (startPath.isEmpty() || !applySourceText(startPath)) {
            QString error;
            if (!m_fileList->reload(error))
                m_dialogs.showError(errorDisplayText(error));
            m_sourceFolderEdit->setText(folder);
        } else {
            m_sourceFolderEdit->setText(startPath);
        }
        // Uses the folder the list actually shows after the start path was applied.
        m_destinationEdit->setText(QDir::toNativeSeparators(m_fileList->directory()));
    }
    // These are called directly because setting the texts above need not have fired every signal,
    // yet the controls and the workspace need the full starting state.
    updateControls();
    writeChoices();
    writeFiles();

    // Centres on the primary screen using the size set in createLayout. Without a screen, the
    // window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The Modules view goes first: it is a view of the workspace. The workspace stops a run still going
// and waits for it.
MainWindow::~MainWindow() {
    delete m_modulesWindow.data();
}

void MainWindow::createSourceRow() {
    // Created without a parent: createLayout puts each of these into the central widget, which
    // then owns them.
    m_sourceFolderLabel = new QLabel(tr("Source Folder:"));
    m_sourceFolderLabel->setObjectName(QStringLiteral("sourceFolderLabel"));
    m_sourceFolderEdit = new QLineEdit;
    m_sourceFolderEdit->setObjectName(QStringLiteral("sourceFolderEdit"));
    m_sourceBrowseButton = new QPushButton(tr("Browse..."));
    m_sourceBrowseButton->setObjectName(QStringLiteral("sourceBrowseButton"));
}

void MainWindow::createFileList() {
    m_fileList = new FileList(m_fs);
    m_fileList->setObjectName(QStringLiteral("fileList"));
    m_selectAllBox = new QCheckBox(tr("Select all"));
    m_selectAllBox->setObjectName(QStringLiteral("selectAllBox"));
}

void MainWindow::createDestinationRow() {
    m_destinationLabel = new QLabel(tr("Destination Folder:"));
    m_destinationLabel->setObjectName(QStringLiteral("destinationLabel"));
    m_destinationEdit = new QLineEdit;
    m_destinationEdit->setObjectName(QStringLiteral("destinationEdit"));
    m_destinationBrowseButton = new QPushButton(tr("Browse..."));
    m_destinationBrowseButton->setObjectName(QStringLiteral("destinationBrowseButton"));
}

void MainWindow::createNamingGroup() {
    //: The spaces around the caption are kept on purpose: the caption has always been padded so.
    m_namingGroup = new QGroupBox(tr(" File names "));
    m_namingGroup->setObjectName(QStringLiteral("namingGroup"));
    m_originalNamesButton = new QRadioButton(tr("Original"));
    m_originalNamesButton->setObjectName(QStringLiteral("originalNamesButton"));
    m_sourceNamesButton = new QRadioButton(tr("From source files"));
    m_sourceNamesButton->setObjectName(QStringLiteral("sourceNamesButton"));
    m_namingButtons = new QButtonGroup(this);
    // The button ids are the NamingRule values, so writeChoices turns checkedId back into a rule.
    m_namingButtons->addButton(m_originalNamesButton, int(zendrow::NamingRule::Original));
    m_namingButtons->addButton(m_sourceNamesButton, int(zendrow::NamingRule::FromSourceFiles));
    m_originalNamesButton->setChecked(true);
}

void MainWindow::createSearchGroup() {
    //: Padded like " File names ", which it stands under.
    m_searchGroup = new QGroupBox(tr(" Search "));
    m_searchGroup->setObjectName(QStringLiteral("searchGroup"));
    m_fileStartButton = new QRadioButton(tr("File start"));
    m_fileStartButton->setObjectName(QStringLiteral("fileStartButton"));
    m_wholeFileButton = new QRadioButton(tr("Whole file"));
    m_wholeFileButton->setObjectName(QStringLiteral("wholeFileButton"));
    m_searchButtons = new QButtonGroup(this);
    // The ids are the SearchMode values and are compared with WholeFile in writeChoices.
    m_searchButtons->addButton(m_fileStartButton, int(zendrow::SearchMode::FileStart));
    m_searchButtons->addButton(m_wholeFileButton, int(zendrow::SearchMode::WholeFile));
    m_fileStartButton->setChecked(true);
    m_wholeFileButton->setToolTip(tr("Every module anywhere in each file, also inside the archives in it: %1.")
                                      .arg(QString::fromStdString(zendrow::archive::archiveKindsText())));

    m_archivePasswordEdit = new QLineEdit;
    m_archivePasswordEdit->setObjectName(QStringLiteral("archivePasswordEdit"));
    m_archivePasswordEdit->setEchoMode(QLineEdit::Password);
    m_archivePasswordEdit->setPlaceholderText(tr("Archive password"));
    m_archivePasswordEdit->setToolTip(
        tr("Opens encrypted zip members and Allegro packfiles in the whole-file search. Leave it empty "
           "when there are none."));
    // Starts disabled to match File start. connectSignals then makes it follow the Whole file
    // button.
    m_archivePasswordEdit->setEnabled(false);
}

void MainWindow::createConvertRow() {
    m_convertButton = new QPushButton(tr("Convert"));
    m_convertButton->setObjectName(QStringLiteral("convertButton"));
    // The progress bar and Stop belong to the RunDisplay. The window only names, places, shows and
    // hides them.
    m_runDisplay = new RunDisplay(*m_workspace, this);
    m_progressBar = m_runDisplay->progressBar();
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->hide();
    m_stopButton = m_runDisplay->stopButton();
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    // Escape reaches Stop only while it is shown, which is during a run.
    m_stopButton->setShortcut(QKeySequence(Qt::Key_Escape));
    m_stopButton->hide();
    m_modulesButton = new QPushButton(tr("Modules..."));
    m_modulesButton->setObjectName(QStringLiteral("modulesButton"));
    m_modulesButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    m_modulesButton->setToolTip(tr("Lists the modules in the selected files, to preview and extract "
                                   "them one by one (Ctrl+M)"));
}

void MainWindow::createStatusBar() {
    m_statusBar = new StatBar;
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(m_statusBar);
}

void MainWindow::createAboutAction() {
    // No menu bar: it would change the window's design size. The action works by its key, and
    // shows in the context menu of the window's background.
    m_aboutAction = new QAction(tr("About Zendrow"), this);
    m_aboutAction->setObjectName(QStringLiteral("aboutAction"));
    m_aboutAction->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(m_aboutAction);
    centralWidget()->addAction(m_aboutAction);
    centralWidget()->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void MainWindow::createLayout() {
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(m_sourceFolderEdit, 1);
    sourceRow->addWidget(m_sourceBrowseButton);

    auto* separator = new QFrame;
    separator->setObjectName(QStringLiteral("destinationSeparator"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);

    auto* destinationRow = new QHBoxLayout;
    destinationRow->addWidget(m_destinationEdit, 1);
    destinationRow->addWidget(m_destinationBrowseButton);

    auto* namingLayout = new QVBoxLayout(m_namingGroup);
    namingLayout->addWidget(m_originalNamesButton);
    namingLayout->addWidget(m_sourceNamesButton);

    // The password sits beside the two choices, spanning both rows, so the group keeps its height.
    auto* searchLayout = new QGridLayout(m_searchGroup);
    searchLayout->addWidget(m_fileStartButton, 0, 0);
    searchLayout->addWidget(m_wholeFileButton, 1, 0);
    // Column 2 spanning rows 0 and 1. The stretch on the empty column 1 pushes the password to the
    // group's right edge.
    searchLayout->addWidget(m_archivePasswordEdit, 0, 2, 2, 1, Qt::AlignVCenter);
    searchLayout->setColumnStretch(1, 1);

    // During a run the progress bar and Stop take the Convert button's place, at its height.
    auto* convertRow = new QGridLayout;
    // Convert spans columns 0 and 1, and the bar and Stop share those same cells. showBusy shows
    // either Convert or the pair, never both.
    convertRow->addWidget(m_convertButton, 0, 0, 1, 2);
    convertRow->addWidget(m_progressBar, 0, 0);
    convertRow->addWidget(m_stopButton, 0, 1);
    convertRow->addWidget(m_modulesButton, 0, 2);
    convertRow->setColumnStretch(0, 1);
    // The taller of the two, so swapping Convert for the bar never changes the row's height.
    const int convertHeight = std::max(m_convertButton->sizeHint().height(), m_progressBar->sizeHint().height());
    for (QWidget* shared : {static_cast<QWidget*>(m_convertButton), static_cast<QWidget*>(m_progressBar)}) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A hidden widget keeps its room in the grid, so the columns do not jump when Convert is
        // hidden.
        policy.setRetainSizeWhenHidden(true);
        shared->setSizePolicy(policy);
        shared->setFixedHeight(convertHeight);
    }
    m_stopButton->setFixedHeight(convertHeight);
    m_modulesButton->setFixedHeight(convertHeight);

    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("centralWidget"));
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(m_sourceFolderLabel);
    layout->addLayout(sourceRow);
    // A stretch of 1 makes the list the only row that grows or shrinks with the window.
    layout->addWidget(m_fileList, 1);
    layout->addWidget(m_selectAllBox);
    layout->addWidget(separator);
    layout->addWidget(m_destinationLabel);
    layout->addLayout(destinationRow);
    layout->addWidget(m_namingGroup);
    layout->addWidget(m_searchGroup);
    layout->addLayout(convertRow);
    setCentralWidget(central);

    // Every row but the list at its size hint; the list as tall as it was designed, or as small
    // as keeps two rows of names.
    const int fixedRows = minimumSizeHint().height() - m_fileList->minimumSizeHint().height();
    setMinimumSize(kMinimumWidth, std::max(kMinimumHeight, minimumSizeHint().height()));
    resize(kDesignWidth, std::max(minimumHeight(), fixedRows + kDesignListHeight));
}

void MainWindow::setAccessibleNamesAndTabOrder() {
    m_sourceFolderEdit->setAccessibleName(tr("Source Folder"));
    m_sourceBrowseButton->setAccessibleName(tr("Browse for the source folder"));
    m_fileList->setAccessibleName(tr("Source files"));
    m_selectAllBox->setAccessibleName(tr("Select all"));
    m_destinationEdit->setAccessibleName(tr("Destination Folder"));
    m_destinationBrowseButton->setAccessibleName(tr("Browse for the destination folder"));
    m_namingGroup->setAccessibleName(tr("File names"));
    m_originalNamesButton->setAccessibleName(tr("Original"));
    m_sourceNamesButton->setAccessibleName(tr("From source files"));
    m_searchGroup->setAccessibleName(tr("Search"));
    m_fileStartButton->setAccessibleName(tr("File start"));
    m_wholeFileButton->setAccessibleName(tr("Whole file"));
    m_archivePasswordEdit->setAccessibleName(tr("Archive password"));
    m_stopButton->setAccessibleName(tr("Stop the conversion"));
    m_modulesButton->setAccessibleName(tr("Modules"));
    m_convertButton->setAccessibleName(tr("Convert"));
    m_progressBar->setAccessibleName(tr("Conversion progress"));
    m_statusBar->setAccessibleName(tr("Status"));

    m_sourceFolderLabel->setBuddy(m_sourceFolderEdit);
    m_destinationLabel->setBuddy(m_destinationEdit);
    // The bar only shows progress and is not in the tab chain below.
    m_progressBar->setFocusPolicy(Qt::NoFocus);

    // The reading order: top to bottom, left to right. The radio buttons of a group are one stop.
    QWidget* const order[] = {
        m_sourceFolderEdit,        m_sourceBrowseButton,  m_fileList,          m_selectAllBox,    m_destinationEdit,
        m_destinationBrowseButton, m_originalNamesButton, m_sourceNamesButton, m_fileStartButton, m_wholeFileButton,
        m_archivePasswordEdit,     m_convertButton,       m_stopButton,        m_modulesButton};
    // Chains neighbouring pairs: 14 widgets give 13 setTabOrder calls.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void MainWindow::connectSignals() {
    connect(m_sourceFolderEdit, &QLineEdit::returnPressed, this, &MainWindow::applySourceFolder);
    connect(m_sourceBrowseButton, &QPushButton::clicked, this, &MainWindow::browseForSourceFolder);
    // Enter in the destination only moves the focus to Convert. The run starts from the button
    // itself.
    connect(m_destinationEdit, &QLineEdit::returnPressed, this, &MainWindow::focusConvertButton);
    connect(m_destinationBrowseButton, &QPushButton::clicked, this, &MainWindow::browseForDestination);
    // toggled, not clicked: the keyboard and assistive technology check the box without a click.
    connect(m_selectAllBox, &QCheckBox::toggled, this, &MainWindow::selectAllFiles);
    connect(m_convertButton, &QPushButton::clicked, this, &MainWindow::convertSelectedFiles);

    connect(m_modulesButton, &QPushButton::clicked, this, &MainWindow::showModulesWindow);
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::showAbout);

    // The destination text decides whether Convert is enabled.
    connect(m_destinationEdit, &QLineEdit::textChanged, this, &MainWindow::updateControls);
    connect(m_wholeFileButton, &QRadioButton::toggled, m_archivePasswordEdit, &QLineEdit::setEnabled);
    // What the user chooses goes into the workspace as it changes; a relative destination is
    // beside the files listed, so it changes with their folder too.
    connect(m_destinationEdit, &QLineEdit::textChanged, this, &MainWindow::writeChoices);
    connect(m_namingButtons, &QButtonGroup::idToggled, this, &MainWindow::writeChoices);
    connect(m_searchButtons, &QButtonGroup::idToggled, this, &MainWindow::writeChoices);
    connect(m_archivePasswordEdit, &QLineEdit::textChanged, this, &MainWindow::writeChoices);
    QAbstractItemModel* files = m_fileList->model();
    // Both slots listen to the same four changes (selection, reset, rows added, rows removed), so
    // the workspace's file set and the controls follow every change to the list.
    for (void (MainWindow::*slot)() : {&MainWindow::writeFiles, &MainWindow::updateControls}) {
        connect(m_fileList->selectionModel(), &QItemSelectionModel::selectionChanged, this, slot);
        connect(files, &QAbstractItemModel::modelReset, this, slot);
        connect(files, &QAbstractItemModel::rowsInserted, this, slot);
        connect(files, &QAbstractItemModel::rowsRemoved, this, slot);
    }
    // A reset means a new folder. A relative destination is resolved against that folder, so the
    // choices are written again.
    connect(files, &QAbstractItemModel::modelReset, this, &MainWindow::writeChoices);

    connect(m_fileList, &FileList::folderLoaded, this, &MainWindow::showLoadedFolder);
    connect(m_workspace.get(), &Workspace::runStarted, this, &MainWindow::showRunStarted);
    connect(m_workspace.get(), &Workspace::filesCounted, this, &MainWindow::showFilesCounted);
    connect(m_workspace.get(), &Workspace::fileFinished, this, &MainWindow::showFileFinished);
    connect(m_workspace.get(), &Workspace::runFinished, this, &MainWindow::showRunFinished);
}

void MainWindow::updateControls() {
    showingErrors(m_dialogs, [&] {
        const int selected = m_fileList->selectedCount();
        const int count = m_fileList->itemCount();
        // Needs destination text and at least one selected file. Whether the destination exists is
        // not checked here.
        m_convertButton->setEnabled(!m_destinationEdit->text().isEmpty() && selected > 0);
        // Set quietly: the box shows the selection here, it does not change it.
        const QSignalBlocker quiet(m_selectAllBox);
        // An empty list leaves the box unchecked even though 0 of 0 would count as all selected.
        m_selectAllBox->setChecked(count > 0 && selected == count);
        m_statusBar->setSimpleText(m_fileList->isLoading() ? tr("Reading the folder...")
                                                           : tr("%n file(s) selected", nullptr, selected));
    });
}

void MainWindow::showLoadedFolder(const QString& error) {
    // Always called, so the "Reading the folder..." status gives way to the count whether or not
    // the read worked.
    updateControls();
    if (error.isEmpty())
        return;
    // As when the start folder cannot be read at once: the error, then the working directory.
    m_dialogs.showError(errorDisplayText(error));
    showingErrors(m_dialogs, [&] {
        QString reloadError;
        // The failed folder was never shown, so this reads again the folder the list still holds,
        // and both edits are set to it.
        if (!m_fileList->reload(reloadError))
            m_dialogs.showError(errorDisplayText(reloadError));
        m_sourceFolderEdit->setText(QDir::toNativeSeparators(m_fileList->directory()));
        m_destinationEdit->setText(QDir::toNativeSeparators(m_fileList->directory()));
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Without a run the window closes as usual.
    if (!m_running) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The run stops as soon as it can, and the window closes once the user has seen what was done.
    m_closeRequested = true;
    // The close is ignored for now. showRunFinished sees m_closeRequested and closes the window
    // once the run is over.
    m_runDisplay->stopRun();
    event->ignore();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // A drop is offered only between runs and only when the data carries URLs. dropEvent checks
    // m_running again.
    if (!m_running && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    // Only local files count. Other URLs are ignored.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    // Nothing is accepted when no local path was dropped or a run has started.
    if (m_running || paths.isEmpty())
        return;
    event->acceptProposedAction();
    showingErrors(m_dialogs, [&] {
        // Only the first path decides. A folder is shown and every later path is ignored.
        const QFileInfo first(paths.first());
        if (first.isDir()) {
            showSourcePath(QDir::toNativeSeparators(first.absoluteFilePath()));
            return;
        }
        // Files: their folder, with the dropped ones that it lists selected.
        const QString folder = QDir::toNativeSeparators(first.absolutePath());
        if (!applySourceText(folder))
            return;
        m_sourceFolderEdit->setText(folder);
        QStringList names;
        // Only names from the first path's folder can be listed. For example, dropping /a/x.mod,
        // /a/y.mod and /b/z.mod shows /a with x.mod and y.mod selected.
        for (const QString& path : paths) {
            const QFileInfo file(path);
            if (file.absolutePath() == first.absolutePath())
                names << file.fileName();
        }
        m_fileList->selectNames(names);
    });
}

QString MainWindow::destinationFolder() const {
    const QString text = m_destinationEdit->text();
    // Empty stays empty, which keeps Convert disabled, instead of becoming the list's folder. A
    // relative text such as "out", with the list at /home/u/mods, gives /home/u/mods/out.
    return text.isEmpty() ? QString() : m_fileList->absolutePath(text);
}

void MainWindow::showSourcePath(const QString& path) {
    showingErrors(m_dialogs, [&] {
        if (applySourceText(path))
            m_sourceFolderEdit->setText(path);
    });
}

bool MainWindow::applySourceText(const QString& text) {
    // Empty text names no folder; there is nothing to apply.
    if (text.isEmpty())
        return false;
    QString error;
    QString path = text;
#ifdef Q_OS_WIN
    // On Windows, a drive step found by splitDriveStep is taken first through selectDrive. Any
    // remaining path is then applied from that drive's folder, and an empty remainder changes only
    // the drive.
    const SourceTextSteps steps = splitDriveStep(path.toStdString(), m_fileList->directory().toStdString());
    if (steps.drive && !m_fileList->selectDrive(QChar::fromLatin1(*steps.drive), error)) {
        m_dialogs.showError(errorDisplayText(error));
        return false;
    }
    path = QString::fromStdString(steps.path);
#endif
    if (!path.isEmpty() && !m_fileList->applyFilePath(path, error)) {
        m_dialogs.showError(errorDisplayText(error));
        return false;
    }
    // Success moves the focus to the list so its names can be picked at once.
    m_fileList->setFocus(Qt::OtherFocusReason);
    return true;
}

void MainWindow::applySourceFolder() {
    // The result is not needed: applySourceText has already shown any error.
    showingErrors(m_dialogs, [&] { applySourceText(m_sourceFolderEdit->text()); });
}

void MainWindow::browseForSourceFolder() {
    showingErrors(m_dialogs, [&] {
        const std::optional<QString> folder = m_dialogs.chooseSourceFolder();
        if (!folder)
            return;
        // The edit shows the chosen folder even when applying it then fails.
        m_sourceFolderEdit->setText(*folder);
        applySourceText(*folder);
    });
}

void MainWindow::focusConvertButton() {
    showingErrors(m_dialogs, [&] {
        // A disabled or hidden button cannot take the focus; Enter then does nothing.
        if (m_convertButton->isEnabledTo(this) && !m_convertButton->isHidden())
            m_convertButton->setFocus(Qt::OtherFocusReason);
    });
}

void MainWindow::browseForDestination() {
    showingErrors(m_dialogs, [&] {
        // Opens at the destination when one is typed, otherwise at the listed folder. The listed
        // folder is also the base for a relative choice.
        const QString start = destinationFolder().isEmpty() ? m_fileList->directory() : destinationFolder();
        const std::optional<QString> folder =
            m_dialogs.chooseDestinationFolder(QDir::toNativeSeparators(start), m_fileList->directory());
        // Cancelling leaves the destination as it was.
        if (folder)
            m_destinationEdit->setText(*folder);
    });
}

void MainWindow::selectAllFiles(bool checked) {
    showingErrors(m_dialogs, [&] {
        if (checked) {
            // The selection change then calls updateControls, which sets the box again quietly.
            m_fileList->selectAll();
            return;
        }
        // Unchecking leaves the selection as it is, so the box shows it again once the click is
        // handled.
        QTimer::singleShot(0, this, &MainWindow::updateControls);
    });
}

void MainWindow::showRunStarted(RunPurpose purpose) {
    // The status bar counts a conversion's files; the Modules view shows what its own runs find.
    if (purpose == RunPurpose::Convert)
        m_statusBar->setSimplePanel(false);
    showBusy(true);
}

void MainWindow::showFilesCounted(int selectedCount) {
    // Only a conversion fills the panels. Runs for the Modules view leave them alone.
    if (m_workspace->runPurpose() != RunPurpose::Convert)
        return;
    // Converted and Skipped start at 0 for the new run, and showFileFinished updates them.
    m_statusBar->setPanelText(0, tr("Selected: %1").arg(selectedCount));
    m_statusBar->setPanelText(1, tr("Converted: %1").arg(0));
    m_statusBar->setPanelText(2, tr("Skipped: %1").arg(0));
}

void MainWindow::showFileFinished(const zendrow::FileResult&, const zendrow::RunCounts& counts) {
    if (m_workspace->runPurpose() != RunPurpose::Convert)
        return;
    m_statusBar->setPanelText(1, tr("Converted: %1").arg(counts.converted));
    m_statusBar->setPanelText(2, tr("Skipped: %1").arg(counts.skipped));
}

void MainWindow::showBusy(bool busy) {
    // m_running is what blocks drops, source changes and closing while a run goes on.
    m_running = busy;
    m_runDisplay->showBusy(busy);
    // Busy where the run shows itself; what cannot be used during a run is disabled, and the rest
    // of the window stays live: a change applies from the next file on.
    for (QWidget* busyArea : {static_cast<QWidget*>(m_fileList), static_cast<QWidget*>(m_progressBar)}) {
        if (busy)
            busyArea->setCursor(Qt::BusyCursor);
        else
            busyArea->unsetCursor();
    }
    m_sourceFolderEdit->setEnabled(!busy);
    m_sourceBrowseButton->setEnabled(!busy);
    m_convertButton->setVisible(!busy);
    m_progressBar->setVisible(busy);
    m_stopButton->setVisible(busy);
    // While busy, the status bar keeps the panels that showRunStarted set up. Going idle restores
    // the simple text and recomputes Convert and the select-all box.
    if (busy)
        return;
    m_statusBar->setSimplePanel(true);
    updateControls();
}

void MainWindow::writeChoices() {
    // namingRuleFromIndex converts the checked button id, which is a NamingRule value.
    m_workspace->setNaming(zendrow::namingRuleFromIndex(m_namingButtons->checkedId()));
    // Any id other than WholeFile, including none being checked, means FileStart.
    m_workspace->setSearch(m_searchButtons->checkedId() == int(zendrow::SearchMode::WholeFile)
                               ? zendrow::SearchMode::WholeFile
                               : zendrow::SearchMode::FileStart);
    m_workspace->setPassword(m_archivePasswordEdit->text());
    // Absolute, or empty when no destination is typed.
    m_workspace->setDestination(destinationFolder());
}

void MainWindow::writeFiles() {
    // The folder in engine text, the shared names and one selected flag per name, matched by
    // index.
    m_workspace->setFiles({toEngineText(m_fileList->directory()), m_fileList->itemNames(), m_fileList->selectedItems()});
}

void MainWindow::convertSelectedFiles() {
    // A click during a run is ignored; Convert is hidden then anyway.
    if (m_workspace->isRunning())
        return;
    showingErrors(m_dialogs, [&] {
        // Kept so the summary opens the folder this run wrote to, even if the destination edit
        // changes during the run.
        m_runDestination = m_workspace->destination();
        m_workspace->start({.purpose = RunPurpose::Convert});
    });
}

void MainWindow::showModulesWindow() {
    showingErrors(m_dialogs, [&] {
        // One view is kept. It is created on first use and deleted when closed, so the next click
        // builds a fresh one.
        if (!m_modulesWindow) {
            m_modulesWindow = new ModulesWindow(*m_workspace, m_dialogs, m_fs, this);
            m_modulesWindow->setAttribute(Qt::WA_DeleteOnClose);
            // F1 opens About from the Modules view too.
            m_modulesWindow->addAction(m_aboutAction);
        }
        m_modulesWindow->show();
        m_modulesWindow->raise();
        m_modulesWindow->activateWindow();
    });
}

void MainWindow::showAbout() {
    showingErrors(m_dialogs, [&] {
        QStringList libraries{QStringLiteral("Qt ") + QString::fromLatin1(qVersion()),
                              QStringLiteral("libopenmpt ") +
                                  QString::fromStdString(zendrow::player::libopenmptVersion()),
                              QStringLiteral("zlib ") + QString::fromStdString(zendrow::archive::zlibVersionText())};
        const std::string libarchive = zendrow::archive::libarchiveVersionText();
        // libarchive is listed only when it reports a version.
        if (!libarchive.empty())
            libraries << QStringLiteral("libarchive ") + QString::fromStdString(libarchive);
        const QString homepage = QStringLiteral(ZENDROW_HOMEPAGE);
        // Each translated piece is HTML-escaped. The homepage goes in unescaped, once as the link
        // target and once as its text.
        const QString text =
            QStringLiteral("<p><b>Zendrow %1</b></p><p>%2</p><p>%3<br>Copyright 2026 The Zendrow developers</p>"
                           "<p>%4</p><p><a href=\"%5\">%5</a></p>")
                .arg(QStringLiteral(ZENDROW_VERSION),
                     tr("Pulls tracker music modules out of game container files.").toHtmlEscaped(),
                     tr("Free software under the %1 licence.").arg(QStringLiteral(ZENDROW_LICENSE)).toHtmlEscaped(),
                     tr("Built with %1.").arg(libraries.join(QStringLiteral(", "))).toHtmlEscaped(), homepage);
        m_dialogs.showAbout(tr("About Zendrow"), text);
    });
}

void MainWindow::showRunFinished(RunPurpose purpose, const zendrow::RunReport& report, const QString& error) {
    // An empty failure means the run succeeded.
    const QString failure = RunSummary::failure(report, error);
    if (purpose == RunPurpose::Convert && failure.isEmpty()) {
        // The summary shows over the run's display, which goes back to idle once it is closed.
        m_progressBar->unsetCursor();
        m_fileList->unsetCursor();
        showingErrors(m_dialogs, [&] {
            // A true answer opens the run's destination folder.
            if (m_dialogs.showSummary(RunSummary::text(report), RunSummary::details(report)))
                m_dialogs.openFolder(QDir::toNativeSeparators(m_runDestination));
        });
    }
    // Another run may have started meanwhile: the display shows it.
    showBusy(m_workspace->isRunning());
    if (purpose == RunPurpose::Convert && !failure.isEmpty())
        m_dialogs.showError(failure);
    if (m_closeRequested)
        QTimer::singleShot(0, this, &QWidget::close);
}

} // namespace zendrow::ui

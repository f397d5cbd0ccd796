/*
 * Drives the main window, its folder dialog, the run worker and session, and the real summary box
 * through Qt Test, with one private slot per test and a data slot for each table of rows. Each
 * test writes files into the temporary folder m_dir and builds a window over the fake dialogs
 * m_dialogs and the test file system m_disk. It then acts with mouse and key events and compares
 * what the dialogs recorded, what the widgets show and which files were written. Queued answers
 * and folders script the dialogs, and holds on m_disk freeze a run at a chosen file so a test can
 * act while the run waits on its thread. init and cleanup bracket every test, and QTRY macros turn
 * the event loop until the awaited state arrives.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include "engine/folder_listing.h"
#include "tests/support/allegro_builder.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/window_fixtures.h"
#include "ui/file_list.h"
#include "ui/folder_dialog.h"
#include "ui/folder_preload.h"
#include "ui/main_window.h"
#include "ui/qt_dialogs.h"
#include "ui/run_session.h"
#include "ui/run_worker.h"
#include "ui/stat_bar.h"
#include "ui/zendrow_application.h"

using namespace zendrow::test;
using zendrow::ui::FileList;
using zendrow::ui::MainWindow;
using zendrow::ui::StatBar;

namespace {

// Item texts in list order, so a test can compare the list's whole content in one QCOMPARE.
QStringList itemsOf(const FileList& list) {
    QStringList items;
    for (int i = 0; i < list.itemCount(); ++i)
        items << list.itemText(i);
    return items;
}

// QDir::canonicalPath resolves links, "." and ".." and gives an empty string for a path that does
// not exist, so tests canonicalise both sides before comparing.
QString canonical(const QString& path) {
    return QDir(path).canonicalPath();
}

/// Names of the files in folder, as the file system's bytes.
std::vector<std::string> filesIn(const std::string& folder) {
    // Lists through the engine rather than QDir so that a name that is not valid UTF-8 comes back
    // as its raw bytes.
    std::vector<std::string> names;
    std::string error;
    zendrow::DiskFileSystem disk;
    // On failure the error itself becomes the one entry, so a mismatching QCOMPARE prints it.
    if (!zendrow::listMatchingFiles(disk, folder, "*", names, error))
        names.push_back("<" + error + ">");
    return names;
}

/// An object whose events fail, as a faulty handler would.
class ThrowingObject : public QObject {
public:
    QString message;
    // Every event throws, so escapedErrorIsShown can check that the application catches an
    // exception from a handler and reports its message through the dialogs.
    bool event(QEvent*) override { throw std::runtime_error(message.toStdString()); }
};

} // namespace

namespace {

// The folder chooser reads folders through QFileSystemModel, whose gatherer thread is Qt's own and
// not built with ThreadSanitizer: its frees mislead ThreadSanitizer into reporting a later, sound
// allocation as a use after free. The chooser has no thread of ours; AddressSanitizer checks it.
#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#else
// Read by the two FolderDialog tests, which skip themselves under ThreadSanitizer.
constexpr bool kUnderThreadSanitizer = false;
#endif

} // namespace

// Qt Test runs each private slot as a test; a slot named with _data fills the rows its partner
// fetches with QFETCH.
class MainWindowTest : public WindowTestBase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUp();
    void layoutFits_data();
    void layoutFits();
    void columnsFollowWidth_data();
    void columnsFollowWidth();
    void keyboardAndAccessibility();
    void aboutBox();

    void controlState_data();
    void controlState();
    void controlStateFollowsTheFolder();
    void selectAllBox();

    void applyTypedPath_data();
    void applyTypedPath();
    void sourceChooser_data();
    void sourceChooser();
    void destinationChooser_data();
    void destinationChooser();
    void folderDialogCreatesFolders_data();
    void folderDialogCreatesFolders();
    void folderDialogShowsItsStart();
    void enterInDestination_data();
    void enterInDestination();
    void dropOnWindow_data();
    void dropOnWindow();
    void startWithPathArgument_data();
    void startWithPathArgument();
    void startWithPreloadedFolder_data();
    void startWithPreloadedFolder();
    void windowShowsBeforeTheFolderIsRead();
    void folderChosenWhileLoadingWins_data();
    void folderChosenWhileLoadingWins();

    void runAnsweredNoChangesNothing();
    void runAnsweredYesCreatesAndConverts();
    void relativeDestinationFollowsTheList();
    void runOutcomes_data();
    void runOutcomes();
    void nameNotUtf8_data();
    void nameNotUtf8();
    void summaryDetailsAndOpenFolder_data();
    void summaryDetailsAndOpenFolder();
    void runErrorReturnsToIdle_data();
    void runErrorReturnsToIdle();
    void closeDuringRun();
    void runStaysLive();
    void stopDuringRun_data();
    void stopDuringRun();
    void progressWithinALongFile_data();
    void progressWithinALongFile();
    void searchOption_data();
    void searchOption();
    void runWithSeveralJobs_data();
    void runWithSeveralJobs();
    void listingThroughTheSession();
    void summaryBox_data();
    void summaryBox();
    void escapedErrorIsShown_data();
    void escapedErrorIsShown();

private:
    // Paths, writes and reads are all relative to the temporary folder m_dir; an empty name gives
    // the folder itself.
    QString path(const QString& name) const { return QString::fromStdString(*m_dir / name.toStdString()); }
    void write(const QString& name, const Bytes& bytes) const { writeFile(*m_dir / name.toStdString(), bytes); }
    Bytes read(const QString& name) const { return readFile(*m_dir / name.toStdString()); }
    void makeWindow();
    /// Shows the window over folder as the application starts it, reading through preload.
    void makeWindowWithPreload(const QString& folder, zendrow::ui::FolderPreload& preload);
    /// Lets a held listing go and closes the window, at scope end: before the preload the window
    /// reads through goes, even when a check fails.
    [[nodiscard]] auto closeBeforePreload() {
        // The listing is released before the window is reset, so a window torn down on a failed
        // check is not left with a listing still held.
        return qScopeGuard([this] {
            m_disk->release();
            m_window.reset();
        });
    }
    void selectOnly(const QList<int>& items);
    /// Presses Convert and waits until the run is over and its summary has been closed.
    void convertAndWait() {
        QTest::mouseClick(&convert(), Qt::LeftButton);
        // QTRY turns the event loop while waiting, which lets the run's signals and the fake
        // summary dialog run; twenty seconds covers slow machines.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRunning(), 20000);
    }
    /// Outputs in out, as the file system has them, hidden ones included.
    QStringList outputsIn(const QString& folder) const {
        return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // qFatal stops the whole program when a name is missing instead of returning null, so every
    // accessor below can dereference the result.
    template <class Widget = QWidget> Widget* child(const char* name) const {
        auto* widget = m_window->findChild<Widget*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("the window has no %s", name);
        return widget;
    }
    /// Clicks a radio button on its indicator, where a click lands whatever the button's width.
    void clickRadio(const char* name) const {
        QWidget* button = child(name);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }
    FileList& list() const { return *child<FileList>("fileList"); }
    StatBar& status() const { return *child<StatBar>("statusBar"); }
    QPushButton& convert() const { return *child<QPushButton>("convertButton"); }
    QProgressBar& progress() const { return *child<QProgressBar>("progressBar"); }
    QLineEdit& destination() const { return *child<QLineEdit>("destinationEdit"); }
    QLineEdit& source() const { return *child<QLineEdit>("sourceFolderEdit"); }
    QCheckBox& selectAll() const { return *child<QCheckBox>("selectAllBox"); }
};

void MainWindowTest::init() {
    setUpWindowTest();
}

void MainWindowTest::cleanup() {
    tearDownWindowTest();
}

// Waiting for exposure makes geometry, focus and visibility checks see a laid-out, mapped window.
void MainWindowTest::makeWindow() {
    m_window = std::make_unique<MainWindow>(*m_dialogs, *m_disk);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void MainWindowTest::makeWindowWithPreload(const QString& folder, zendrow::ui::FolderPreload& preload) {
    m_window = std::make_unique<MainWindow>(*m_dialogs, *m_disk, folder, &preload);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

// Clearing first leaves exactly the given items selected, whatever was selected before.
void MainWindowTest::selectOnly(const QList<int>& items) {
    list().clearSelection();
    for (int item : items)
        list().setItemSelected(item, true);
}

// The files test the mask: only the regular, non-hidden *.vnr files, in either case, are listed,
// so c.vnr.txt, .hidden.vnr and the folder folder.vnr stay out.
void MainWindowTest::startUp() {
    write(QStringLiteral("b.vnr"), "b");
    write(QStringLiteral("A.VNR"), "a");
    write(QStringLiteral("c.vnr.txt"), "c");
    write(QStringLiteral(".hidden.vnr"), "h");
    QVERIFY(QDir().mkdir(path(QStringLiteral("folder.vnr"))));
    makeWindow();
    MainWindow& window = *m_window;

    QCOMPARE(window.windowTitle(), QStringLiteral("Ombrix Zendrow"));
    // 323 pixels is the design width and 250 the minimum.
    QCOMPARE(window.width(), 323);
    QCOMPARE(window.minimumWidth(), 250);
    QVERIFY(window.minimumHeight() >= 300);
    QVERIFY(window.height() > window.minimumHeight());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Centred on the available screen area to within four pixels, measured as the Manhattan
    // distance between the centres.
    QVERIFY((window.frameGeometry().center() - screen.center()).manhattanLength() <= 4);

    // Both fields start at the folder the window opened, in native separators, the same folder the
    // list shows.
    const QString folder = QDir::toNativeSeparators(canonical(path(QString())));
    QCOMPARE(source().text(), folder);
    QCOMPARE(destination().text(), folder);
    QCOMPARE(canonical(list().directory()), canonical(path(QString())));
    QCOMPARE(list().mask(), QStringLiteral("*.vnr"));
    QCOMPARE(itemsOf(list()), QStringList({QStringLiteral("A.VNR"), QStringLiteral("b.vnr")}));
    QVERIFY(child<QRadioButton>("originalNamesButton")->isChecked());
    QVERIFY(!child<QRadioButton>("sourceNamesButton")->isChecked());
    QCOMPARE(child<QGroupBox>("namingGroup")->title(), QStringLiteral(" File names "));

    QVERIFY(convert().isVisible());
    QVERIFY(!convert().isEnabled());
    QVERIFY(!progress().isVisible());
    QVERIFY(status().simplePanel());
    QCOMPARE(status().simpleText(), QStringLiteral("0 file(s) selected"));

    QCOMPARE(child<QLabel>("sourceFolderLabel")->text(), QStringLiteral("Source Folder:"));
    QCOMPARE(child<QLabel>("destinationLabel")->text(), QStringLiteral("Destination Folder:"));
    QCOMPARE(child<QPushButton>("sourceBrowseButton")->text(), QStringLiteral("Browse..."));
    QCOMPARE(child<QPushButton>("destinationBrowseButton")->text(), QStringLiteral("Browse..."));
    QCOMPARE(selectAll().text(), QStringLiteral("Select all"));
    QCOMPARE(convert().text(), QStringLiteral("Convert"));
    QCOMPARE(child<QRadioButton>("originalNamesButton")->text(), QStringLiteral("Original"));
    QCOMPARE(child<QRadioButton>("sourceNamesButton")->text(), QStringLiteral("From source files"));
    // Starting up shows no dialog at all.
    QVERIFY(m_dialogs->shown.isEmpty());
}

void MainWindowTest::layoutFits_data() {
    QTest::addColumn<QString>("which");
    QTest::newRow("design size") << QStringLiteral("design");
    QTest::newRow("minimum size") << QStringLiteral("minimum");
    QTest::newRow("large") << QStringLiteral("large");
}

// Resizes to the design size, the minimum size or 700 by 600 and checks that no control is
// squeezed, cut off or overlapped.
void MainWindowTest::layoutFits() {
    QFETCH(QString, which);
    makeWindow();
    MainWindow& window = *m_window;
    const QSize size = which == QStringLiteral("design")    ? window.size()
                       : which == QStringLiteral("minimum") ? window.minimumSize()
                                                            : QSize(700, 600);
    window.resize(size);
    QTRY_COMPARE(window.size(), size);

    // Maps each control's rectangle into window coordinates, so controls in different parents can
    // be compared.
    const auto rectOf = [&](QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
    const QList<QWidget*> controls = {child("sourceFolderLabel"),   child("sourceFolderEdit"),
                                      child("sourceBrowseButton"),  child("fileList"),
                                      child("selectAllBox"),        child("destinationLabel"),
                                      child("destinationEdit"),     child("destinationBrowseButton"),
                                      child("originalNamesButton"), child("sourceNamesButton"),
                                      child("fileStartButton"),     child("wholeFileButton"),
                                      child("convertButton"),       child("statusBar")};
    // Nothing squeezed below what it needs, nothing outside the window, nothing on top of another.
    for (QWidget* w : controls) {
        const QString name = w->objectName();
        QVERIFY2(w->isVisible(), qPrintable(name));
        QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(name));
        QVERIFY2(QRect(QPoint(0, 0), size).contains(rectOf(w)), qPrintable(name));
        // Every pair of the fourteen controls is checked both ways, so any overlap is reported
        // under both names.
        for (QWidget* other : controls) {
            if (other != w)
                QVERIFY2(!rectOf(w).intersects(rectOf(other)), qPrintable(name + u' ' + other->objectName()));
        }
    }
    for (const char* name : {"sourceFolderLabel", "destinationLabel", "selectAllBox", "sourceBrowseButton",
                             "destinationBrowseButton", "convertButton", "originalNamesButton", "sourceNamesButton"})
        QVERIFY2(child(name)->width() >= child(name)->sizeHint().width(), name);
    // The list keeps at least two text lines visible even at the minimum size.
    QVERIFY(list().viewport()->height() >= 2 * list().fontMetrics().height());
    // The group either contains the button's corner in its own parent's coordinates, or holds the
    // button's whole rectangle once both are mapped to the window.
    QVERIFY(child("namingGroup")->geometry().contains(child("sourceNamesButton")->geometry().bottomRight()) ||
            rectOf(child("namingGroup")).contains(rectOf(child("sourceNamesButton"))));

    // The controls keep the style's margin from the window's edges.
    for (const char* name : {"sourceFolderEdit", "fileList", "destinationEdit", "convertButton"})
        QVERIFY2(rectOf(child(name)).left() > 0, name);
    for (const char* name : {"sourceBrowseButton", "destinationBrowseButton", "convertButton"})
        QVERIFY2(rectOf(child(name)).right() < size.width() - 1, name);
    // Top to bottom: the source row, the list, Select all, the destination, the names, Convert.
    const char* const stack[] = {"sourceFolderEdit", "fileList",    "selectAllBox",  "destinationEdit",
                                 "namingGroup",      "searchGroup", "convertButton", "statusBar"};
    // Each bottom edge lies strictly above the next control's top edge.
    for (std::size_t i = 0; i + 1 < std::size(stack); ++i)
        QVERIFY2(rectOf(child(stack[i])).bottom() < rectOf(child(stack[i + 1])).top(), stack[i]);
    // The status bar ends on the window's last pixel row, height minus one.
    QCOMPARE(rectOf(&status()).bottom(), size.height() - 1);
}

void MainWindowTest::columnsFollowWidth_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("minimum width") << 250;
    QTest::newRow("design width") << 323;
    QTest::newRow("700") << 700;
}

// Sixty files overflow the list, so it fills every column it shows.
void MainWindowTest::columnsFollowWidth() {
    QFETCH(int, width);
    for (int i = 0; i < 60; ++i)
        write(QStringLiteral("song%1.vnr").arg(i, 2, 10, QLatin1Char('0')), "x");
    makeWindow();
    m_window->resize(width, m_window->height());
    QTRY_COMPARE(m_window->width(), width);

    FileList& files = list();
    // A column per hundred pixels of the list's width.
    const int columns = std::max(1, files.width() / 100);
    QCOMPARE(files.columns(), columns);
    // The names really flow in that many columns across the visible width.
    std::set<int> lefts;
    // Counts distinct left edges among the items whose left edge falls inside the viewport; items
    // scrolled off to the side are not counted.
    for (int i = 0; i < files.itemCount(); ++i) {
        const QRect rect = files.visualRect(files.model()->index(i, 0));
        if (rect.left() >= 0 && rect.left() < files.viewport()->width())
            lefts.insert(rect.left());
    }
    QCOMPARE(int(lefts.size()), columns);
}

void MainWindowTest::keyboardAndAccessibility() {
    write(QStringLiteral("a.vnr"), "a");
    makeWindow();
    MainWindow& window = *m_window;
    // A selection enables Convert; a disabled button would take no focus and drop out of the tab
    // order.
    list().setItemSelected(0, true);
    QVERIFY(convert().isEnabled());

    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    source().setFocus();
    QStringList order;
    // Ten tabs go once round the window, from the button after the source field back to the source
    // field.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    // Reading order; the naming choice is one stop, at its checked button.
    QCOMPARE(order, QStringList({QStringLiteral("sourceBrowseButton"), QStringLiteral("fileList"),
                                 QStringLiteral("selectAllBox"), QStringLiteral("destinationEdit"),
                                 QStringLiteral("destinationBrowseButton"), QStringLiteral("originalNamesButton"),
                                 QStringLiteral("fileStartButton"), QStringLiteral("convertButton"),
                                 QStringLiteral("modulesButton"), QStringLiteral("sourceFolderEdit")}));
    // After the other naming button is checked, tabbing from the destination field through its
    // browse button lands on that checked button, the group's one stop.
    clickRadio("sourceNamesButton");
    destination().setFocus();
    QTest::keyClick(&destination(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("sourceNamesButton"));

    // Buddies let each label's mnemonic focus its field.
    QCOMPARE(child<QLabel>("sourceFolderLabel")->buddy(), &source());
    QCOMPARE(child<QLabel>("destinationLabel")->buddy(), &destination());
    for (const char* name : {"sourceFolderEdit", "sourceBrowseButton", "fileList", "selectAllBox", "destinationEdit",
                             "destinationBrowseButton", "namingGroup", "originalNamesButton", "sourceNamesButton",
                             "convertButton", "progressBar", "statusBar"})
        QVERIFY2(!child(name)->accessibleName().isEmpty(), name);
    // The two Browse buttons need different accessible names, or a screen reader could not tell
    // them apart.
    QVERIFY(child("sourceBrowseButton")->accessibleName() != child("destinationBrowseButton")->accessibleName());
}

// F1 shows the About box, from the main window and from the Modules view; the window's background
// offers it too, and the window gains no menu bar, which would change its design size.
void MainWindowTest::aboutBox() {
    makeWindow();
    MainWindow& window = *m_window;
    // Kept to show that offering About adds no menu bar and so leaves the design size as it was.
    const QSize designSize = window.size();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    QTRY_COMPARE(m_dialogs->abouts.size(), 1);
    const QString about = m_dialogs->abouts.first();
    QVERIFY2(about.startsWith(QStringLiteral("About Zendrow\n<p><b>Zendrow " ZENDROW_VERSION "</b></p>")),
             qPrintable(about));
    QVERIFY2(about.contains(QStringLiteral("Free software under the MIT licence.")), qPrintable(about));
    // Each library name must follow a space or comma and be followed by a major.minor version
    // number.
    for (const char* library : {"Qt ", "libopenmpt ", "zlib ", "libarchive "})
        QVERIFY2(
            about.contains(QRegularExpression(QStringLiteral("[ ,]%1[0-9]+\\.[0-9]+").arg(QLatin1String(library)))),
            library);
    QVERIFY2(about.contains(QStringLiteral("<a href=\"" ZENDROW_HOMEPAGE "\">")), qPrintable(about));

    QWidget& background = *window.centralWidget();
    QCOMPARE(background.contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(background.actions().size(), 1);
    QCOMPARE(background.actions().first()->text(), QStringLiteral("About Zendrow"));
    QVERIFY(window.menuWidget() == nullptr);
    QCOMPARE(window.size(), designSize);

    // Ctrl+M is sent to the focused widget and opens the Modules view, where F1 must also reach
    // the About box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier);
    QTRY_VERIFY(window.modulesWindow() != nullptr);
    QApplication::setActiveWindow(window.modulesWindow());
    QVERIFY(QTest::qWaitForWindowActive(window.modulesWindow()));
    QTest::keyClick(window.modulesWindow(), Qt::Key_F1);
    QTRY_COMPARE(m_dialogs->abouts.size(), 2);
    QCOMPARE(m_dialogs->shown, QStringList({QStringLiteral("about"), QStringLiteral("about")}));
}

void MainWindowTest::controlState_data() {
    QTest::addColumn<int>("files");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("convertEnabled");
    QTest::addColumn<bool>("allChecked");
    QTest::addColumn<QString>("status");

    // Convert needs both a selection and a non-empty destination. The Select all box follows only
    // whether every item is selected, so it stays checked with the destination cleared and
    // unchecked on an empty list.
    const QString here = QStringLiteral(".");
    QTest::newRow("nothing selected") << 3 << QList<int>{} << here << false << false
                                      << QStringLiteral("0 file(s) selected");
    QTest::newRow("some selected") << 3 << QList<int>{0, 2} << here << true << false
                                   << QStringLiteral("2 file(s) selected");
    QTest::newRow("all selected") << 3 << QList<int>{0, 1, 2} << here << true << true
                                  << QStringLiteral("3 file(s) selected");
    QTest::newRow("no matching files") << 0 << QList<int>{} << here << false << false
                                       << QStringLiteral("0 file(s) selected");
    QTest::newRow("destination cleared") << 3 << QList<int>{1} << QString() << false << false
                                         << QStringLiteral("1 file(s) selected");
    QTest::newRow("all selected, destination cleared")
        << 2 << QList<int>{0, 1} << QString() << false << true << QStringLiteral("2 file(s) selected");
}

void MainWindowTest::controlState() {
    QFETCH(int, files);
    QFETCH(QList<int>, selected);
    QFETCH(QString, destination);
    QFETCH(bool, convertEnabled);
    QFETCH(bool, allChecked);
    QFETCH(QString, status);
    for (int i = 0; i < files; ++i)
        write(QStringLiteral("f%1.vnr").arg(i), "x");
    makeWindow();

    // The state follows at once, with no turn of the event loop.
    selectOnly(selected);
    // this-> is needed because the fetched local variables destination and status hide the
    // accessors of the same name.
    this->destination().setText(destination);
    QCOMPARE(convert().isEnabled(), convertEnabled);
    QCOMPARE(selectAll().isChecked(), allChecked);
    QCOMPARE(this->status().simpleText(), status);
    QCOMPARE(list().selectedCount(), int(selected.size()));
}

// The folder's own files come from a new folder, and a wildcard that matches nothing empties the
// list while still resetting the selection state.
void MainWindowTest::controlStateFollowsTheFolder() {
    QVERIFY(QDir().mkdir(path(QStringLiteral("sub"))));
    write(QStringLiteral("a.vnr"), "a");
    write(QStringLiteral("sub/x.vnr"), "x");
    write(QStringLiteral("sub/y.vnr"), "y");
    makeWindow();
    list().selectAll();
    QVERIFY(selectAll().isChecked());
    QVERIFY(convert().isEnabled());

    // Another folder: its files arrive unselected.
    source().setText(path(QStringLiteral("sub")));
    QTest::keyClick(&source(), Qt::Key_Return);
    QCOMPARE(itemsOf(list()), QStringList({QStringLiteral("x.vnr"), QStringLiteral("y.vnr")}));
    QVERIFY(!selectAll().isChecked());
    QVERIFY(!convert().isEnabled());
    QCOMPARE(status().simpleText(), QStringLiteral("0 file(s) selected"));

    // A folder with nothing to list.
    list().selectAll();
    QVERIFY(selectAll().isChecked());
    source().setText(path(QStringLiteral("sub/*.none")));
    QTest::keyClick(&source(), Qt::Key_Return);
    QCOMPARE(list().itemCount(), 0);
    QVERIFY(!selectAll().isChecked());
    QCOMPARE(status().simpleText(), QStringLiteral("0 file(s) selected"));
}

// Drives the box by mouse, by hand-made selection, from code and by keyboard, and checks the box
// and the list's selection against each other after each step.
void MainWindowTest::selectAllBox() {
    for (int i = 0; i < 3; ++i)
        write(QStringLiteral("f%1.vnr").arg(i), "x");
    makeWindow();
    QCheckBox& box = selectAll();
    FileList& files = list();

    // A click checks the box and selects every item.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(4, box.height() / 2));
    QVERIFY(box.isChecked());
    QCOMPARE(files.selectedCount(), 3);
    // Unchecking changes no selection, so the box shows every item selected again.
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(4, box.height() / 2));
    QCOMPARE(files.selectedCount(), 3);
    // QTRY, because the box may be checked again only after a turn of the event loop.
    QTRY_VERIFY(box.isChecked());

    // Deselecting one item by hand unchecks it; selecting the last one again checks it.
    files.setItemSelected(1, false);
    QVERIFY(!box.isChecked());
    QCOMPARE(files.selectedCount(), 2);
    files.setItemSelected(1, true);
    QVERIFY(box.isChecked());

    // Checked from code, it selects all the same.
    files.clearSelection();
    QVERIFY(!box.isChecked());
    box.setChecked(true);
    QCOMPARE(files.selectedCount(), 3);

    // The keyboard toggles the box without a click, and it selects all the same.
    files.clearSelection();
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Space);
    QVERIFY(box.isChecked());
    QCOMPARE(files.selectedCount(), 3);
}

// Rows give the typed text, the folder and mask the list should end with, the items it should
// show, the item to be current, and the error shown. <root> stands for the temporary folder and is
// replaced in the test.
void MainWindowTest::applyTypedPath_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("focusedItem");
    QTest::addColumn<QString>("error");

    const QStringList rootItems = {QStringLiteral("a.vnr"), QStringLiteral("B.VNR")};
    const QStringList subItems = {QStringLiteral("w.vnr"), QStringLiteral("z.vnr")};
    const QString vnr = QStringLiteral("*.vnr");
    QTest::newRow("absolute folder") << QStringLiteral("<root>/sub") << QStringLiteral("sub") << vnr << subItems
                                     << QString() << QString();
    QTest::newRow("relative folder") << QStringLiteral("sub/") << QStringLiteral("sub") << vnr << subItems << QString()
                                     << QString();
    // sub/.. resolves back to the temporary folder itself, which the empty folder column names.
    QTest::newRow("parent folder") << QStringLiteral("sub/..") << QString() << vnr << rootItems << QString()
                                   << QString();
    QTest::newRow("wildcard") << QStringLiteral("sub/*.it") << QStringLiteral("sub") << QStringLiteral("*.it")
                              << QStringList{QStringLiteral("x.it"), QStringLiteral("Y.IT")} << QString() << QString();
    QTest::newRow("wildcard alone") << QStringLiteral("?.txt") << QString() << QStringLiteral("?.txt")
                                    << QStringList{QStringLiteral("c.txt")} << QString() << QString();
    // A file names its folder, keeps the current mask, and becomes the current item.
    QTest::newRow("file") << QStringLiteral("<root>/sub/z.vnr") << QStringLiteral("sub") << vnr << subItems
                          << QStringLiteral("z.vnr") << QString();
    // Refused text leaves the list on its folder and mask and shows the error quoting the text as
    // typed.
    QTest::newRow("nonsense") << QStringLiteral("no/such/place") << QString() << vnr << rootItems << QString()
                              << QStringLiteral("The folder or file \"no/such/place\" does not exist.");
    QTest::newRow("wildcard in a missing folder")
        << QStringLiteral("nowhere/*.it") << QString() << vnr << rootItems << QString()
        << QStringLiteral("The folder or file \"nowhere/*.it\" does not exist.");
    QTest::newRow("empty") << QString() << QString() << vnr << rootItems << QString() << QString();
}

void MainWindowTest::applyTypedPath() {
    QFETCH(QString, typed);
    QFETCH(QString, folder);
    QFETCH(QString, mask);
    QFETCH(QStringList, items);
    QFETCH(QString, focusedItem);
    QFETCH(QString, error);

    QVERIFY(QDir().mkdir(path(QStringLiteral("sub"))));
    QVERIFY(QDir().mkdir(path(QStringLiteral("sub.vnr"))));
    for (const char* name :
         {"a.vnr", "B.VNR", "c.txt", ".hidden.vnr", "sub/x.it", "sub/Y.IT", "sub/w.vnr", "sub/z.vnr"})
        write(QString::fromUtf8(name), "x");
    makeWindow();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Kept to show that applying a relative path resolves it without changing the process's
    // working directory.
    const QString workingDirectory = QDir::currentPath();

    typed.replace(QStringLiteral("<root>"), path(QString()));
    source().setFocus();
    source().setText(typed);
    QTest::keyClick(&source(), Qt::Key_Return);

    QCOMPARE(canonical(list().directory()), canonical(path(folder)));
    QCOMPARE(QDir::currentPath(), workingDirectory);
    QCOMPARE(list().mask(), mask);
    QCOMPARE(itemsOf(list()), items);
    if (!focusedItem.isEmpty())
        QCOMPARE(list().currentIndex().data().toString(), focusedItem);
    // Applying a path never carries a selection over.
    QCOMPARE(list().selectedCount(), 0);
    QCOMPARE(m_dialogs->errors, error.isEmpty() ? QStringList() : QStringList{error});
    // Applied text hands the keyboard to the list; refused or empty text leaves it in the field.
    const bool applied = error.isEmpty() && !typed.isEmpty();
    QCOMPARE(QApplication::focusWidget(), applied ? static_cast<QWidget*>(&list()) : &source());
    // The field keeps the text as typed, not a cleaned or resolved form.
    QCOMPARE(source().text(), typed);
}

void MainWindowTest::sourceChooser_data() {
    QTest::addColumn<bool>("chosen");
    QTest::newRow("folder chosen") << true;
    QTest::newRow("cancelled") << false;
}

// The fake chooser answers from the folders queue, where nullopt stands for Cancel.
void MainWindowTest::sourceChooser() {
    QFETCH(bool, chosen);
    QVERIFY(QDir().mkdir(path(QStringLiteral("music"))));
    write(QStringLiteral("music/song.vnr"), "x");
    makeWindow();
    const QString before = source().text();
    const QString music = QDir::toNativeSeparators(path(QStringLiteral("music")));
    m_dialogs->folders.push_back(chosen ? std::optional<QString>(music) : std::nullopt);

    QTest::mouseClick(child("sourceBrowseButton"), Qt::LeftButton);
    QCOMPARE(m_dialogs->shown, QStringList{QStringLiteral("source chooser")});
    QCOMPARE(source().text(), chosen ? music : before);
    QCOMPARE(canonical(list().directory()), canonical(chosen ? music : path(QString())));
    // The temporary folder holds no .vnr file, only the folder music, so a cancelled chooser
    // leaves the list empty.
    QCOMPARE(itemsOf(list()), chosen ? QStringList{QStringLiteral("song.vnr")} : QStringList());
}

void MainWindowTest::destinationChooser_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("start");
    QTest::newRow("relative, folder chosen") << QStringLiteral("out") << true << QStringLiteral("sub/out");
    QTest::newRow("relative, cancelled") << QStringLiteral("out") << false << QStringLiteral("sub/out");
    QTest::newRow("empty: the list's folder") << QString() << true << QStringLiteral("sub");
}

// The start column is relative to the temporary folder: typed "out" with the list in sub starts
// the chooser at sub/out, and an empty field starts it at sub.
void MainWindowTest::destinationChooser() {
    QFETCH(QString, typed);
    QFETCH(bool, chosen);
    QFETCH(QString, start);
    QVERIFY(QDir().mkdir(path(QStringLiteral("sub"))));
    makeWindow();
    source().setText(path(QStringLiteral("sub")));
    QTest::keyClick(&source(), Qt::Key_Return);
    destination().setText(typed);
    const QString outputs = QDir::toNativeSeparators(path(QStringLiteral("new/outputs")));
    m_dialogs->folders.push_back(chosen ? std::optional<QString>(outputs) : std::nullopt);

    // The chooser opens at the destination as the run would take it: relative to the list's folder.
    QTest::mouseClick(child("destinationBrowseButton"), Qt::LeftButton);
    const QString sub = QDir::cleanPath(list().directory());
    QCOMPARE(
        m_dialogs->shown,
        QStringList{
            QStringLiteral("destination chooser at %1 from %2")
                .arg(QDir::toNativeSeparators(QDir::cleanPath(QDir(path(QString())).absoluteFilePath(start))), sub)});
    // A chosen folder replaces the field's text; Cancel leaves the text as typed.
    QCOMPARE(destination().text(), chosen ? outputs : typed);
}

void MainWindowTest::folderDialogCreatesFolders_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QStringList>("shown");

    const QString question = QStringLiteral("question [Confirm] The specified directory does not exist. Create it?");
    const QString error = QStringLiteral("error");
    // Rows give the text typed in the dialog, the answers to its questions, whether the disk
    // refuses to create folders, and the expected outcome and dialogs. A file is refused with an
    // error and no question; a path under a file is asked about and then fails.
    QTest::newRow("existing folder") << QStringLiteral("have") << QList<bool>{} << false << true << true
                                     << QStringList{};
    QTest::newRow("new folders, Yes") << QStringLiteral("new/deeper/still") << QList<bool>{true} << false << true
                                      << true << QStringList{question};
    QTest::newRow("new folder, No") << QStringLiteral("new") << QList<bool>{false} << false << false << false
                                    << QStringList{question};
    QTest::newRow("a file") << QStringLiteral("file.txt") << QList<bool>{} << false << false << false
                            << QStringList{error};
    QTest::newRow("under a file, Yes") << QStringLiteral("file.txt/sub") << QList<bool>{true} << false << false << false
                                       << QStringList{question, error};
    QTest::newRow("creation refused") << QStringLiteral("new") << QList<bool>{true} << true << false << false
                                      << QStringList{question, error};
}

void MainWindowTest::folderDialogCreatesFolders() {
    if (kUnderThreadSanitizer)
        QSKIP("Qt's folder model runs a thread that ThreadSanitizer cannot follow");
    QFETCH(QString, typed);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, refused);
    QFETCH(bool, accepted);
    QFETCH(bool, folderExists);
    QFETCH(QStringList, shown);
    QVERIFY(QDir().mkdir(path(QStringLiteral("have"))));
    write(QStringLiteral("file.txt"), "x");
    for (bool answer : answers)
        m_dialogs->answers.push_back(answer);
    // Makes the test file system fail every folder creation, which the creation refused row needs.
    m_disk->refuseDirectories = refused;

    // Typed text is relative to the base, here the temporary folder, not the working directory.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    zendrow::ui::FolderDialog dialog(path(QString()), path(QString()), *m_dialogs, *m_disk);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Directory"));
    QCOMPARE(canonical(dialog.folder()), canonical(path(QString())));
    dialog.show();
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("folderEdit"));
    QVERIFY(edit);
    edit->setText(QDir::toNativeSeparators(typed));
    // accept() runs the dialog's own checks directly, with no button click.
    dialog.accept();

    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(QFileInfo(path(typed)).isDir(), folderExists);
    QCOMPARE(m_dialogs->shown, shown);
    // Folders are made through the window's file system, not behind its back.
    const bool asked = answers.contains(true);
    // One creation request for a Yes, however many levels deep: new/deeper/still is made by a
    // single call.
    QCOMPARE(m_disk->createdDirectories.size(), asked ? std::size_t(1) : std::size_t(0));
    // The refusal's error ends in the permission message, with the dialog's full stop.
    if (refused)
        QVERIFY2(m_dialogs->errors.first().endsWith(QStringLiteral(": Permission denied.")),
                 qPrintable(m_dialogs->errors.first()));
    if (accepted)
        QCOMPARE(canonical(dialog.folder()), canonical(path(typed)));
}

// The folder's start is games/rips/src, with sixty siblings a00 to a59 beside rips, so the tree
// must scroll to show it.
void MainWindowTest::folderDialogShowsItsStart() {
    if (kUnderThreadSanitizer)
        QSKIP("Qt's folder model runs a thread that ThreadSanitizer cannot follow");
    // A start a few levels down, below enough folders that the top of the tree cannot show it.
    QString start = path(QStringLiteral("games/rips"));
    QVERIFY(QDir().mkpath(start));
    for (int i = 0; i < 60; ++i)
        QVERIFY(QDir().mkdir(path(QStringLiteral("games/a%1").arg(i, 2, 10, QLatin1Char('0')))));
    start += QStringLiteral("/src");
    QVERIFY(QDir().mkdir(start));

    zendrow::ui::FolderDialog dialog(start, path(QString()), *m_dialogs, *m_disk);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("folderTree"));
    QVERIFY(tree);
    QTRY_VERIFY(tree->currentIndex().isValid());
    // Once the folders above the start have all arrived, the start is in view.
    const QModelIndex games = tree->currentIndex().parent().parent();
    // QFileSystemModel fills in the background; 61 rows are the sixty a-folders plus rips.
    QTRY_COMPARE_WITH_TIMEOUT(tree->model()->rowCount(games), 61, 10000);
    // A short wait gives the view time to act on the newly arrived rows before the visibility
    // check.
    QTest::qWait(50);
    QVERIFY(tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())));
    QCOMPARE(canonical(tree->currentIndex().data(QFileSystemModel::FilePathRole).toString()), canonical(start));
    QCOMPARE(canonical(dialog.folder()), canonical(start));
}

void MainWindowTest::enterInDestination_data() {
    QTest::addColumn<bool>("selected");
    QTest::newRow("Convert enabled") << true;
    QTest::newRow("Convert disabled") << false;
}

// Return in the destination field hands focus to Convert only when Convert is enabled, and never
// starts a run.
void MainWindowTest::enterInDestination() {
    QFETCH(bool, selected);
    write(QStringLiteral("a.vnr"), "a");
    makeWindow();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    list().setItemSelected(0, selected);
    destination().setFocus();
    QTest::keyClick(&destination(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), selected ? static_cast<QWidget*>(&convert()) : &destination());
    QVERIFY(m_dialogs->shown.isEmpty());
}

void MainWindowTest::dropOnWindow_data() {
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("a folder") << QStringList{QStringLiteral("sub")} << QStringList{};
    QTest::newRow("files") << QStringList{QStringLiteral("sub/z.vnr"), QStringLiteral("sub/x.vnr")}
                           << QStringList{QStringLiteral("x.vnr"), QStringLiteral("z.vnr")};
    QTest::newRow("a file the list does not show") << QStringList{QStringLiteral("sub/notes.txt")} << QStringList{};
}

// Everything is selected first, so the test can show that no selection carries over to the dropped
// files' folder.
void MainWindowTest::dropOnWindow() {
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, selected);
    QVERIFY(QDir().mkdir(path(QStringLiteral("sub"))));
    for (const char* name : {"a.vnr", "sub/x.vnr", "sub/y.vnr", "sub/z.vnr", "sub/notes.txt"})
        write(QString::fromUtf8(name), "x");
    makeWindow();
    list().selectAll();

    QList<QUrl> urls;
    for (const QString& name : dropped)
        urls << QUrl::fromLocalFile(path(name));
    QMimeData data;
    data.setUrls(urls);
    // The enter event must be accepted, or a real drag would never deliver the drop.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window.get(), &drop);

    QCOMPARE(canonical(list().directory()), canonical(path(QStringLiteral("sub"))));
    QCOMPARE(source().text(), QDir::toNativeSeparators(path(QStringLiteral("sub"))));
    QStringList selectedNow;
    for (int i = 0; i < list().itemCount(); ++i) {
        if (list().isItemSelected(i))
            selectedNow << list().itemText(i);
    }
    // Dropped files are selected in list order: z.vnr and x.vnr dropped in that order show as
    // x.vnr, z.vnr. A file the mask hides changes the folder but selects nothing.
    QCOMPARE(selectedNow, selected);
    QCOMPARE(status().simpleText(), QStringLiteral("%1 file(s) selected").arg(selected.size()));
    QVERIFY(m_dialogs->shown.isEmpty());
}

void MainWindowTest::startWithPathArgument_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("sourceText");
    QTest::addColumn<QStringList>("errors");
    QTest::newRow("a folder") << QStringLiteral("<root>/music") << QStringLiteral("music")
                              << QStringLiteral("<root>/music") << QStringList{};
    QTest::newRow("a relative folder") << QStringLiteral("music") << QStringLiteral("music") << QStringLiteral("music")
                                       << QStringList{};
    QTest::newRow("a file") << QStringLiteral("<root>/music/song.vnr") << QStringLiteral("music")
                            << QStringLiteral("<root>/music/song.vnr") << QStringList{};
    QTest::newRow("nothing there: the working directory")
        << QStringLiteral("<root>/gone") << QString() << QStringLiteral("<root>")
        << QStringList{QStringLiteral("The folder or file \"<root>/gone\" does not exist.")};
}

// The argument is resolved as the window starts: a folder or a file's folder is listed and kept in
// the source field as given, while a missing path falls back to the working directory with an
// error.
void MainWindowTest::startWithPathArgument() {
    QFETCH(QString, argument);
    QFETCH(QString, folder);
    QFETCH(QString, sourceText);
    QFETCH(QStringList, errors);
    QVERIFY(QDir().mkdir(path(QStringLiteral("music"))));
    write(QStringLiteral("music/song.vnr"), "x");
    // The temporary folder in native form, with its trailing separator dropped.
    const QString root = QDir::toNativeSeparators(path(QString()).chopped(1));
    argument.replace(QStringLiteral("<root>"), root);
    sourceText.replace(QStringLiteral("<root>"), root);
    errors.replaceInStrings(QStringLiteral("<root>"), root);

    m_window = std::make_unique<MainWindow>(*m_dialogs, *m_disk, argument);
    m_window->show();
    QCOMPARE(canonical(list().directory()), canonical(path(folder)));
    QCOMPARE(source().text(), sourceText);
    QCOMPARE(m_dialogs->errors, errors);
}

void MainWindowTest::startWithPreloadedFolder_data() {
    QTest::addColumn<QString>("preloaded");
    QTest::addColumn<bool>("used");
    QTest::newRow("the start folder") << QStringLiteral("music") << true;
    QTest::newRow("the start folder, with a separator") << QStringLiteral("music/") << true;
    QTest::newRow("another folder") << QStringLiteral("other") << false;
}

// The preload reads one folder ahead; the window takes it only for the folder it starts in, with
// or without a trailing separator.
void MainWindowTest::startWithPreloadedFolder() {
    QFETCH(QString, preloaded);
    QFETCH(bool, used);
    QVERIFY(QDir().mkdir(path(QStringLiteral("music"))));
    QVERIFY(QDir().mkdir(path(QStringLiteral("other"))));
    write(QStringLiteral("music/b.vnr"), "x");
    write(QStringLiteral("music/A.vnr"), "x");
    write(QStringLiteral("other/c.vnr"), "x");
    zendrow::ui::FolderPreload preload(*m_disk, *m_dir / preloaded.toStdString());
    m_window = std::make_unique<MainWindow>(*m_dialogs, *m_disk, path(QStringLiteral("music")), &preload);
    QTRY_COMPARE(itemsOf(list()), QStringList({QStringLiteral("A.vnr"), QStringLiteral("b.vnr")}));
    // What was read ahead is taken once, by the first listing only.
    std::vector<std::string> names;
    // take gives true only while an unused result is still waiting. The used preload has already
    // been taken and answers false; the other folder's preload was never taken and answers true.
    QCOMPARE(preload.take(*m_dir / preloaded.toStdString(), "*.vnr", names), !used);
}

// A large start folder does not hold up the window: it shows, says the folder is being read, and
// fills the list once it has been.
void MainWindowTest::windowShowsBeforeTheFolderIsRead() {
    QVERIFY(QDir().mkdir(path(QStringLiteral("music"))));
    write(QStringLiteral("music/b.vnr"), "x");
    write(QStringLiteral("music/A.vnr"), "x");
    // Holds the fake disk's listing of music, so the read-ahead stays pending until release.
    m_disk->holdListing("music");
    zendrow::ui::FolderPreload preload(*m_disk, *m_dir / "music");
    // Declared after the preload, so at scope end it runs first, before the preload is destroyed.
    const auto closeFirst = closeBeforePreload();
    makeWindowWithPreload(path(QStringLiteral("music")), preload);
    QVERIFY(list().isLoading());
    QCOMPARE(list().itemCount(), 0);
    QCOMPARE(status().simpleText(), QStringLiteral("Reading the folder..."));
    QCOMPARE(source().text(), path(QStringLiteral("music")));
    // The destination is filled at once from the start folder, without waiting for the listing.
    QCOMPARE(canonical(destination().text()), canonical(path(QStringLiteral("music"))));

    m_disk->release();
    QTRY_VERIFY(!list().isLoading());
    QCOMPARE(itemsOf(list()), QStringList({QStringLiteral("A.vnr"), QStringLiteral("b.vnr")}));
    QCOMPARE(canonical(list().directory()), canonical(path(QStringLiteral("music"))));
    QCOMPARE(status().simpleText(), QStringLiteral("0 file(s) selected"));
    QVERIFY(m_dialogs->shown.isEmpty());
}

void MainWindowTest::folderChosenWhileLoadingWins_data() {
    QTest::addColumn<bool>("typed");
    QTest::newRow("typed in the source field") << true;
    QTest::newRow("from the source chooser") << false;
}

// The start folder still being read is superseded by a folder the user chooses meanwhile: the
// reading's late answer changes nothing.
void MainWindowTest::folderChosenWhileLoadingWins() {
    QFETCH(bool, typed);
    QVERIFY(QDir().mkdir(path(QStringLiteral("music"))));
    QVERIFY(QDir().mkdir(path(QStringLiteral("other"))));
    write(QStringLiteral("music/a.vnr"), "x");
    write(QStringLiteral("other/c.vnr"), "x");
    m_disk->holdListing("music");
    zendrow::ui::FolderPreload preload(*m_disk, *m_dir / "music");
    const auto closeFirst = closeBeforePreload();
    makeWindowWithPreload(path(QStringLiteral("music")), preload);
    QVERIFY(list().isLoading());

    const QString other = path(QStringLiteral("other"));
    if (typed) {
        source().setText(other);
        QTest::keyClick(&source(), Qt::Key_Return);
    } else {
        m_dialogs->folders.push_back(other);
        QTest::mouseClick(child<QPushButton>("sourceBrowseButton"), Qt::LeftButton);
    }
    // No QTRY: the chosen folder is listed synchronously and ends the loading state at once.
    QVERIFY(!list().isLoading());
    QCOMPARE(itemsOf(list()), QStringList{QStringLiteral("c.vnr")});
    QCOMPARE(status().simpleText(), QStringLiteral("0 file(s) selected"));

    // Counting listings shows when the held listing of music has finally run.
    const int listed = m_disk->listings;
    m_disk->release();
    QTRY_VERIFY(m_disk->listings > listed);
    // The reading's answer arrives as an event after its listing; give it every chance to land.
    QTest::qWait(100);
    QCOMPARE(itemsOf(list()), QStringList{QStringLiteral("c.vnr")});
    QCOMPARE(canonical(list().directory()), canonical(other));
    QCOMPARE(source().text(), other);
    QVERIFY(!m_dialogs->shown.contains(QStringLiteral("error")));
}

// The destination out does not exist; the queued No answers the question to create it.
void MainWindowTest::runAnsweredNoChangesNothing() {
    write(QStringLiteral("a.vnr"), container(16, itModule("Song")));
    makeWindow();
    list().setItemSelected(0, true);
    destination().setText(QStringLiteral("out"));
    m_dialogs->answers.push_back(false);

    convertAndWait();
    QCOMPARE(m_dialogs->shown,
             QStringList{QStringLiteral("question [Confirm] Destination folder does not exist. Create it?")});
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("out"))));
    // Answering No ends the run before any file is opened.
    QCOMPARE(m_disk->opened.load(), 0);
    QVERIFY(convert().isVisible());
    QVERIFY(!progress().isVisible());
    QVERIFY(status().simplePanel());
    QVERIFY(!m_window->isRunning());
    // The selection survives the cancelled run.
    QCOMPARE(status().simpleText(), QStringLiteral("1 file(s) selected"));
}

// A queued Yes creates out, converts the one file, and names the output from the module's title
// Song.
void MainWindowTest::runAnsweredYesCreatesAndConverts() {
    const Bytes module = itModule("Song");
    write(QStringLiteral("a.vnr"), container(16, module));
    makeWindow();
    list().setItemSelected(0, true);
    destination().setText(QStringLiteral("out"));
    m_dialogs->answers.push_back(true);

    convertAndWait();
    QCOMPARE(m_dialogs->shown,
             QStringList({QStringLiteral("question [Confirm] Destination folder does not exist. Create it?"),
                          QStringLiteral("summary")}));
    QCOMPARE(m_dialogs->summaries, QStringList{QStringLiteral("1 file(s) converted succesfully,\n0 file(s) skipped.")});
    QCOMPARE(m_dialogs->summaryDetails, QStringList{QString()});
    QCOMPARE(read(QStringLiteral("out/Song.it")), module);
}

// The working directory is elsewhere while the list shows games/data, so a relative destination
// must resolve beside the listed files.
void MainWindowTest::relativeDestinationFollowsTheList() {
    // The working directory is one folder, the list shows another: "out" is beside the list's files.
    QVERIFY(QDir().mkpath(path(QStringLiteral("games/data/out"))));
    QVERIFY(QDir().mkdir(path(QStringLiteral("elsewhere"))));
    const Bytes module = s3mModule("Tune");
    write(QStringLiteral("games/data/a.vnr"), container(20, module));
    QVERIFY(QDir::setCurrent(path(QStringLiteral("elsewhere"))));
    makeWindow();
    source().setText(path(QStringLiteral("games/data")));
    QTest::keyClick(&source(), Qt::Key_Return);
    list().setItemSelected(0, true);
    destination().setText(QStringLiteral("out"));
    // Makes the fake summary dialog choose Open Folder.
    m_dialogs->openFolderFromSummary = true;

    convertAndWait();
    QCOMPARE(m_dialogs->shown, QStringList({QStringLiteral("summary"), QStringLiteral("open folder")}));
    QCOMPARE(read(QStringLiteral("games/data/out/Tune.s3m")), module);
    QCOMPARE(canonical(QDir::currentPath()), canonical(path(QStringLiteral("elsewhere"))));
    QCOMPARE(m_dialogs->openedFolders,
             QStringList{QDir::toNativeSeparators(list().absolutePath(QStringLiteral("out")))});
}

// Rows give the naming choice, whether b.vnr is deleted after listing, the counter panels and
// summary start seen at the summary, and the outputs.
void MainWindowTest::runOutcomes_data() {
    QTest::addColumn<bool>("fromSourceFiles");
    QTest::addColumn<bool>("deleteSecond");
    QTest::addColumn<QString>("converted");
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<QString>("summaryStart");
    QTest::addColumn<QStringList>("outputs");

    // Files, in list order: a.vnr (IT "Alpha"), b.vnr (S3M "Beta"), c.vnr (no module),
    // d.vnr (IT "Delta", left unselected).
    QTest::newRow("one of three skipped")
        << false << false << QStringLiteral("Converted: 2") << QStringLiteral("Skipped: 1")
        << QStringLiteral("2 file(s) converted succesfully,\n1 file(s) skipped.")
        << QStringList{QStringLiteral("Alpha.it"), QStringLiteral("Beta.s3m")};
    QTest::newRow("named from source files")
        << true << false << QStringLiteral("Converted: 2") << QStringLiteral("Skipped: 1")
        << QStringLiteral("2 file(s) converted succesfully,\n1 file(s) skipped.")
        << QStringList{QStringLiteral("a.it"), QStringLiteral("b.s3m")};
    // A deleted file counts as failed, with its name and reason after the usual two lines.
    QTest::newRow("a file gone since it was listed")
        << false << true << QStringLiteral("Converted: 1") << QStringLiteral("Skipped: 1")
        << QStringLiteral("1 file(s) converted succesfully,\n1 file(s) skipped.\n1 file(s) failed:\nb.vnr: ")
        << QStringList{QStringLiteral("Alpha.it")};
}

void MainWindowTest::runOutcomes() {
    QFETCH(bool, fromSourceFiles);
    QFETCH(bool, deleteSecond);
    QFETCH(QString, converted);
    QFETCH(QString, skipped);
    QFETCH(QString, summaryStart);
    QFETCH(QStringList, outputs);

    QVERIFY(QDir().mkdir(path(QStringLiteral("out"))));
    write(QStringLiteral("a.vnr"), container(16, itModule("Alpha")));
    write(QStringLiteral("b.vnr"), container(40, s3mModule("Beta")));
    write(QStringLiteral("c.vnr"), Bytes(300, 'n'));
    write(QStringLiteral("d.vnr"), container(16, itModule("Delta")));
    makeWindow();
    if (fromSourceFiles)
        clickRadio("sourceNamesButton");
    destination().setText(QStringLiteral("out"));
    selectOnly({0, 1, 2});
    if (deleteSecond)
        QVERIFY(QFile::remove(path(QStringLiteral("b.vnr"))));
    // Taken while idle, so the run-time widgets can be compared with the place Convert held.
    const QRect buttonPlace = convert().geometry();

    // What the user sees while the summary is up.
    struct {
        bool progressInPlace = false, buttonHidden = false, busyListOnly = false;
        QStringList panels;
        int progress = -1, maximum = -1;
    } seen;
    // Runs while the summary is shown, the last moment of the run's display before the window goes
    // back to idle.
    m_dialogs->onSummary = [&] {
        // The progress bar and Stop share the Convert button's place.
        const QRect stopPlace = child("stopButton")->geometry();
        // The bar starts at Convert's top left corner, Stop ends at its right edge, both have its
        // height, and the bar ends left of Stop.
        seen.progressInPlace =
            progress().isVisible() && child("stopButton")->isVisible() &&
            progress().geometry().left() == buttonPlace.left() && progress().geometry().top() == buttonPlace.top() &&
            progress().height() == buttonPlace.height() && stopPlace.right() == buttonPlace.right() &&
            stopPlace.height() == buttonPlace.height() && progress().geometry().right() < stopPlace.left();
        seen.buttonHidden = !convert().isVisible();
        // A null override cursor means the busy cursor was set only on some widgets, not for the
        // whole application.
        seen.busyListOnly = QApplication::overrideCursor() == nullptr;
        for (int i = 0; i < StatBar::kPanelCount; ++i)
            seen.panels << status().panelText(i);
        seen.progress = progress().value();
        seen.maximum = progress().maximum();
    };

    convertAndWait();
    QCOMPARE(m_dialogs->shown, QStringList{QStringLiteral("summary")});
    QVERIFY2(m_dialogs->summaries.first().startsWith(summaryStart), qPrintable(m_dialogs->summaries.first()));
    QCOMPARE(seen.panels, QStringList({QStringLiteral("Selected: 3"), converted, skipped}));
    QVERIFY(seen.progressInPlace);
    QVERIFY(seen.buttonHidden);
    QVERIFY(seen.busyListOnly);
    QVERIFY(seen.maximum > 0);
    // At the summary the bar stands full, at a positive maximum.
    QCOMPARE(seen.progress, seen.maximum);

    QStringList written = QDir(path(QStringLiteral("out"))).entryList(QDir::Files, QDir::Name);
    QCOMPARE(written, outputs);
    // The count includes b.vnr's attempt in the row where it was deleted.
    QCOMPARE(m_disk->opened.load(), 3); // the unselected d.vnr is never read

    // Back to idle once the summary is closed.
    QVERIFY(convert().isVisible());
    QCOMPARE(convert().geometry(), buttonPlace);
    QVERIFY(!progress().isVisible());
    QCOMPARE(progress().value(), 0);
    QVERIFY(status().simplePanel());
    // The busy cursor is taken off the list again.
    QVERIFY(!list().testAttribute(Qt::WA_SetCursor));
    QCOMPARE(status().simpleText(), QStringLiteral("3 file(s) selected"));
}

// Output names are raw bytes: a title with a separator cannot name a file, so the output falls
// back to the source file's own bytes, as it does when names come from source files.
void MainWindowTest::nameNotUtf8_data() {
    QTest::addColumn<Bytes>("title");
    QTest::addColumn<bool>("fromSourceFiles");
    QTest::addColumn<Bytes>("output");
    QTest::newRow("titled") << Bytes("Musik") << false << Bytes("Musik.it");
    QTest::newRow("no usable title: named after the file's own bytes") << Bytes("a/b") << false << Bytes("M\xdcSIK.it");
    QTest::newRow("from source files") << Bytes("Musik") << true << Bytes("M\xdcSIK.it");
}

void MainWindowTest::nameNotUtf8() {
#ifndef Q_OS_LINUX
    QSKIP("only POSIX file systems hold names that are not valid UTF-8");
#endif
    QFETCH(Bytes, title);
    QFETCH(bool, fromSourceFiles);
    QFETCH(Bytes, output);
    // A Latin-1 name from old media.
    const Bytes module = itModule(title);
    // Written through a byte string so the non-UTF-8 byte goes into the name unchanged, which a
    // QString path would not do.
    writeFile(m_dir->str() + "/M\xdcSIK.vnr", container(16, module));
    QVERIFY(QDir().mkdir(path(QStringLiteral("out"))));
    makeWindow();
    // The list shows the undecodable byte as the replacement character U+FFFD, while the run keeps
    // the original bytes.
    QCOMPARE(itemsOf(list()), QStringList{QStringLiteral("M\uFFFDSIK.vnr")});
    if (fromSourceFiles)
        clickRadio("sourceNamesButton");
    list().setItemSelected(0, true);
    destination().setText(QStringLiteral("out"));

    convertAndWait();
    QCOMPARE(m_dialogs->summaries, QStringList{QStringLiteral("1 file(s) converted succesfully,\n0 file(s) skipped.")});
    // filesIn compares the raw bytes of the output's name.
    QCOMPARE(filesIn(*m_dir / "out"), std::vector<std::string>{output});
    QCOMPARE(readFile(*m_dir / ("out/" + output)), module);
}

void MainWindowTest::summaryDetailsAndOpenFolder_data() {
    QTest::addColumn<int>("failing");
    QTest::addColumn<bool>("openFolder");
    QTest::addColumn<QString>("lastTextLine");
    QTest::newRow("none failed, OK") << 0 << false << QStringLiteral("1 file(s) skipped.");
    QTest::newRow("three failed, Open Folder") << 3 << true << QStringLiteral("f02.vnr: cannot open: ");
    QTest::newRow("twelve failed") << 12 << false << QStringLiteral("and 2 more");
}

// Rows: no failures with OK, three failures with Open Folder, and twelve failures, which overflow
// the ten the summary text lists.
void MainWindowTest::summaryDetailsAndOpenFolder() {
    QFETCH(int, failing);
    QFETCH(bool, openFolder);
    QFETCH(QString, lastTextLine);
    QVERIFY(QDir().mkdir(path(QStringLiteral("out"))));
    write(QStringLiteral("a.vnr"), container(16, itModule("Kept")));
    write(QStringLiteral("b.vnr"), "no module here");
    // These files are listed and then deleted, so each fails to open; b.vnr holds no module and is
    // skipped.
    for (int i = 0; i < failing; ++i)
        write(QStringLiteral("f%1.vnr").arg(i, 2, 10, QLatin1Char('0')), "x");
    makeWindow();
    list().selectAll();
    // Files gone since they were listed fail, each with its reason.
    for (int i = 0; i < failing; ++i)
        QVERIFY(QFile::remove(path(QStringLiteral("f%1.vnr").arg(i, 2, 10, QLatin1Char('0')))));
    destination().setText(QStringLiteral("out"));
    m_dialogs->openFolderFromSummary = openFolder;

    convertAndWait();
    QCOMPARE(m_dialogs->summaries.size(), 1);
    const QStringList text = m_dialogs->summaries.first().split(u'\n');
    // Twelve failures end the text with "and 2 more"; with none, the text ends at the skipped
    // line.
    QVERIFY2(text.last().startsWith(lastTextLine), qPrintable(text.last()));
    // The text lists the first ten; the details every failed file and its reason.
    const QStringList details = m_dialogs->summaryDetails.first().split(u'\n', Qt::SkipEmptyParts);
    // The details name every failed file in list order, with its reason, however many there are.
    QCOMPARE(details.size(), failing);
    for (int i = 0; i < failing; ++i)
        QVERIFY2(details.at(i).startsWith(QStringLiteral("f%1.vnr: cannot open: ").arg(i, 2, 10, QLatin1Char('0'))),
                 qPrintable(details.at(i)));
    QCOMPARE(m_dialogs->openedFolders,
             openFolder ? QStringList{QDir::toNativeSeparators(path(QStringLiteral("out")))} : QStringList());
}

// Rows: a destination whose creation fails before any file, and a disk error thrown while the
// second file is opened, after the first was written.
void MainWindowTest::runErrorReturnsToIdle_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("failMidRun");
    QTest::addColumn<QString>("errorStart");
    QTest::addColumn<QStringList>("outputs");

    QTest::newRow("destination cannot be created")
        << QStringLiteral("missing/out") << false << QStringLiteral("Cannot create the destination folder")
        << QStringList{};
    QTest::newRow("error in the middle of the run")
        << QStringLiteral("out") << true << QStringLiteral("The disk went away.")
        << QStringList{QStringLiteral("One.it")};
}

void MainWindowTest::runErrorReturnsToIdle() {
    QFETCH(QString, destination);
    QFETCH(bool, failMidRun);
    QFETCH(QString, errorStart);
    QFETCH(QStringList, outputs);

    write(QStringLiteral("a.vnr"), container(16, itModule("One")));
    write(QStringLiteral("b.vnr"), container(16, itModule("Two")));
    if (failMidRun) {
        QVERIFY(QDir().mkdir(path(destination)));
        // The hook runs before each open with the running count, so the second open throws.
        m_disk->beforeOpen = [](int count) {
            if (count == 2)
                throw std::runtime_error("The disk went away");
        };
    }
    makeWindow();
    this->destination().setText(destination);
    selectOnly({0, 1});
    m_dialogs->answers.push_back(true);
    bool idleWhenShown = false;
    // Recorded while the error is shown, to check that the window was already back to idle by
    // then.
    m_dialogs->onError = [&] { idleWhenShown = status().simplePanel() && !progress().isVisible(); };

    convertAndWait();
    QCOMPARE(m_dialogs->errors.size(), 1);
    QVERIFY2(m_dialogs->errors.first().startsWith(errorStart), qPrintable(m_dialogs->errors.first()));
    // The shown error ends with a full stop that the thrown message lacked.
    QVERIFY(m_dialogs->errors.first().endsWith(u'.'));
    QVERIFY(m_dialogs->summaries.isEmpty());
    QVERIFY(idleWhenShown);
    QVERIFY(convert().isVisible());
    QVERIFY(!progress().isVisible());
    QCOMPARE(progress().value(), 0);
    QVERIFY(status().simplePanel());
    QVERIFY(!m_window->isRunning());
    QCOMPARE(QDir(path(QStringLiteral("out"))).entryList(QDir::Files), outputs);

    // The window carries on, and another run works.
    m_disk->beforeOpen = nullptr;
    this->destination().setText(QStringLiteral("out2"));
    m_dialogs->answers.push_back(true);
    QCOMPARE(status().simpleText(), QStringLiteral("2 file(s) selected"));
    convertAndWait();
    QCOMPARE(m_dialogs->summaries.size(), 1);
}

// Closing while a file is in hand is refused; the run is stopped, its summary is shown while the
// window is still visible, and the window closes afterwards.
void MainWindowTest::closeDuringRun() {
    for (const char* name : {"a.vnr", "b.vnr", "c.vnr"})
        write(QString::fromUtf8(name), container(16, itModule(name)));
    QVERIFY(QDir().mkdir(path(QStringLiteral("out"))));
    makeWindow();
    MainWindow& window = *m_window;
    destination().setText(QStringLiteral("out"));
    selectOnly({0, 1, 2});
    // Holds the run when the first file is opened.
    m_disk->holdAt(1);
    bool visibleAtSummary = false;
    m_dialogs->onSummary = [&] { visibleAtSummary = window.isVisible(); };

    QTest::mouseClick(&convert(), Qt::LeftButton);
    QTRY_VERIFY(m_disk->holding());
    QVERIFY(!window.close()); // refused while a file is in hand
    QVERIFY(window.isVisible());
    m_disk->release();

    // The run stops, the user sees what was done, then the window closes.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 20000);
    QCOMPARE(m_dialogs->summaries.size(), 1);
    QVERIFY(visibleAtSummary);
    const QString summary = m_dialogs->summaries.first();
    const QStringList written = outputsIn(QStringLiteral("out"));
    // Whether the held file was finished before the stop took effect decides how many outputs
    // exist, so the expected count follows them: none written gives "Stopped before 3", one
    // written gives "Stopped before 2".
    QVERIFY2(summary.endsWith(QStringLiteral("\nStopped before %1 file(s).").arg(3 - written.size())),
             qPrintable(summary));
    QCOMPARE(m_disk->opened.load(), 1); // no other file is started
    QVERIFY(written.size() <= 1);
    if (!written.isEmpty())
        QCOMPARE(read(QStringLiteral("out/") + written.first()), itModule("a.vnr"));
}

// Holds the run at the second file, checks that the window still paints, resizes and answers, and
// changes options that must apply only from the next file.
void MainWindowTest::runStaysLive() {
    const Bytes alpha = itModule("Alpha"), beta = itModule("Beta"), gamma = itModule("Gamma");
    write(QStringLiteral("a.vnr"), container(16, alpha));
    write(QStringLiteral("b.vnr"), container(16, beta));
    write(QStringLiteral("c.vnr"), container(16, gamma));
    QVERIFY(QDir().mkdir(path(QStringLiteral("out"))));
    makeWindow();
    MainWindow& window = *m_window;
    destination().setText(QStringLiteral("out"));
    selectOnly({0, 1, 2});
    m_disk->holdAt(2);

    QTest::mouseClick(&convert(), Qt::LeftButton);
    QTRY_VERIFY(m_disk->holding());
    // The run stands still in b.vnr on its own thread: the window paints, resizes and answers.
    QVERIFY(window.isRunning());
    QTRY_COMPARE(status().panelText(1), QStringLiteral("Converted: 1"));
    QVERIFY(progress().isVisible());
    QVERIFY(child("stopButton")->isVisible());
    QVERIFY(!convert().isVisible());
    QVERIFY(!source().isEnabled());
    QVERIFY(destination().isEnabled());
    // One file of three done puts the bar at a third of its maximum.
    QCOMPARE(progress().value(), progress().maximum() / 3);
    QCOMPARE(list().cursor().shape(), Qt::BusyCursor);
    QCOMPARE(progress().cursor().shape(), Qt::BusyCursor);
    QVERIFY(destination().cursor().shape() != Qt::BusyCursor);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    const QSize before = window.size();
    window.resize(before + QSize(40, 30));
    QTRY_COMPARE(window.size(), before + QSize(40, 30));
    QVERIFY(!window.grab().isNull());
    // A change made now applies from the next file on.
    clickRadio("sourceNamesButton");
    list().setItemSelected(1, true);
    m_disk->release();

    QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);
    QCOMPARE(m_dialogs->summaries, QStringList{QStringLiteral("3 file(s) converted succesfully,\n0 file(s) skipped.")});
    QCOMPARE(read(QStringLiteral("out/Alpha.it")), alpha);
    QCOMPARE(read(QStringLiteral("out/c.it")), gamma);
    QVERIFY(source().isEnabled());
    QVERIFY(!list().testAttribute(Qt::WA_SetCursor));
}

// Rows: the Stop button clicked, or Esc sent to the focused widget of the active window.
void MainWindowTest::stopDuringRun_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Stop pressed") << false;
    QTest::newRow("Esc") << true;
}

void MainWindowTest::stopDuringRun() {
    QFETCH(bool, byKey);
    for (const char* name : {"a.vnr", "b.vnr", "c.vnr", "d.vnr"})
        write(QString::fromUtf8(name), container(16, itModule(name)));
    QVERIFY(QDir().mkdir(path(QStringLiteral("out"))));
    makeWindow();
    MainWindow& window = *m_window;
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    destination().setText(QStringLiteral("out"));
    list().selectAll();
    m_disk->holdAt(2);
    QTest::mouseClick(&convert(), Qt::LeftButton);
    QTRY_VERIFY(m_disk->holding());

    auto& stop = *child<QPushButton>("stopButton");
    QCOMPARE(stop.text(), QStringLiteral("Stop"));
    if (byKey) {
        QCOMPARE(QApplication::activeWindow(), &window);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, Qt::Key_Escape);
    } else
        QTest::mouseClick(&stop, Qt::LeftButton);
    // A disabled, still-visible Stop shows that the request was heard while the held file is still
    // in hand.
    QTRY_VERIFY(!stop.isEnabled()); // a shortcut presses the button a moment later, as it shows
    QVERIFY(stop.isVisible());
    m_disk->release();
    QTRY_VERIFY_WITH_TIMEOUT(!window.isRunning(), 20000);

    // What was done is whole; what was not is not there at all. The first file may still be in
    // hand when Stop is heard (a loaded machine), and is then abandoned as cleanly as the second.
    const QStringList written = outputsIn(QStringLiteral("out"));
    // Each output is whole: a.vnr's module is titled "a.vnr", so its output a.vnr.it, with
    // chopped(3) dropping ".it", gives back the title to rebuild the expected bytes.
    QVERIFY2(written.size() <= 2, qPrintable(written.join(u' ')));
    for (const QString& output : written)
        QCOMPARE(read(QStringLiteral("out/") + output), itModule(output.chopped(3).toStdString()));
    QCOMPARE(m_dialogs->summaries.size(), 1);
    QVERIFY2(
        m_dialogs->summaries.first().endsWith(QStringLiteral("\nStopped before %1 file(s).").arg(4 - written.size())),
        qPrintable(m_dialogs->summaries.first()));
    // Only the first two files were ever opened; the stop kept the rest from starting.
    QCOMPARE(m_disk->opened.load(), 2);
    QVERIFY(convert().isVisible());
    QVERIFY(!stop.isVisible());
}

void MainWindowTest::progressWithinALongFile_data() {
    QTest::addColumn<bool>("stop");
    QTest::newRow("carries on") << false;
    QTest::newRow("stopped in the middle") << true;
}

// A long file held part way through its copy, so progress shows inside one file and Stop can
// abandon it half copied.
void MainWindowTest::progressWithinALongFile() {
    QFETCH(bool, stop);
    // A module of 150 MiB, mostly a hole, so that it is copied in several pieces.
    constexpr qint64 kSize = qint64{150} << 20;
    write(QStringLiteral("long.vnr"), container(16, itModule("Long")));
    {
        QFile file(path(QStringLiteral("long.vnr")));
        // Growing the file with resize leaves the new part as a hole, so little is really written
        // to disk.
        QVERIFY(file.resize(kSize));
    }
    QVERIFY(QDir().mkdir(path(QStringLiteral("out"))));
    makeWindow();
    destination().setText(QStringLiteral("out"));
    list().selectAll();
    // Holds the run at the second copy piece, when part of the file is already copied.
    m_disk->holdCopyAt(2);

    QTest::mouseClick(&convert(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(m_disk->holding(), 20000);
    // Part of the one file is done, and the bar shows it.
    QTRY_VERIFY(progress().value() > 0);
    QVERIFY(progress().value() < progress().maximum());
    if (stop)
        QTest::mouseClick(child("stopButton"), Qt::LeftButton);
    m_disk->release();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isRunning(), 60000);

    QCOMPARE(m_dialogs->summaries.size(), 1);
    if (stop) {
        // The file in hand is abandoned: nothing of it in the destination, not even a temporary.
        QCOMPARE(m_dialogs->summaries.first(),
                 QStringLiteral("0 file(s) converted succesfully,\n0 file(s) skipped.\nStopped before 1 file(s)."));
        QCOMPARE(outputsIn(QStringLiteral("out")), QStringList());
    } else {
        QCOMPARE(m_dialogs->summaries.first(), QStringLiteral("1 file(s) converted succesfully,\n0 file(s) skipped."));
        QCOMPARE(outputsIn(QStringLiteral("out")), QStringList{QStringLiteral("Long.it")});
        // The output is the whole file except its first 16 bytes.
        QCOMPARE(QFileInfo(path(QStringLiteral("out/Long.it"))).size(), kSize - 16);
    }
}

void MainWindowTest::runWithSeveralJobs_data() {
    QTest::addColumn<bool>("wholeFile");
    QTest::newRow("File start") << false;
    QTest::newRow("Whole file") << true;
}

// The window's run with several jobs shows exactly what one job shows: the same counters after each
// file, the same progress, the same summary, the same outputs under the same names.
void MainWindowTest::runWithSeveralJobs() {
    QFETCH(bool, wholeFile);
    QVERIFY(QDir().mkdir(path(QStringLiteral("in"))));
    auto names = std::make_shared<std::vector<std::string>>();
    for (int i = 0; i < 12; ++i) {
        // Titles repeat: files 0, 3, 6 and 9 are all Song, and the rest are T and i % 4, so output
        // names collide. File 5 holds no module.
        const std::string title = i % 3 == 0 ? "Song" : "T" + std::to_string(i % 4);
        const Bytes it = buildIt({.title = title});
        const Bytes xm = buildXm({.title = title});
        names->push_back("f" + std::to_string(10 + i) + ".vnr");
        write(QStringLiteral("in/") + QString::fromStdString(names->back()),
              i == 5 ? Bytes("no module")
                     : containerOf({{0, it}, {it.size() + 100, xm}}, it.size() + xm.size() + 300, std::uint32_t(i)));
    }
    const auto runWith = [&](int jobs) {
        const QString out = QStringLiteral("out%1").arg(jobs);
        if (!QDir().mkdir(path(out)))
            return QStringList{QStringLiteral("cannot make ") + out};
        // A DiskFileSystem of its own, so m_disk's holds and counters take no part in these runs.
        zendrow::DiskFileSystem disk;
        zendrow::ui::RunWorker worker(disk, zendrow::ui::RunSession::kProgressPerFile);
        worker.setList({*m_dir / "in", names, std::vector<bool>(names->size(), true)});
        zendrow::RunSetup settings;
        settings.file.search = wholeFile ? zendrow::SearchMode::WholeFile : zendrow::SearchMode::FileStart;
        settings.file.destination = *m_dir / out.toStdString();
        settings.run.jobs = jobs;
        worker.setSettings(settings);
        QStringList shown;
        connect(&worker, &zendrow::ui::RunWorker::started,
                [&](int n) { shown << QStringLiteral("started %1").arg(n); });
        connect(&worker, &zendrow::ui::RunWorker::fileFinished, [&] {
            const auto file = worker.takeFinishedFile();
            shown << (file ? QStringLiteral("%1 %2").arg(file->counts.converted).arg(file->counts.skipped)
                           : QStringLiteral("no file"));
        });
        connect(&worker, &zendrow::ui::RunWorker::progressInFile,
                [&](quint64 done, quint64 total) { shown << QStringLiteral("%1/%2").arg(done).arg(total); });
        worker.run();
        shown << worker.error() << QString::fromStdString(worker.report().summary());
        for (const QString& output : outputsIn(out))
            shown << output + QStringLiteral(" ") +
                         QString::number(qHash(QByteArray::fromStdString(read(out + u'/' + output))));
        return shown;
    };
    const QStringList one = runWith(1);
    // The one-job run must really have hit a name collision, or the comparisons would not test it.
    QVERIFY2(one.join(u'\n').contains(wholeFile ? QStringLiteral("Song (2).xm ") : QStringLiteral("Song.it.old ")),
             qPrintable(one.join(u'\n')));
    for (const int jobs : {2, 4})
        QCOMPARE(runWith(jobs), one);
}

// A listing is the session's run with listOnly: each file's modules come back with it, and nothing
// is written, not even the destination.
void MainWindowTest::listingThroughTheSession() {
    QVERIFY(QDir().mkdir(path(QStringLiteral("in"))));
    const Bytes it = buildIt({.title = "Song"});
    const Bytes xm = buildXm({.title = "Tune"});
    write(QStringLiteral("in/a.vnr"), containerOf({{0, it}, {it.size() + 100, xm}}, it.size() + xm.size() + 300, 1));
    write(QStringLiteral("in/b.vnr"), "no module");
    write(QStringLiteral("in/c.vnr"), container(16, buildIt({.title = "Other"})));
    auto names = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"a.vnr", "b.vnr", "c.vnr"});

    zendrow::ui::RunSession session(*m_disk);
    const zendrow::ui::RunList list{*m_dir / "in", names, {true, true, true}};
    zendrow::RunSetup settings;
    settings.file.search = zendrow::SearchMode::WholeFile;
    settings.file.destination = *m_dir / "out";
    settings.run.listOnly = true;
    QStringList found;
    int lastProgress = -1;
    int maximum = 0;
    bool finished = false;
    zendrow::RunReport report;
    connect(&session, &zendrow::ui::RunSession::fileFinished,
            [&](const zendrow::FileResult& result, const zendrow::RunCounts&) {
                QStringList modules;
                for (const zendrow::ModuleResult& module : result.modules)
                    modules << QString::fromStdString(std::filesystem::path(module.outputPath).filename().string());
                found << QString::fromStdString(result.itemName) + QStringLiteral(": ") + modules.join(u' ');
            });
    connect(&session, &zendrow::ui::RunSession::progressChanged, [&](int value, int max) {
        lastProgress = value;
        maximum = max;
    });
    connect(&session, &zendrow::ui::RunSession::finished, [&](const zendrow::RunReport& r, const QString& error) {
        report = r;
        finished = error.isEmpty();
        QVERIFY2(error.isEmpty(), qPrintable(error));
    });
    QVERIFY(session.start(list, settings));
    QVERIFY(session.isRunning());
    // A second start while one run is going is refused.
    QVERIFY(!session.start(list, settings));
    QTRY_VERIFY(!session.isRunning());
    QVERIFY(finished);
    QCOMPARE(found, QStringList({QStringLiteral("a.vnr: Song.it Tune.xm"), QStringLiteral("b.vnr: "),
                                 QStringLiteral("c.vnr: Other.it")}));
    // Progress runs to kProgressPerFile steps per file, so three files end at three times that
    // value.
    QCOMPARE(maximum, 3 * zendrow::ui::RunSession::kProgressPerFile);
    QCOMPARE(lastProgress, maximum);
    QVERIFY(report.listOnly);
    QCOMPARE(report.counts.found, 3);
    // Listing writes nothing: neither the destination folder nor any folder request to the file
    // system.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("out"))));
    QVERIFY(m_disk->createdDirectories.empty());
}

void MainWindowTest::searchOption_data() {
    QTest::addColumn<bool>("wholeFile");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("outputs");
    // a.vnr holds an IT module at its start; b.vnr an XM and a MOD module further in; c.vnr is an
    // Allegro packfile encrypted with the password "pw", holding an IT module packed with LZSS.
    QTest::newRow("File start") << false << QString() << QStringLiteral("Converted: 1")
                                << QStringLiteral("1 file(s) converted succesfully,\n2 file(s) skipped.")
                                << QStringList{QStringLiteral("Alpha.it")};
    // Modules are counted, as the command line counts them.
    QTest::newRow("Whole file") << true << QString() << QStringLiteral("Converted: 3")
                                << QStringLiteral("3 file(s) converted succesfully,\n1 file(s) skipped.")
                                << QStringList{QStringLiteral("Alpha.it"), QStringLiteral("Beta.xm"),
                                               QStringLiteral("Gamma.mod")};
    // With the password the encrypted packfile yields Delta as well: four modules from three
    // files, none skipped.
    QTest::newRow("Whole file with the archive password")
        << true << QStringLiteral("pw") << QStringLiteral("Converted: 4")
        << QStringLiteral("4 file(s) converted succesfully,\n0 file(s) skipped.")
        << QStringList{QStringLiteral("Alpha.it"), QStringLiteral("Beta.xm"), QStringLiteral("Delta.it"),
                       QStringLiteral("Gamma.mod")};
}

void MainWindowTest::searchOption() {
    QFETCH(bool, wholeFile);
    QFETCH(QString, password);
    QFETCH(QString, panel);
    QFETCH(QString, summary);
    QFETCH(QStringList, outputs);
    // Every output is expected to match one of these modules byte for byte, under its name.
    const std::map<QString, Bytes> modules = {
        {QStringLiteral("Alpha.it"), buildIt({.title = "Alpha"})},
        {QStringLiteral("Beta.xm"), buildXm({.title = "Beta"})},
        {QStringLiteral("Gamma.mod"), buildMod({.title = "Gamma"})},
        {QStringLiteral("Delta.it"), buildIt({.title = "Delta", .patterns = 2})},
    };
    const Bytes& xm = modules.at(QStringLiteral("Beta.xm"));
    const Bytes& mod = modules.at(QStringLiteral("Gamma.mod"));
    write(QStringLiteral("a.vnr"), container(16, modules.at(QStringLiteral("Alpha.it"))));
    // Both modules sit well past the file's start, so only the whole-file search finds them.
    write(QStringLiteral("b.vnr"),
          containerOf({{1000, xm}, {1000 + xm.size() + 300, mod}}, xm.size() + mod.size() + 2000));
    write(
        QStringLiteral("c.vnr"),
        allegroEncrypted(
            allegroPackfile({{.name = "SONG", .data = modules.at(QStringLiteral("Delta.it")), .packed = true}}), "pw"));
    QVERIFY(QDir().mkdir(path(QStringLiteral("out"))));
    makeWindow();
    QCOMPARE(child<QGroupBox>("searchGroup")->title(), QStringLiteral(" Search "));
    QCOMPARE(child<QRadioButton>("fileStartButton")->text(), QStringLiteral("File start"));
    QCOMPARE(child<QRadioButton>("wholeFileButton")->text(), QStringLiteral("Whole file"));
    QVERIFY(child<QRadioButton>("fileStartButton")->isChecked());
    // The password belongs to the whole-file search, and is taken only there.
    auto* passwordEdit = child<QLineEdit>("archivePasswordEdit");
    // The password field is masked, and it stays disabled until the whole-file search is chosen.
    QVERIFY(!passwordEdit->isEnabled());
    QCOMPARE(passwordEdit->echoMode(), QLineEdit::Password);
    if (wholeFile)
        clickRadio("wholeFileButton");
    QCOMPARE(child<QRadioButton>("wholeFileButton")->isChecked(), wholeFile);
    QCOMPARE(passwordEdit->isEnabled(), wholeFile);
    if (wholeFile)
        QTest::keyClicks(passwordEdit, password);
    destination().setText(QStringLiteral("out"));
    list().selectAll();
    QString panelAtSummary;
    // Read while the summary is shown, before the window returns to idle.
    m_dialogs->onSummary = [&] { panelAtSummary = status().panelText(1); };

    convertAndWait();
    QCOMPARE(m_dialogs->summaries, QStringList{summary});
    QCOMPARE(panelAtSummary, panel);
    QStringList written;
    for (const QFileInfo& output : QDir(path(QStringLiteral("out"))).entryInfoList(QDir::Files, QDir::Name)) {
        written << output.fileName();
        // contains is checked first, so at() never throws for an unexpected output name.
        QVERIFY2(modules.contains(output.fileName()) &&
                     read(QStringLiteral("out/") + output.fileName()) == modules.at(output.fileName()),
                 qPrintable(output.fileName()));
    }
    QCOMPARE(written, outputs);
}

void MainWindowTest::summaryBox_data() {
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("openFolder");
    QTest::newRow("OK, no details") << QString() << false;
    QTest::newRow("Open Folder, with details")
        << QStringLiteral("a.vnr: cannot open: gone\nb.vnr: cannot open: gone") << true;
}

// Shows the real summary box and answers it from a timer, checking its caption, text, details and
// the placement of its two buttons.
void MainWindowTest::summaryBox() {
    QFETCH(QString, details);
    QFETCH(bool, openFolder);
    // The real box, as the user sees it: answered once it shows.
    zendrow::ui::QtDialogs dialogs(*m_disk);
    struct {
        QString caption, text, detailedText;
        bool sameRow = false;
    } seen;
    // A zero timer fires once the box's modal event loop is running, since showSummary does not
    // return before then.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return; // no box: showSummary has already returned
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.detailedText = box->detailedText();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QAbstractButton* open = box->findChild<QAbstractButton*>(QStringLiteral("openFolderButton"));
        if (!ok || !open || open->text() != QStringLiteral("Open Folder")) {
            // Closes a box with the wrong buttons, so the test fails on its checks instead of
            // waiting forever.
            box->done(0);
            return;
        }
        // The two buttons count as one row when they share a parent and stand at the same height.
        seen.sameRow = ok->parentWidget() == open->parentWidget() && ok->y() == open->y();
        (openFolder ? open : ok)->click();
    });
    const bool chosen =
        dialogs.showSummary(QStringLiteral("1 file(s) converted succesfully,\n0 file(s) skipped."), details);
    QCOMPARE(chosen, openFolder);
    QCOMPARE(seen.caption, QStringLiteral("Conversion complete!"));
    QCOMPARE(seen.text, QStringLiteral("1 file(s) converted succesfully,\n0 file(s) skipped."));
    QCOMPARE(seen.detailedText, details);
    QVERIFY(seen.sameRow);
}

// Rows give a thrown message and the error text shown for it. A message ending in a letter or '?'
// gets a full stop, one ending in '.', ')' or '!' is shown as it is, and an empty one becomes the
// stock sentence.
void MainWindowTest::escapedErrorIsShown_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("Disk full") << QStringLiteral("Disk full.");
    QTest::newRow("full stop") << QStringLiteral("Done.") << QStringLiteral("Done.");
    QTest::newRow("question mark sorts after") << QStringLiteral("Why?") << QStringLiteral("Why?.");
    QTest::newRow("bracket sorts before") << QStringLiteral("Failed (5)") << QStringLiteral("Failed (5)");
    QTest::newRow("exclamation sorts before") << QStringLiteral("Stop!") << QStringLiteral("Stop!");
    QTest::newRow("empty") << QString() << QStringLiteral("An unexpected error occurred.");
}

void MainWindowTest::escapedErrorIsShown() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    ThrowingObject failing;
    failing.message = message;
    QEvent event(QEvent::User);
    // The event goes through the application, as every event of the window does.
    QCOMPARE(QCoreApplication::sendEvent(&failing, &event), false);
    QCOMPARE(m_dialogs->errors, QStringList{shown});
}

// Zendrow's own application object, not a plain QApplication, so the tests run under its handling
// of events and errors.
int main(int argc, char** argv) {
    zendrow::ui::ZendrowApplication app(argc, argv);
    MainWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"

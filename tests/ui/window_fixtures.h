#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QDir>
#include <QSettings>
#include <QObject>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QTest>

#include "engine/file_system.h"
#include "tests/support/temp_dir.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/zendrow_application.h"

namespace zendrow::test {

/// Answers the window's dialogs from queues and records what the user would have seen.
class ScriptedDialogs : public ui::Dialogs {
public:
    std::deque<bool> answers;
    std::deque<std::optional<QString>> folders;
    bool openFolderFromSummary = false; ///< the summary's answer: "Open Folder" (true) or OK
    QStringList shown;
    QStringList errors;
    QStringList summaries;
    QStringList summaryDetails;
    QStringList openedFolders;
    QStringList abouts; ///< the About box's caption, a new line, and its text
    /// Runs while the summary or an error box would be on screen.
    std::function<void()> onSummary;
    std::function<void()> onError;

    bool askYesNo(const QString& caption, const QString& text) override {
        shown << QStringLiteral("question [%1] %2").arg(caption, text);
        if (answers.empty()) {
            shown << QStringLiteral("unanswered question");
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool showSummary(const QString& text, const QString& details) override {
        shown << QStringLiteral("summary");
        summaries << text;
        summaryDetails << details;
        if (onSummary)
            onSummary();
        return openFolderFromSummary;
    }
    void showError(const QString& text) override {
        shown << QStringLiteral("error");
        errors << text;
        if (onError)
            onError();
    }
    std::optional<QString> chooseSourceFolder() override {
        shown << QStringLiteral("source chooser");
        return nextFolder();
    }
    std::optional<QString> chooseDestinationFolder(const QString& start, const QString& base) override {
        shown << QStringLiteral("destination chooser at %1 from %2").arg(start, base);
        return nextFolder();
    }
    void showAbout(const QString& caption, const QString& text) override {
        shown << QStringLiteral("about");
        abouts << caption + u'\n' + text;
    }
    void openFolder(const QString& folder) override {
        shown << QStringLiteral("open folder");
        openedFolders << folder;
    }

private:
    std::optional<QString> nextFolder() {
        if (folders.empty())
            return std::nullopt;
        const auto next = qScopeGuard([this] { folders.pop_front(); });
        return folders.front();
    }
};

/// The real disk, with hooks. The run calls them on its own thread: one runs before every source
/// file is opened; one open can be held until the test lets it go, so that the run stands still in
/// the middle while the test looks at the window. The listing of one folder can be held the same
/// way, so that a folder read off the GUI thread stays unread. Folder creation can be refused, and
/// is recorded.
class HookedDisk : public DiskFileSystem {
public:
    std::function<void(int openCount)> beforeOpen;
    std::atomic<int> opened = 0;
    bool refuseDirectories = false;
    std::vector<std::string> createdDirectories;

    /// The open with this count waits until release(); 0 holds none.
    void holdAt(int openCount) {
        const std::lock_guard lock(m_mutex);
        m_holdAt = openCount;
        m_released = false;
    }
    /// The copy of a piece of a module with this count (a long module is copied in pieces) waits
    /// until release(); 0 holds none.
    void holdCopyAt(int copyCount) {
        const std::lock_guard lock(m_mutex);
        m_holdCopyAt = copyCount;
        m_released = false;
    }
    /// Listing a folder whose path ends with suffix waits until release(); empty holds none.
    void holdListing(const std::string& suffix) {
        const std::lock_guard lock(m_mutex);
        m_holdListing = suffix;
        m_released = false;
    }
    /// True while the run waits at the held open.
    bool holding() const { return m_holding; }
    void release() {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
    }

    std::unique_ptr<InputFile> openForReading(const std::string& path, std::string& error) override {
        const int count = ++opened;
        if (beforeOpen)
            beforeOpen(count);
        wait(count == m_holdAt);
        return DiskFileSystem::openForReading(path, error);
    }
    bool copy(InputFile& from, std::uint64_t offset, std::uint64_t length, OutputFile& to,
              std::string& error) override {
        const int count = ++copies;
        wait(count == m_holdCopyAt);
        return DiskFileSystem::copy(from, offset, length, to, error);
    }
    bool listFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& error) override {
        std::string held;
        {
            const std::lock_guard lock(m_mutex);
            held = m_holdListing;
        }
        wait(!held.empty() && folder.size() >= held.size() && folder.ends_with(held));
        const bool listed = DiskFileSystem::listFolder(folder, entries, error);
        ++listings;
        return listed;
    }
    bool createDirectories(const std::string& path, std::string& error) override {
        createdDirectories.push_back(path);
        if (refuseDirectories) {
            error = "Permission denied";
            return false;
        }
        return DiskFileSystem::createDirectories(path, error);
    }

    std::atomic<int> copies = 0;
    std::atomic<int> listings = 0; ///< folders listed to the end

private:
    void wait(bool hold) {
        if (!hold)
            return;
        std::unique_lock lock(m_mutex);
        m_holding = true;
        m_wake.wait(lock, [this] { return m_released; });
        m_holding = false;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_holdAt = 0;
    int m_holdCopyAt = 0;
    std::string m_holdListing;
    bool m_released = false;
    std::atomic<bool> m_holding = false;
};

/// What each test function of a window test stands on: a fresh temporary folder as the working
/// directory (the window starts there and never changes it), scripted dialogs that also answer the
/// application's error boxes, and the hooked disk. A test class calls setUpWindowTest from its init
/// slot and tearDownWindowTest from its cleanup slot; the window it makes goes in m_window.
class WindowTestBase : public QObject {
protected:
    void setUpWindowTest() {
        m_startDirectory = QDir::currentPath();
        m_dir = std::make_unique<TempDir>();
        QVERIFY(QDir::setCurrent(QString::fromStdString(m_dir->str())));
        // What a view remembers from one opening to the next stays in the test's folder.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdString(m_dir->str()) + QStringLiteral("/settings"));
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_disk = std::make_unique<HookedDisk>();
        application().setErrorDialogs(m_dialogs.get());
    }
    void tearDownWindowTest() {
        // A run held by a failed check must be let go, or the window would wait for it for ever.
        m_disk->release();
        m_window.reset();
        application().setErrorDialogs(nullptr);
        QDir::setCurrent(m_startDirectory);
        m_dir.reset();
    }

    QString m_startDirectory;
    std::unique_ptr<TempDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<HookedDisk> m_disk;
    std::unique_ptr<ui::MainWindow> m_window;

private:
    static ui::ZendrowApplication& application() { return *static_cast<ui::ZendrowApplication*>(qApp); }
};

} // namespace zendrow::test

#include "ui/run_worker.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QCoreApplication>

namespace zendrow::ui {

RunWorker::~RunWorker() {
    // The run's thread has ended before a worker goes, but by a wait of Qt's own, which the thread
    // checks cannot see; the outcome's lock orders the run's last writes before the members go.
    const std::lock_guard lock(m_outcomeMutex);
}

void RunWorker::setList(RunList list) {
    const std::lock_guard lock(m_mutex);
    m_list = std::move(list);
}

void RunWorker::setSettings(const zendrow::RunSetup& settings) {
    const std::lock_guard lock(m_mutex);
    m_settings = settings;
}

int RunWorker::count() {
    const std::lock_guard lock(m_mutex);
    return int(m_list.names->size());
}

bool RunWorker::isSelected(int index) {
    const std::lock_guard lock(m_mutex);
    const std::vector<bool>& selected = m_list.selected;
    return index >= 0 && std::size_t(index) < selected.size() && selected[std::size_t(index)];
}

zendrow::RunItem RunWorker::item(int index) {
    const std::lock_guard lock(m_mutex);
    if (index < 0 || std::size_t(index) >= m_list.names->size())
        return {m_list.folder, std::string()};
    return {m_list.folder, (*m_list.names)[std::size_t(index)]};
}

int RunWorker::selectedCount() {
    const std::lock_guard lock(m_mutex);
    return int(std::count(m_list.selected.begin(), m_list.selected.end(), true));
}

void RunWorker::fileDone(const zendrow::FileResult& result, const zendrow::RunCounts& counts) {
    {
        const std::lock_guard lock(m_outcomeMutex);
        m_finishedFiles.push_back({result, counts});
    }
    emit fileFinished();
}

std::optional<RunWorker::FinishedFile> RunWorker::takeFinishedFile() {
    const std::lock_guard lock(m_outcomeMutex);
    if (m_finishedFiles.empty())
        return std::nullopt;
    std::optional<FinishedFile> file(std::move(m_finishedFiles.front()));
    m_finishedFiles.pop_front();
    return file;
}

zendrow::RunReport RunWorker::report() const {
    const std::lock_guard lock(m_outcomeMutex);
    return m_report;
}

QString RunWorker::error() const {
    const std::lock_guard lock(m_outcomeMutex);
    return m_error;
}

void RunWorker::fileProgress(std::uint64_t done, std::uint64_t total) {
    // Reports come often within a long file; a new one only when the bar would move.
    const std::uint64_t step = total / std::uint64_t(m_progressSteps) + 1;
    if (done != total && done / step == m_lastProgress / step && done >= m_lastProgress)
        return;
    m_lastProgress = done;
    emit progressInFile(done, total);
}

void RunWorker::run() {
    zendrow::RunReport report;
    QString error;
    try {
        const zendrow::RunSettings settings = [this] {
            const std::lock_guard lock(m_mutex);
            return m_settings.run;
        }();
        report = zendrow::runConversion(
            *this, settings,
            [this] {
                const std::lock_guard lock(m_mutex);
                return m_settings.file;
            },
            *this, m_fs);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        if (error.isEmpty())
            error = QCoreApplication::translate("zendrow::ui::ErrorDisplay", "An unexpected error occurred");
    } catch (...) {
        error = QCoreApplication::translate("zendrow::ui::ErrorDisplay", "An unexpected error occurred");
    }
    emit finished();
    // Stored after finished has gone out, so that the lock which hands the outcome over also
    // orders what Qt did with that signal on this thread before the worker goes.
    const std::lock_guard lock(m_outcomeMutex);
    m_report = std::move(report);
    m_error = std::move(error);
}

} // namespace zendrow::ui

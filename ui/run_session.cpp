/*
 * Runs one RunWorker at a time on a QThread the session owns and passes the worker's signals on as
 * its own on the session's thread. The thread's started signal calls RunWorker::run; the worker's
 * finished quits the thread, and the thread's finished calls finish, which hands over the files
 * left and emits finished before the worker is freed. Progress counts kProgressPerFile steps per
 * file plus the bytes done within the current one. setList, setSettings and requestStop reach the
 * worker only while one exists.
 */
#include "ui/run_session.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QMetaType>
#include <QThread>

#include "ui/run_worker.h"

namespace zendrow::ui {

RunSession::RunSession(zendrow::FileSystem& fs, QObject* parent) : QObject(parent), m_fs(fs) {
    // The session's signals carry these, and whoever connects to them may queue them.
    qRegisterMetaType<zendrow::FileResult>("zendrow::FileResult");
    qRegisterMetaType<zendrow::RunCounts>("zendrow::RunCounts");
    qRegisterMetaType<zendrow::RunReport>("zendrow::RunReport");
}

RunSession::~RunSession() {
    stopAndWait();
}

void RunSession::stopAndWait() {
    if (!m_thread)
        return;
    // The run never waits for the session, so it ends without the event loop.
    m_worker->requestStop();
    m_thread->quit();
    m_thread->wait();
    // The worker is freed only after the thread has stopped, so it is never destroyed while it
    // runs there.
    m_worker.reset();
    m_thread.reset();
}

bool RunSession::start(RunList list, const zendrow::RunSetup& settings) {
    if (m_thread)
        return false;
    m_worker = std::make_unique<RunWorker>(m_fs, kProgressPerFile);
    m_worker->setList(std::move(list));
    m_worker->setSettings(settings);
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("conversion run"));
    m_worker->moveToThread(m_thread.get());
    connect(m_thread.get(), &QThread::started, m_worker.get(), &RunWorker::run);
    connect(m_worker.get(), &RunWorker::started, this, &RunSession::showStarted);
    connect(m_worker.get(), &RunWorker::fileFinished, this, &RunSession::showFileFinished);
    connect(m_worker.get(), &RunWorker::progressInFile, this, &RunSession::showProgressInFile);
    // Direct, so the thread's loop ends from the worker's own thread as soon as the run returns,
    // without waiting for the session's event loop.
    connect(m_worker.get(), &RunWorker::finished, m_thread.get(), &QThread::quit, Qt::DirectConnection);
    connect(m_thread.get(), &QThread::finished, this, &RunSession::finish);
    m_filesDone = 0;
    m_thread->start();
    return true;
}

void RunSession::setList(RunList list) {
    if (m_worker)
        m_worker->setList(std::move(list));
}

void RunSession::setSettings(const zendrow::RunSetup& settings) {
    if (m_worker)
        m_worker->setSettings(settings);
}

void RunSession::requestStop() {
    if (m_worker)
        m_worker->requestStop();
}

void RunSession::showStarted(int selectedCount) {
    m_filesDone = 0;
    // At least one file's worth of steps, so a run of no files still has a maximum of 1000 rather
    // than 0; three files give 3000.
    m_maximum = std::max(1, selectedCount) * kProgressPerFile;
    emit started(selectedCount);
    emit progressChanged(0, m_maximum);
}

bool RunSession::showFileFinished() {
    // A signal of a worker already gone finds nothing: finish showed what was left.
    std::optional<RunWorker::FinishedFile> file = m_worker ? m_worker->takeFinishedFile() : std::nullopt;
    if (!file)
        return false;
    ++m_filesDone;
    emit fileFinished(file->result, file->counts);
    // Capped at the maximum in case more files finish than were counted at the start.
    emit progressChanged(std::min(m_maximum, m_filesDone * kProgressPerFile), m_maximum);
    return true;
}

void RunSession::showProgressInFile(quint64 done, quint64 total) {
    if (total == 0)
        return;
    // Multiplied in 64 bits before dividing: 250 bytes done of 1000 give 250 steps, and done
    // beyond total counts as total.
    const int within = int(std::min<quint64>(done, total) * kProgressPerFile / total);
    emit progressChanged(std::min(m_maximum, m_filesDone * kProgressPerFile + within), m_maximum);
}

void RunSession::finish() {
    // The thread has said it finished; waiting makes sure it has fully ended before the worker is
    // touched.
    m_thread->wait();
    // Hands over every file still queued, so none is lost when the worker goes.
    while (showFileFinished()) {
    }
    const std::unique_ptr<RunWorker> worker = std::move(m_worker);
    // The thread is reset before finished is emitted, so isRunning is already false and a listener
    // may start the next run; the worker stays alive until the report and error have been read.
    m_thread.reset();
    emit finished(worker->report(), worker->error());
}

} // namespace zendrow::ui

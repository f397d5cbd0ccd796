/*
 * Keeps the user's run choices and the chosen files, and drives one RunSession at a time on them.
 * start checks or creates the destination, records the plan and hands the session a RunSetup built
 * by setupFor; the session's signals are relayed as the workspace's own. While a run goes, each
 * setter that changes something pushes the new choices through handOverChoices. setFiles passes
 * new files on only when the plan brought no list of its own.
 */
#include "ui/workspace.h"

#include <string>
#include <utility>

#include <QDir>

#include "engine/file_system.h"
#include "ui/dialogs.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"
#include "ui/run_session.h"

namespace zendrow::ui {

Workspace::Workspace(Dialogs& dialogs, zendrow::FileSystem& fs, QObject* parent)
    : QObject(parent), m_dialogs(dialogs), m_fs(fs), m_session(std::make_unique<RunSession>(fs)) {
    connect(m_session.get(), &RunSession::started, this, &Workspace::filesCounted);
    connect(m_session.get(), &RunSession::fileFinished, this, &Workspace::fileFinished);
    connect(m_session.get(), &RunSession::progressChanged, this, &Workspace::progressChanged);
    connect(m_session.get(), &RunSession::finished, this, &Workspace::finishRun);
}

// The session stops a run still going and waits for it.
Workspace::~Workspace() = default;

void Workspace::setFiles(RunList files) {
    m_files = std::move(files);
    // A plan with its own list is a fixed listing, so the chosen files reach a run only when it
    // has no list.
    if (isRunning() && !m_plan.list)
        m_session->setList(m_files);
}

void Workspace::setDestination(const QString& folder) {
    if (folder == m_destination)
        return;
    m_destination = folder;
    handOverChoices();
    emit namesChanged();
}

void Workspace::setNaming(zendrow::NamingRule naming) {
    if (naming == m_naming)
        return;
    m_naming = naming;
    handOverChoices();
    emit namesChanged();
}

void Workspace::setSearch(zendrow::SearchMode search) {
    if (search == m_search)
        return;
    m_search = search;
    handOverChoices();
}

void Workspace::setPassword(const QString& password) {
    if (password == m_password)
        return;
    m_password = password;
    handOverChoices();
}

zendrow::RunChoices Workspace::choices() const {
    zendrow::RunChoices choices;
    choices.naming = m_naming;
    choices.search = m_search;
    choices.destination = toEngineText(m_destination);
    // An empty field adds no password at all, rather than an empty one.
    if (!m_password.isEmpty())
        choices.passwords.push_back(m_password.toStdString());
    return choices;
}

bool Workspace::isRunning() const {
    return m_session->isRunning();
}

zendrow::RunSetup Workspace::setupFor(const RunPlan& plan) const {
    zendrow::RunChoices choices = this->choices();
    // searchAs replaces the search, the passwords and the unpacking limit together, whatever the
    // user set since; listOnly, details and chosen always come from the plan.
    if (plan.searchAs) {
        choices.search = plan.searchAs->search;
        choices.passwords = plan.searchAs->passwords;
        choices.maxUnpacked = plan.searchAs->maxUnpacked;
    }
    choices.listOnly = plan.listOnly;
    choices.details = plan.details;
    choices.chosen = plan.chosen;
    return zendrow::runSetup(choices);
}

void Workspace::handOverChoices() {
    // Outside a run nothing is sent; the next start builds its setup from the choices as they are
    // then.
    if (isRunning())
        m_session->setSettings(setupFor(m_plan));
}

bool Workspace::prepareDestination() {
    // An empty one is refused by the run with its own message.
    if (m_destination.isEmpty() || m_fs.isDirectory(toEngineText(m_destination)))
        return true;
    // When the user declines, the run does not start and no error is shown.
    if (!m_dialogs.askYesNo(tr("Confirm"), tr("Destination folder does not exist. Create it?")))
        return false;
    std::string error;
    if (m_fs.createDirectory(toEngineText(m_destination), error))
        return true;
    m_dialogs.showError(
        errorDisplayText(tr("Cannot create the destination folder \"%1\": %2")
                             .arg(QDir::toNativeSeparators(m_destination), QString::fromStdString(error))));
    return false;
}

bool Workspace::start(RunPlan plan) {
    if (isRunning())
        return false;
    // A listing writes nothing, so it needs no destination and sends no writingStarted.
    if (!plan.listOnly) {
        if (!prepareDestination())
            return false;
        emit writingStarted();
    }
    m_plan = std::move(plan);
    m_stopping = false;
    if (!m_session->start(m_plan.list ? *m_plan.list : m_files, setupFor(m_plan)))
        return false;
    emit runStarted(m_plan.purpose);
    return true;
}

void Workspace::requestStop() {
    // A second request while already stopping is ignored, so stopRequested goes out once per run.
    if (!isRunning() || m_stopping)
        return;
    m_stopping = true;
    m_session->requestStop();
    emit stopRequested();
}

void Workspace::finishRun(const zendrow::RunReport& report, const QString& error) {
    // Cleared before runFinished goes out, so handlers of that signal already see isStopping as
    // false.
    m_stopping = false;
    emit runFinished(m_plan.purpose, report, error);
}

} // namespace zendrow::ui

/*
 * Ties the progress bar and Stop button that both views share to the workspace: progress and stop
 * requests arrive as workspace signals, and Stop forwards to Workspace::requestStop. Views call
 * showBusy to say whether Stop can be pressed.
 */
#include "ui/run_display.h"

#include <QProgressBar>
#include <QPushButton>

#include "ui/workspace.h"

namespace zendrow::ui {

RunDisplay::RunDisplay(Workspace& workspace, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_progressBar(new QProgressBar), m_stopButton(new QPushButton(tr("Stop"))) {
    m_progressBar->setTextVisible(false);
    connect(m_stopButton, &QPushButton::clicked, this, &RunDisplay::stopRun);
    connect(&m_workspace, &Workspace::progressChanged, this, &RunDisplay::showProgress);
    connect(&m_workspace, &Workspace::stopRequested, this, &RunDisplay::showStopping);
}

void RunDisplay::showBusy(bool busy) {
    // A view that shows itself busy after a stop was asked for keeps Stop disabled.
    m_stopButton->setEnabled(busy && !m_workspace.isStopping());
    if (!busy)
        m_progressBar->setValue(0);
}

void RunDisplay::stopRun() {
    m_workspace.requestStop();
}

void RunDisplay::showProgress(int value, int maximum) {
    m_progressBar->setMaximum(maximum);
    m_progressBar->setValue(value);
}

void RunDisplay::showStopping() {
    m_stopButton->setEnabled(false);
}

} // namespace zendrow::ui

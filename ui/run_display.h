#pragma once

#include <QObject>

class QProgressBar;
class QPushButton;

namespace zendrow::ui {

class Workspace;

/// The run's display that both views show: a progress bar that follows the workspace's one run,
/// whichever view started it, and a Stop button that ends it. Each view places the two in its
/// layout, shows or hides them as fits it, and tells the display when it shows itself busy.
class RunDisplay : public QObject {
    Q_OBJECT
public:
    /// The bar and the button are made here, without a parent: the view's layout takes them.
    RunDisplay(Workspace& workspace, QObject* parent);

    QProgressBar* progressBar() const { return m_progressBar; }
    QPushButton* stopButton() const { return m_stopButton; }

    /// Busy: Stop can be pressed until a stop has been asked for. Idle: the bar goes back to 0.
    void showBusy(bool busy);

public slots:
    /// Ends the run as soon as it can, if one goes.
    void stopRun();

private:
    void showProgress(int value, int maximum);
    void showStopping();

    Workspace& m_workspace;
    QProgressBar* m_progressBar;
    QPushButton* m_stopButton;
};

} // namespace zendrow::ui

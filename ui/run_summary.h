#pragma once

#include <QCoreApplication>
#include <QString>

namespace zendrow {
struct RunReport;
}

namespace zendrow::ui {

/// What the window says of a run that has ended, in its language: both views show it.
class RunSummary {
    Q_DECLARE_TR_FUNCTIONS(zendrow::ui::RunSummary)
public:
    /// The closing message, from the report's counts and failures; in English word for word
    /// RunReport::summary(), which the command line prints.
    static QString text(const zendrow::RunReport& report);
    /// What the Modules view says after Extract: the modules written and not written, then the
    /// same notes and failures as text().
    static QString extractText(const zendrow::RunReport& report);
    /// Every failure, a line each: the file's name as the list holds it and the reason.
    static QString details(const zendrow::RunReport& report);
    /// What the error display shows when the run could not do its work (error: what escaped it;
    /// else the report's own error, such as a destination that is gone); empty when it could.
    static QString failure(const zendrow::RunReport& report, const QString& error);

private:
    /// The modules truncated and not playable, the members not opened, the failures and the files
    /// a stop left, a line each after text.
    static QString withNotes(QString text, const zendrow::RunReport& report);
};

} // namespace zendrow::ui

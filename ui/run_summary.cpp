/*
 * Turns a finished run's RunReport into what the window says: text and extractText give the
 * opening count, withNotes adds the optional notes, up to kFailuresListed failures and the files a
 * stop left, details lists every failure, and failure picks the message for a run that could not
 * do its work. Counts go through tr with %n so their plurals follow the language.
 */
#include "ui/run_summary.h"

#include <algorithm>
#include <climits>

#include "engine/conversion_run.h"
#include "engine/display_text.h"
#include "ui/engine_reasons.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"

namespace zendrow::ui {

namespace {

// Clamps a size_t to INT_MAX, since tr takes its %n as an int.
int countOf(std::size_t count) {
    return static_cast<int>(std::min<std::size_t>(count, INT_MAX));
}

} // namespace

QString RunSummary::text(const zendrow::RunReport& report) {
    const zendrow::RunCounts& counts = report.counts;
    // A listing counts modules found; a conversion counts files converted.
    QString text = report.listOnly ? tr("%n module(s) found,", nullptr, counts.found)
                                   //: "succesfully" is spelled as the program has always shown it.
                                   : tr("%n file(s) converted succesfully,", nullptr, counts.converted);
    text += u'\n' + tr("%n file(s) skipped.", nullptr, counts.skipped);
    return withNotes(text, report);
}

QString RunSummary::extractText(const zendrow::RunReport& report) {
    const zendrow::RunCounts& counts = report.counts;
    QString text = tr("%n module(s) written", nullptr, counts.converted);
    // "not written" appears only when a module failed: 5 written and 2 failed give "5 module(s)
    // written, 2 not written."
    if (counts.modulesFailed > 0)
        text += tr(", %n not written", nullptr, counts.modulesFailed);
    // The full stop goes before the notes, which each start on their own line.
    return withNotes(text + u'.', report);
}

QString RunSummary::withNotes(QString text, const zendrow::RunReport& report) {
    const zendrow::RunCounts& counts = report.counts;
    if (counts.truncated > 0)
        text += u'\n' + tr("%n module(s) truncated.", nullptr, counts.truncated);
    if (counts.notPlayable > 0)
        text += u'\n' + tr("%n module(s) not playable.", nullptr, counts.notPlayable);
    if (counts.notOpened > 0)
        text += u'\n' + tr("%n archive member(s) not opened.", nullptr, counts.notOpened);
    const std::vector<zendrow::FileResult>& failures = report.failures;
    if (!failures.empty())
        text += u'\n' + tr("%n file(s) failed:", nullptr, countOf(failures.size()));
    // Only the first kFailuresListed failures are named, each with its display name and reason;
    // the rest are counted in the next line, two past the limit giving "and 2 more".
    for (std::size_t i = 0; i < failures.size() && i < zendrow::kFailuresListed; ++i)
        text += u'\n' + fromEngineText(zendrow::displayName(failures[i].itemName)) + QStringLiteral(": ") +
                EngineReasons::text(fromEngineText(zendrow::displayMessage(failures[i].reason)));
    if (failures.size() > zendrow::kFailuresListed)
        text += u'\n' + tr("and %n more", nullptr, countOf(failures.size() - zendrow::kFailuresListed));
    if (report.status == zendrow::RunReport::Status::Stopped)
        text += u'\n' + tr("Stopped before %n file(s).", nullptr, report.stoppedBefore);
    return text;
}

QString RunSummary::details(const zendrow::RunReport& report) {
    QStringList lines;
    // Every failure, with its item name and reason as stored, not the display forms that text()
    // uses.
    for (const zendrow::FileResult& failure : report.failures)
        lines << fromEngineText(failure.itemName) + QStringLiteral(": ") +
                     EngineReasons::text(QString::fromStdString(failure.reason));
    return lines.join(u'\n');
}

QString RunSummary::failure(const zendrow::RunReport& report, const QString& error) {
    // What escaped the run comes first; the report's destination error is used only when nothing
    // did.
    if (!error.isEmpty())
        return errorDisplayText(error);
    if (report.status == zendrow::RunReport::Status::DestinationError)
        return errorDisplayText(EngineReasons::text(QString::fromStdString(report.error)));
    // Empty tells the caller the run did its work.
    return QString();
}

} // namespace zendrow::ui

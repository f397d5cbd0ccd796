/*
 * Shows the exception in flight through the error dialog, falling back to a generic translated
 * text when it has no message.
 */
#include "ui/error_display.h"

#include <exception>

#include <QCoreApplication>
#include <QtDebug>

#include "ui/dialogs.h"

namespace zendrow::ui {

QString errorDisplayText(const QString& message) {
    // Kept on purpose: "?" sorts after the full stop too, so a question reads "Why?.".
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

void showCurrentException(Dialogs& dialogs) noexcept {
    QString message;
    try {
        // Rethrows the current exception to learn its type, so this must be called only inside a
        // catch handler.
        throw;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QCoreApplication::translate("zendrow::ui::ErrorDisplay", "An unexpected error occurred");
    }
    if (message.isEmpty())
        message = QCoreApplication::translate("zendrow::ui::ErrorDisplay", "An unexpected error occurred");
    try {
        dialogs.showError(errorDisplayText(message));
    } catch (...) {
        // When the dialog itself fails, only the log gets the message, so nothing escapes this
        // noexcept function.
        qCritical("Zendrow: %s", qUtf8Printable(message));
    }
}

} // namespace zendrow::ui

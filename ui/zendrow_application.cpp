/*
 * Names the application and its desktop entry, and catches any exception that escapes an event
 * handler in notify. The exception is shown through the dialogs when they are set, and otherwise
 * written to the log.
 */
#include "ui/zendrow_application.h"

#include <exception>

#include <QtDebug>

#include "ui/error_display.h"

namespace zendrow::ui {

ZendrowApplication::ZendrowApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Zendrow"));
    // Desktops match the window to its entry (and its icon) by this name.
    setDesktopFileName(QStringLiteral("io.github.zendrow.zendrow"));
}

bool ZendrowApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (m_dialogs) {
            showCurrentException(*m_dialogs);
        } else {
            // Without dialogs, the exception is rethrown only to read its message for the log.
            try {
                throw;
            } catch (const std::exception& e) {
                qCritical("Zendrow: %s", e.what());
            } catch (...) {
                qCritical("Zendrow: an unexpected error occurred");
            }
        }
        // The event counts as not handled.
        return false;
    }
}

} // namespace zendrow::ui

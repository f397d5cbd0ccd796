#pragma once

#include <QString>
#include <QStringList>

namespace zendrow::ui {

/// The engine's reasons (engine/failure_reasons.h: why a file, a module or an archive member was
/// not handled, why a run could not start) in the window's language. What a reason names (a path,
/// the system's own error text) stays as it is.
class EngineReasons {
public:
    /// reason in the window's language, when it is one of the engine's texts or patterns; any other
    /// text as it is. A reason given after the pattern's last words is translated in turn.
    static QString text(const QString& reason);
    /// The engine's texts as this table offers them for translation, for the test that checks them
    /// against the engine's own table.
    static QStringList offered();
};

} // namespace zendrow::ui

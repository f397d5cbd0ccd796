#include "ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace zendrow::ui {

Translations::Translations(const QLocale& locale) {
    // Qt's first, so that a text of ours wins over one of Qt's of the same context (none today).
    if (m_qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        m_qtInstalled = QCoreApplication::installTranslator(&m_qt);
    if (m_own.load(locale, QStringLiteral("zendrow"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        m_ownInstalled = QCoreApplication::installTranslator(&m_own);
}

Translations::~Translations() {
    if (m_ownInstalled)
        QCoreApplication::removeTranslator(&m_own);
    if (m_qtInstalled)
        QCoreApplication::removeTranslator(&m_qt);
}

} // namespace zendrow::ui

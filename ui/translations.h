#pragma once

#include <QLocale>
#include <QTranslator>

namespace zendrow::ui {

/// The window's texts in the user's language: Zendrow's own translation, built into the program
/// as :/i18n/zendrow_<language>.qm, and Qt's own (its standard buttons and dialogs) where the
/// system has it. Installed on the application for as long as the object lives; a language with no
/// translation leaves every text as written in the sources.
class Translations {
public:
    /// Must be made after the application object.
    explicit Translations(const QLocale& locale = QLocale());
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    /// True when Zendrow has a translation for the locale's language.
    bool hasOwn() const { return m_ownInstalled; }

private:
    QTranslator m_own;
    QTranslator m_qt;
    bool m_ownInstalled = false;
    bool m_qtInstalled = false;
};

} // namespace zendrow::ui

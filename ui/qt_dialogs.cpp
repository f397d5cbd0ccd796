/*
 * Puts the Dialogs interface on screen with Qt's message boxes, its folder chooser and a
 * FolderDialog, each run with exec() so every call returns only once the user has answered. The
 * owner is held in a QPointer, so a window that was set and later destroyed reads as null and the
 * boxes open without one, except the error box, which falls back to the active window. A cancelled
 * folder choice comes back as std::nullopt.
 */
#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "ui/folder_dialog.h"

namespace zendrow::ui {

bool QtDialogs::askYesNo(const QString& caption, const QString& text) {
    // No owner window: the question stands on its own, as the destination question of a run does.
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No);
    // Yes is the default, so Enter answers yes.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool QtDialogs::showSummary(const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::NoIcon, tr("Conversion complete!"), text, QMessageBox::Ok, m_owner);
    box.setObjectName(QStringLiteral("summaryBox"));
    // Application-modal, so neither view can start anything while the summary is up.
    box.setWindowModality(Qt::ApplicationModal);
    // AcceptRole adds a second button beside Ok; the result is true only when this one was
    // clicked, and Ok or Escape give false.
    QPushButton* openButton = box.addButton(tr("Open Folder"), QMessageBox::AcceptRole);
    openButton->setObjectName(QStringLiteral("openFolderButton"));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    // Set only when there is something to show, so a run without failures gets no details button.
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
    return box.clickedButton() == openButton;
}

void QtDialogs::showError(const QString& text) {
    QWidget* owner = m_owner ? m_owner.data() : QApplication::activeWindow();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Zendrow"), text, QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

std::optional<QString> QtDialogs::chooseSourceFolder() {
    const QString folder =
        QFileDialog::getExistingDirectory(m_owner, tr("Browse"), QString(), QFileDialog::ShowDirsOnly);
    // The chooser returns an empty string when cancelled.
    if (folder.isEmpty())
        return std::nullopt;
    // The path comes back with the platform's separators, such as backslashes on Windows.
    return QDir::toNativeSeparators(folder);
}

std::optional<QString> QtDialogs::chooseDestinationFolder(const QString& start, const QString& base) {
    // The dialog gets these dialogs and the file system, so it can report errors and create the
    // folders it is asked for.
    FolderDialog dialog(start, base, *this, m_fs, m_owner);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.folder();
}

void QtDialogs::showAbout(const QString& caption, const QString& text) {
    QMessageBox::about(m_owner, caption, text);
}

void QtDialogs::openFolder(const QString& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace zendrow::ui

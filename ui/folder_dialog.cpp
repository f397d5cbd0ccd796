/*
 * Shows a folder tree beside an editable path and returns the chosen folder, creating it on
 * request. The constructor resolves the start folder against the base folder, selects it in the
 * tree and keeps it in view while the model loads. It stops doing so once the user moves. Picking
 * a folder in the tree writes its path into the edit, while typed text is read through typedPath.
 * accept either takes an existing folder, refuses anything else that exists, or offers to create
 * the missing folder through the engine's file system.
 */
#include "ui/folder_dialog.h"

#include <string>

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include "engine/file_system.h"
#include "ui/dialogs.h"
#include "ui/engine_text.h"
#include "ui/error_display.h"

namespace zendrow::ui {

FolderDialog::FolderDialog(const QString& start, const QString& base, Dialogs& questions, zendrow::FileSystem& fs,
                           QWidget* parent)
    : QDialog(parent), m_questions(questions), m_fs(fs), m_base(base) {
    setObjectName(QStringLiteral("folderDialog"));
    setWindowTitle(tr("Select Directory"));
    createWidgets();

    // A relative start is taken against m_base and cleanPath removes "..". For example, base
    // "/home/a" with start "../b" gives "/home/b". An absolute start is used as it is.
    const QString startPath = QDir::cleanPath(QDir(m_base).absoluteFilePath(QDir::fromNativeSeparators(start)));
    m_pathEdit->setText(QDir::toNativeSeparators(startPath));
    // The index is invalid when the model has no such folder, for example one that does not exist
    // yet. The tree then has no current item and showStartFolder always returns at once.
    m_startIndex = m_model->index(startPath);
    if (m_startIndex.isValid()) {
        m_tree->setCurrentIndex(m_startIndex);
        showStartFolder();
    }
    // Connected only after the start is made current, so that selecting it here does not mark the
    // user as having moved.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &FolderDialog::showFolderOfTree);
    // Both need the filter: key presses go to the tree itself, while mouse presses and wheel turns
    // go to its viewport.
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);
    // The model reads folders on a thread of its own, and sorts them later: every folder that
    // arrives above the start pushes it down, so it is brought back into view until the user moves
    // elsewhere.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, &FolderDialog::showStartFolder);
    // Queued so the scroll runs after the model has finished inserting or rearranging rows, when
    // the start's position is final.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &FolderDialog::showStartFolder, Qt::QueuedConnection);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &FolderDialog::showStartFolder, Qt::QueuedConnection);
}

void FolderDialog::createWidgets() {
    m_model = new QFileSystemModel(this);
    // Folders only, with no plain files. Drives adds the drive roots where the platform has them,
    // and "." and ".." are left out.
    m_model->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    // An empty root path makes the model list from the top of the file system, so every drive and
    // folder can be reached.
    m_model->setRootPath(QString());

    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("folderTree"));
    m_tree->setAccessibleName(tr("Folders"));
    m_tree->setModel(m_model);
    // Only column 0, the name, stays visible; the model's size, type and date columns are hidden.
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_tree->hideColumn(column);
    m_tree->header()->hide();

    auto* label = new QLabel(tr("Folder:"), this);
    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setObjectName(QStringLiteral("folderEdit"));
    m_pathEdit->setAccessibleName(tr("Folder"));
    label->setBuddy(m_pathEdit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &FolderDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FolderDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(label);
    layout->addWidget(m_pathEdit);
    layout->addWidget(buttons);
    resize(360, 420);
}

void FolderDialog::showStartFolder() {
    if (m_userMoved || !m_startIndex.isValid())
        return;
    // scrollTo opens the folders above the start as well.
    m_tree->scrollTo(m_startIndex, QAbstractItemView::PositionAtCenter);
}

// Only watches: the base handler's result is returned, so the tree still gets every event.
bool FolderDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
        // The user is looking around the tree: it is no longer brought back to the start.
        m_userMoved = true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

QString FolderDialog::typedPath() const {
    // Resolved exactly as the start folder is, so "sub" means the folder "sub" inside m_base.
    const QString text = QDir::fromNativeSeparators(m_pathEdit->text().trimmed());
    return QDir::cleanPath(QDir(m_base).absoluteFilePath(text));
}

QString FolderDialog::folder() const {
    return QDir::toNativeSeparators(typedPath());
}

void FolderDialog::showFolderOfTree() {
    const QModelIndex index = m_tree->currentIndex();
    // Returning to the start itself is not counted as moving away.
    if (index != m_startIndex)
        m_userMoved = true;
    // With no current item the typed text is kept.
    if (index.isValid())
        m_pathEdit->setText(QDir::toNativeSeparators(m_model->filePath(index)));
}

void FolderDialog::accept() {
    // Empty text keeps the dialog open instead of resolving to m_base.
    if (m_pathEdit->text().trimmed().isEmpty())
        return;
    const QString path = typedPath();
    const QFileInfo info(path);
    if (info.isDir()) {
        QDialog::accept();
        return;
    }
    // A dangling symbolic link reports that it does not exist, yet it still takes the name, so it
    // is refused rather than offered for creation.
    if (info.exists() || info.isSymLink()) {
        m_questions.showError(tr("\"%1\" is not a folder.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // Answering no keeps the dialog open so the path can be edited.
    if (!m_questions.askYesNo(tr("Confirm"), tr("The specified directory does not exist. Create it?")))
        return;
    std::string error;
    // Creates every missing parent folder as well. On failure the dialog stays open with the
    // engine's reason shown.
    if (!m_fs.createDirectories(toEngineText(path), error)) {
        m_questions.showError(
            errorDisplayText(tr("Cannot create the folder \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(path), QString::fromStdString(error))));
        return;
    }
    QDialog::accept();
}

} // namespace zendrow::ui

/*
 * The title and icon are set once at construction, and each showReason call replaces both texts,
 * so one box can show several reasons in turn.
 */
#include "shell/project/importincompletebox.h"

#include <QIcon>

ImportIncompleteBox::ImportIncompleteBox(QWidget* parent)
    : QMessageBox(parent)
{
    setWindowTitle(tr("Map Editor"));
    setIconPixmap(QIcon(QStringLiteral(":/Application")).pixmap(64, 64, QIcon::Normal, QIcon::Off));
}

ImportIncompleteBox::~ImportIncompleteBox() = default;

void ImportIncompleteBox::showReason(const QString& reason)
{
    setText(tr("Import Incomplete"));
    setInformativeText(reason);
    open();
}

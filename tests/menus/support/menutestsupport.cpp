/*
 * Drives menus and dialogs from tests without a modal loop and reads back what they show. Helpers
 * find child widgets by text, visibility or colour, while Warnings hooks into a WarningBox and
 * collects its messages.
 */
#include "menus/support/menutestsupport.h"

#include "menus/warningbox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace MenuTest {

QStringList folderEntries(const QString& folder)
{
    // Subfolders and hidden entries are listed too, so leftovers of those kinds show up.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

void chooseFile(QFileDialog& dialog, const QString& folder, const QString& name)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The folder comes first, because a bare name is resolved against the dialog's current
    // directory.
    dialog.setDirectory(folder);
    dialog.selectFile(name);
    // QFileDialog declares accept() protected; the call through QDialog is public and still
    // reaches the override.
    static_cast<QDialog&>(dialog).accept();
}

bool acceptFolder(QFileDialog& dialog, QObject& receiver, const char* slot, const QString& folder)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(QFileInfo(folder).absolutePath());
    dialog.selectFile(folder);
    // The slot takes no arguments and runs only if the selection matches.
    return dialog.selectedFiles() == QStringList { folder } && QMetaObject::invokeMethod(&receiver, slot);
}

void clickButton(QWidget& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == text && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    // QFAIL leaves only this function; the calling test runs on.
    QFAIL(qPrintable(QStringLiteral("no button %1").arg(text)));
}

QString shownError(QWidget& dialog)
{
    // The error line is the one label drawn in the error colour.
    const QColor red(0xcc, 0x33, 0x33);
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->isVisible() && label->palette().color(QPalette::WindowText) == red)
            return label->text();
    }
    return QString();
}

QStringList entryTexts(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            texts << QStringLiteral("-");
        else if (action->menu())
            texts << action->menu()->title();
        else
            texts << action->text();
    }
    return texts;
}

Warnings::Warnings(WarningBox& box)
{
    // The hook keeps a pointer to this object, which must outlive the box's use of it.
    box._hook = [this](const QString& title, const QString& text) {
        shown.append({ title, text });
    };
}

} // namespace MenuTest

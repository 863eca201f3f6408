#pragma once

#include "common/testfiles.h"
#include "common/warninglog.h"

#include <QByteArray>
#include <QFileDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QAction;
class QMenu;
class WarningBox;

namespace MenuTest {

// Warnings, file contents and size limits come from the shared test helpers.
using ::fileBytes;
using ::WarningLog;
using ::withFileSizeLimit;
using ::writeBytes;

// Chooses a file in a long-lived file dialog the way a user does, without
// the native dialog and without a modal loop: the dialog starts in folder,
// the name is typed and the dialog accepted.
void chooseFile(QFileDialog& dialog, const QString& folder, const QString& name);

// Accepts a long-lived save dialog on a folder: the dialog steps into a
// folder itself, so the slot it calls on accept is called with the folder
// selected. False when the dialog does not select the folder or the slot
// cannot be called.
bool acceptFolder(QFileDialog& dialog, QObject& receiver, const char* slot, const QString& folder);

// Clicks the push button of a dialog that carries this text.
void clickButton(QWidget& dialog, const QString& text);

// The text of the dialog's shown red error line; empty while it is hidden.
QString shownError(QWidget& dialog);

// The entries of a menu as the user reads them: "-" for a separator, the
// title for a submenu, the text for an action.
QStringList entryTexts(const QMenu& menu);

// The files directly in a folder, sorted by name.
QStringList folderEntries(const QString& folder);

// Records what a warning box would have shown.
class Warnings
{
public:
    explicit Warnings(WarningBox& box);
    QList<QPair<QString, QString>> shown;
};

} // namespace MenuTest

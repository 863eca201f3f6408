#pragma once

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

// The whole content of a file; a null array when it cannot be read.
QByteArray fileBytes(const QString& fileName);
// Writes bytes to a file in one go; false when that fails.
bool writeBytes(const QString& fileName, const QByteArray& bytes);
// Runs work with every file this process writes limited to limit bytes;
// writes beyond it fail instead of raising a signal.
void withFileSizeLimit(qint64 limit, const std::function<void()>& work);

// Chooses a file in a long-lived file dialog the way a user does, without
// the native dialog and without a modal loop: the dialog starts in folder,
// the name is typed and the dialog accepted.
void chooseFile(QFileDialog& dialog, const QString& folder, const QString& name);

// Clicks the push button of a dialog that carries this text.
void clickButton(QWidget& dialog, const QString& text);

// The text of the dialog's shown red error line; empty while it is hidden.
QString shownError(QWidget& dialog);

// The entries of a menu as the user reads them: "-" for a separator, the
// title for a submenu, the text for an action.
QStringList entryTexts(const QMenu& menu);

// Collects the text of every warning logged while it lives; the previous
// message handler comes back when it goes.
class WarningLog
{
public:
    WarningLog();
    ~WarningLog();
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    QStringList messages() const;

private:
    QtMessageHandler _previous;
};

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

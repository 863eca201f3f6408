#pragma once

#include "shell/update/release.h"
#include "shell/update/updatecontroller.h"

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class About;
class HelpMenu;
class UpdateDialog;
class QWidget;

// Reports the three answers of the update check for the main window: every
// answer sets the About dialog's update status label; a found update opens
// the update dialog unless the About dialog started the check; the Help
// menu's check also gets a box for "up to date" and for a failure.
class UpdateNotifier : public QObject
{
    Q_OBJECT

public:
    UpdateNotifier(QWidget* window, UpdateController* controller, UpdateDialog* dialog);
    // The update dialog is asked for only when a found update is to be shown.
    UpdateNotifier(QWidget* window, UpdateController* controller, std::function<UpdateDialog*()> dialog);
    ~UpdateNotifier() override;

    // The About dialog's "updateStatus" label; null when there is none.
    void setStatusLabel(QLabel* label);
    // Shows every answer in the About dialog's status label, and lets each
    // showing of the dialog (and its button) start a check of its own.
    void attachAbout(About* about);
    // "Check for Updates…" starts a check from the Help menu; the menu's
    // About dialog is attached as above, once it is built.
    void attachHelpMenu(HelpMenu* menu);
    // Connects the controller's three answers to this notifier, and the
    // update dialog's "Skip This Version" to the controller once there is a
    // dialog.
    void connectAnswers();

public slots:
    void updateAvailable(const Update::Release& release, UpdateController::Origin origin);
    void upToDate(UpdateController::Origin origin);
    void checkFailed(const QString& error, UpdateController::Origin origin);

private:
    void setStatus(const QString& text);
    // The dialog, its "Skip This Version" connected; null when there is none.
    UpdateDialog* dialog();

    QPointer<QWidget> _window;
    QPointer<UpdateController> _controller;
    std::function<UpdateDialog*()> _dialog;
    bool _answersConnected = false;
    QPointer<UpdateDialog> _connectedDialog;
    QPointer<QLabel> _status;
    QString _statusText;
};

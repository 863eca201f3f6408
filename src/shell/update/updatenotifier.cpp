/*
 * Carries the outcome of an update check from the controller to the user. The attach functions
 * turn signals of the Help menu and the About dialog into checks tagged with where they began; the
 * answer slots store and show a status text first, then use that tag to decide whether a dialog or
 * box opens as well. The controller's signals reach those slots once connectAnswers has run. The
 * last text stays in _statusText, so a label set later still shows it.
 */
#include "shell/update/updatenotifier.h"

#include "menus/helpmenu.h"
#include "shell/applicationidentity.h"
#include "shell/update/updatedialog.h"
#include "widgets/dialogs/about.h"

#include <QMessageBox>
#include <QWidget>

namespace {

// Like QMessageBox's static boxes, but an error text from the network is
// never read as markup.
void showBox(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

// The weak pointer makes the getter return null once the dialog is destroyed. The function itself
// is never empty here, so connectAnswers connects the answers even when dialog is null.
UpdateNotifier::UpdateNotifier(QWidget* window, UpdateController* controller, UpdateDialog* dialog)
    : UpdateNotifier(window, controller, [dialog = QPointer<UpdateDialog>(dialog)] { return dialog.data(); })
{ }

UpdateNotifier::UpdateNotifier(QWidget* window, UpdateController* controller,
                               std::function<UpdateDialog*()> dialog)
    : QObject(window)
    , _window(window)
    , _controller(controller)
    , _dialog(std::move(dialog))
{ }

UpdateNotifier::~UpdateNotifier() = default;

void UpdateNotifier::setStatusLabel(QLabel* label)
{
    _status = label;
    if (!_status)
        return;
    // Shows a version from the server.
    _status->setTextFormat(Qt::PlainText);
    // An answer that came before the label existed.
    if (!_statusText.isEmpty())
        _status->setText(_statusText);
}

void UpdateNotifier::attachAbout(About* about)
{
    if (!about)
        return;
    setStatusLabel(about->findChild<QLabel*>("updateStatus"));
    // With the controller as context object the connection ends when it is destroyed. Attaching
    // the same dialog twice would start two checks for one signal.
    if (_controller)
        connect(about, &About::checkForUpdates, _controller,
                [controller = _controller] { controller->check(UpdateController::AboutDialog); });
}

void UpdateNotifier::attachHelpMenu(HelpMenu* menu)
{
    if (!menu)
        return;
    if (_controller)
        connect(menu, &HelpMenu::checkForUpdates, _controller,
                [controller = _controller] { controller->check(UpdateController::HelpMenu); });
    // The dialog is built the first time it is shown; an answer that comes
    // before then is kept for its label.
    if (menu->isAboutDialogBuilt())
        attachAbout(&menu->aboutDialog());
    else
        connect(menu, &HelpMenu::aboutDialogBuilt, this, &UpdateNotifier::attachAbout);
}

UpdateDialog* UpdateNotifier::dialog()
{
    UpdateDialog* dialog = _dialog ? _dialog() : nullptr;
    // Connecting waits until a dialog exists and connectAnswers has run. Remembering the connected
    // dialog keeps a second showing from calling skipVersion twice for one click.
    if (dialog && dialog != _connectedDialog && _answersConnected) {
        connect(dialog, &UpdateDialog::skipVersion, _controller, &UpdateController::skipVersion);
        _connectedDialog = dialog;
    }
    return dialog;
}

void UpdateNotifier::connectAnswers()
{
    // A second call must not connect again, or one answer would open two boxes.
    if (!_controller || !_dialog || _answersConnected)
        return;
    _answersConnected = true;
    connect(_controller, &UpdateController::updateAvailable, this, &UpdateNotifier::updateAvailable);
    connect(_controller, &UpdateController::upToDate, this, &UpdateNotifier::upToDate);
    connect(_controller, &UpdateController::checkFailed, this, &UpdateNotifier::checkFailed);
}

void UpdateNotifier::setStatus(const QString& text)
{
    _statusText = text;
    if (!_status)
        return;
    _status->setTextFormat(Qt::PlainText);
    _status->setText(text);
}

void UpdateNotifier::updateAvailable(const Update::Release& release, UpdateController::Origin origin)
{
    setStatus(tr("Update available: %1").arg(release.version));
    // Showing the About dialog checks on its own; its label is the answer.
    if (origin == UpdateController::AboutDialog)
        return;
    // Asked for only after the origin test, so a check from the About dialog never causes the
    // update dialog to be built.
    UpdateDialog* shown = dialog();
    if (!shown)
        return;
    const QUrl feed = _controller ? _controller->checker().url() : QUrl();
    shown->showRelease(release, feed);
}

void UpdateNotifier::upToDate(UpdateController::Origin origin)
{
    // Set before the box opens: exec() holds this slot until the box is closed, and the label
    // would show the old text until then.
    setStatus(tr("You’re up to date"));
    if (origin == UpdateController::HelpMenu)
        showBox(QMessageBox::Information, _window, tr("Check for Updates"),
                tr("Quorvane %1 is up to date.").arg(ApplicationIdentity::Version));
}

void UpdateNotifier::checkFailed(const QString& error, UpdateController::Origin origin)
{
    // The label gets a fixed text; the error itself appears only in the box, so a check not begun
    // from the Help menu fails without its details.
    setStatus(tr("Could not reach the update server"));
    if (origin == UpdateController::HelpMenu)
        showBox(QMessageBox::Warning, _window, tr("Check for Updates"),
                tr("Could not reach the update server.\n%1").arg(error));
}

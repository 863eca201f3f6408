/*
 * Lays out a modal dialog of fixed size and requests an update check by signal, both on each
 * showing and on a button click. Nothing here waits for an answer: the status label keeps its
 * checking text until other code replaces it.
 */
#include "widgets/dialogs/about.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Calls About::tr because a free function has no tr of its own; the text is then translated in the
// dialog's context.
QString checkingText()
{
    return About::tr("Checking for updates…");
}

} // namespace

About::About(QWidget* parent)
    : QDialog(parent)
    , _buttons(new QDialogButtonBox(Qt::Horizontal, this))
    , _ok(new QPushButton(tr("Ok"), this))
    , _check(new QPushButton(tr("Check for Updates"), this))
    , _status(new QLabel(this))
{
    // Without a parent the application's display name stands in for the parent's title.
    setWindowTitle(parent ? parent->windowTitle() : QGuiApplication::applicationDisplayName());
    setModal(true);
    setSizeGripEnabled(false);
    setContentsMargins(5, 5, 5, 5);

    _buttons->addButton(_ok, QDialogButtonBox::AcceptRole);
    _ok->setDefault(true);
    _check->setObjectName(QStringLiteral("checkForUpdates"));
    // A button with ActionRole makes the box emit neither accepted nor rejected, so a click leaves
    // the dialog open. That is why its clicked signal is connected directly below.
    _buttons->addButton(_check, QDialogButtonBox::ActionRole);
    // The label is private; its object name lets other code find it with findChild.
    _status->setObjectName(QStringLiteral("updateStatus"));
    _status->setAlignment(Qt::AlignCenter);
    // The status is built from the update server's answer: shown as plain
    // text, it cannot bring markup, images or links into the dialog.
    _status->setTextFormat(Qt::PlainText);

    auto* logo = new QLabel(QStringLiteral("<img src=:/Logo/>"), this);
    auto* version
        = new QLabel(QStringLiteral("%1 v%2 - Qt %3")
                         .arg(QGuiApplication::applicationDisplayName(),
                              QCoreApplication::applicationVersion(), QString::fromLatin1(qVersion())),
                     this);
    version->setAlignment(Qt::AlignCenter);
    version->setFixedHeight(20);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(logo, 1, Qt::AlignTop);
    layout->addWidget(version, 1, Qt::AlignRight);
    layout->addWidget(_status, 1);
    layout->addWidget(_buttons, 1, Qt::AlignBottom);

    connect(_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(_check, &QPushButton::clicked, this, &About::checkForUpdates);

    // The text is set before the size is fixed, so the size hint includes it. The size is not
    // computed again for later texts.
    _status->setText(checkingText());
    setFixedSize(sizeHint());
}

void About::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The text is reset before the signal goes out, so an answer written directly by a connected
    // slot is not overwritten.
    _status->setText(checkingText());
    emit checkForUpdates();
}

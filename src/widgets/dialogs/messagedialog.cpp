/*
 * Lays out an icon beside a header and a wrapped text, with a button row below, and reuses that
 * one box for each warning. The constructor sets an information icon and two buttons; showWarning
 * replaces icon, texts and buttons before opening. The dialog listens to the button box and not to
 * single buttons, so buttons added later close it without connections of their own.
 */
#include "widgets/dialogs/messagedialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int IconSize = 48;

// Asks the widget's own style, so the icon matches the look in use.
QPixmap standardIcon(const QWidget* widget, QStyle::StandardPixmap which)
{
    return widget->style()->standardIcon(which, nullptr, widget).pixmap(IconSize, IconSize);
}

} // namespace

MessageDialog::MessageDialog(QWidget* parent)
    : QDialog(parent)
{
    _icon = new QLabel(this);
    _text = new QLabel(tr("Message"), this);
    _header = new QLabel(tr("<h2>Header</h2>"), this);

    setModal(true);
    setContentsMargins(5, 10, 5, 5);
    setMinimumWidth(300);

    _buttons = new QDialogButtonBox(this);
    _buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
    _buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);

    _icon->setContentsMargins(5, 5, 5, 5);
    _text->setMaximumWidth(300);
    _text->setWordWrap(true);
    _text->setContentsMargins(0, 5, 0, 10);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(1);
    outer->setContentsMargins(0, 0, 0, 0);
    // Created without a parent because addLayout below hands it to the outer layout.
    auto* row = new QHBoxLayout();
    row->setSpacing(1);
    row->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout();
    column->setSpacing(1);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_header, 0, Qt::AlignTop);
    column->addWidget(_text, 0, Qt::AlignTop);
    row->addWidget(_icon, 0, Qt::AlignHCenter);
    row->addLayout(column, 10);
    outer->addLayout(row);
    outer->addWidget(_buttons);

    _icon->setPixmap(standardIcon(this, QStyle::SP_MessageBoxInformation));
    connect(_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void MessageDialog::showWarning(const QString& header, const QString& text)
{
    _icon->setPixmap(standardIcon(this, QStyle::SP_MessageBoxWarning));
    _header->setText(QStringLiteral("<h2>%1</h2>").arg(header));
    _text->setText(text);
    // Removes and deletes the earlier buttons, Cancel included; without this each call would add
    // one more Ok.
    _buttons->clear();
    _buttons->addButton(tr("Ok"), QDialogButtonBox::AcceptRole);
    open();
}

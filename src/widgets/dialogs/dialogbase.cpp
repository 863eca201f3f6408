/*
 * Lays out the shared frame and decides when a derived dialog may close. Ok runs through the
 * button box to accept(), which calls done(Accepted), and there tryAccept() can stop it; Cancel
 * reaches done(Rejected) without a check. Derived constructors add their rows with addRow, and
 * each showing clears the error, fixes the size and looks for a field to focus.
 */
#include "widgets/dialogs/dialogbase.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

DialogBase::DialogBase(QWidget* parent)
    : QDialog(parent)
{
    _error = new QLabel(QString(), this);
    _form = new QFormLayout();
    _header = new QLabel(this);
    if (parent)
        setWindowTitle(parent->windowTitle());
    setModal(true);
    setSizeGripEnabled(false);

    auto* ok = new QPushButton(tr("Ok"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
    // Made without a parent; setLayout below gives it, with the form inside it, to the dialog.
    auto* layout = new QVBoxLayout();

    _error->setAlignment(Qt::AlignCenter);
    QPalette palette = _error->palette();
    const QColor red(0xcc, 0x33, 0x33);
    // Each colour group has its own brush, so all three are set; otherwise the line would lose its
    // red when the window is inactive or disabled.
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setBrush(group, QPalette::WindowText, red);
    _error->setPalette(palette);

    QFont font = _header->font();
    // A 9 point font becomes 13.5 points, which the floating point size can hold.
    font.setPointSizeF(font.pointSizeF() * 1.5);
    _header->setFont(font);
    _header->setAlignment(Qt::AlignCenter);

    _form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    _form->setLabelAlignment(Qt::AlignRight);

    layout->addWidget(_header, 1, Qt::AlignCenter);
    // The stretch of 100 against 1 and 0 gives nearly all spare height to the form.
    layout->addLayout(_form, 100);
    layout->addWidget(_error, 0);
    layout->addWidget(buttons, 1);
    setLayout(layout);

    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    buttons->setMinimumWidth(300);
    // As the default button, Ok is what Enter presses while a text field has the focus.
    ok->setDefault(true);
    cancel->setDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setContentsMargins(2, 2, 2, 2);
}

void DialogBase::setTitle(const QString& title)
{
    setWindowTitle(title);
    _header->setText(title);
}

void DialogBase::addRow(const QString& label, QWidget* field)
{
    _form->addRow(label, field);
}

void DialogBase::addRow(const QString& label, QLayout* field)
{
    _form->addRow(label, field);
}

void DialogBase::setError(const QString& message)
{
    _error->setText(message);
    // A hidden label takes no room in the layout, so its visibility must be settled before the
    // size hint is read.
    _error->setVisible(!message.isEmpty());
    setFixedSize(sizeHint());
}

void DialogBase::done(int result)
{
    // The check sits in done() rather than accept(), so a direct done(Accepted) call passes
    // through it too. A refusal returns before the base class hides the dialog or sets its result.
    if (result == QDialog::Accepted && !tryAccept())
        return;
    QDialog::done(result);
}

void DialogBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect());
}

QLineEdit* DialogBase::firstTextField() const
{
    for (int row = 0; row < _form->rowCount(); ++row) {
        QLayoutItem* field = _form->itemAt(row, QFormLayout::FieldRole);
        // A row may have no item in the field column.
        if (!field)
            continue;
        QLayout* box = field->layout();
        // A plain field counts as one part. The export dialog's file row is a layout with a line
        // edit and a button, so it has two, and the edit is found at part 0.
        const int parts = box ? box->count() : 1;
        for (int part = 0; part < parts; ++part) {
            // A spacer or nested layout has no widget; qobject_cast turns that null, like a widget
            // of another type, into null, and the search moves on.
            auto* edit = qobject_cast<QLineEdit*>(box ? box->itemAt(part)->widget() : field->widget());
            // isHidden() tells whether the field itself was hidden, so the result does not depend
            // on the dialog being on screen.
            if (edit && edit->isEnabled() && !edit->isHidden())
                return edit;
        }
    }
    return nullptr;
}

void DialogBase::showEvent(QShowEvent* event)
{
    // This call also fixes the size. The constructor cannot, as derived classes add their rows
    // after it has run.
    setError(QString());
    // Each opening starts with the focus in the first text field, whatever
    // held it when the dialog last closed (as a rule the Ok button), so a
    // name typed at once is not lost.
    if (QLineEdit* field = firstTextField())
        field->setFocus(Qt::OtherFocusReason);
    // QDialog places a dialog opened the first time over its parent here,
    // from the size just fixed.
    QDialog::showEvent(event);
}

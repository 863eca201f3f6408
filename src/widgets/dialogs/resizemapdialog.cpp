/*
 * Shows the current size beside two spin boxes, above a grid of arrow buttons. Each button's id in
 * the exclusive group is its alignment value, so a click passes that value straight to
 * setAlignment, which stores it. tryAccept checks only the size; the results stay in the public
 * fields.
 */
#include "widgets/dialogs/resizemapdialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "widgets/dialogs/mapsizecheck.h"
#include "widgets/themediconengine.h"

namespace {

// alignment doubles as the button id, so it must be unique in the table: top left is 0x20 | 0x01 =
// 33.
struct Arrow
{
    const char* icon;
    int alignment;
};

// Row by row, as laid out.
const Arrow arrows[] = {
    { ":/Arrow/NW", Qt::AlignTop | Qt::AlignLeft },
    { ":/Arrow/N", Qt::AlignTop | Qt::AlignHCenter },
    { ":/Arrow/NE", Qt::AlignTop | Qt::AlignRight },
    { ":/Arrow/W", Qt::AlignVCenter | Qt::AlignLeft },
    { ":/Arrow/Centre", Qt::AlignCenter },
    { ":/Arrow/E", Qt::AlignVCenter | Qt::AlignRight },
    { ":/Arrow/SW", Qt::AlignBottom | Qt::AlignLeft },
    { ":/Arrow/S", Qt::AlignBottom | Qt::AlignHCenter },
    { ":/Arrow/SE", Qt::AlignBottom | Qt::AlignRight },
};

// Equal stretch gives the current and the wanted size half the row each, so the width and height
// rows line up.
QHBoxLayout* sizeRow(QLabel* current, QSpinBox* wanted)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(current, 1, Qt::AlignRight);
    row->addWidget(wanted, 1, Qt::AlignRight);
    return row;
}

} // namespace

ResizeMapDialog::ResizeMapDialog(QWidget* parent)
    : DialogBase(parent)
{
    _alignment = 0;
    setTitle(tr("Resize Map"));
    setContentsMargins(0, 0, 0, 0);

    _currentWidth = new QLabel(QStringLiteral("0"), this);
    _currentHeight = new QLabel(QStringLiteral("0"), this);
    _width = new QSpinBox(this);
    _height = new QSpinBox(this);
    _width->setRange(1, 65535);
    _height->setRange(1, 65535);
    addRow(tr("Width"), sizeRow(_currentWidth, _width));
    addRow(tr("Height"), sizeRow(_currentHeight, _height));

    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const Arrow& arrow : arrows)
        group->addButton(new QPushButton(ThemedIconEngine::icon(arrow.icon), QString(), this),
                         arrow.alignment);

    auto* grid = new QGridLayout();
    grid->setSpacing(1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setAlignment(Qt::AlignCenter);
    int cell = 0;
    for (QAbstractButton* button : group->buttons()) {
        button->setCheckable(true);
        button->setFixedSize(32, 32);
        button->setIconSize(QSize(32, 32));
        // The group returns its buttons in the order they were added, so cell follows the arrow
        // table: cell 5, the E arrow, lands in row 1, column 2.
        grid->addWidget(button, cell / 3, cell % 3);
        ++cell;
    }
    addRow(tr("Position"), grid);

    // idClicked reports user clicks only, so checking the centre button below does not reach
    // setAlignment; the field has to be set to match.
    _alignment = Qt::AlignCenter;
    connect(group, &QButtonGroup::idClicked, this, &ResizeMapDialog::setAlignment);
    group->button(Qt::AlignCenter)->setChecked(true);
}

void ResizeMapDialog::setAlignment(int id)
{
    _alignment = id;
}

bool ResizeMapDialog::tryAccept()
{
    // The spin boxes accept up to 65535 on each side, so the limits are enforced here.
    const QString tooLarge = MapSizeCheck::error(QSize(_width->value(), _height->value()));
    if (!tooLarge.isEmpty()) {
        setError(tooLarge);
        return false;
    }
    return true;
}

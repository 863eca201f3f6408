/*
 * Shows a bank's sprites in a wrapping grid and turns mouse input into signals for the owner.
 * Painting and hit testing both build a SpriteListGeometry from the current width and zoom, so a
 * click finds the cell that was drawn there. A press only records its position and buttons; the
 * release, the drag start and the menu actions work from that record. An index equal to count()
 * means the add cell and -1 means no cell, so an index found from the mouse passes isValidIndex()
 * before a sprite is read or written with it.
 */
#include "editors/sprite/spritelist.h"

#include "editors/sprite/spritelistgeometry.h"
#include "widgets/themediconengine.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>
#include <QPainter>

namespace SpriteEditor {

SpriteList::SpriteList(QWidget* parent)
    : QWidget(parent)
    , _addIcon(ThemedIconEngine::icon(QStringLiteral(":/AddDoc")))
    , _menu(tr("Sprite"), this)
    , _shown(this)
{
    execDrag = [](QDrag* drag, Qt::DropActions supported) {
        return drag->exec(supported);
    };
    // Qt no longer clears the background with this set, so paintEvent() must fill every pixel it
    // is asked for.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is down and the hover mark would not
    // follow the pointer.
    setAttribute(Qt::WA_MouseTracking);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    setAcceptDrops(true);
    makeMenu();
    connect(&_shown, &ContentFollower::changed, this, qOverload<>(&QWidget::update));
}

SpriteList::~SpriteList() = default;

void SpriteList::makeMenu()
{
    // Every action works on the cell of the press that opened the menu.
    connect(_menu.addAction(tr("Delete")), &QAction::triggered, this,
            [this] { emit deleteRequested(indexAt(_pressPosition)); });
    connect(_menu.addAction(tr("Clear")), &QAction::triggered, this,
            [this] { emit clearRequested(indexAt(_pressPosition)); });
    connect(_menu.addAction(tr("Copy Image")), &QAction::triggered, this, &SpriteList::copyImage);
    connect(_menu.addAction(tr("Paste Image")), &QAction::triggered, this, &SpriteList::pasteImage);
}

void SpriteList::setSprites(QPointer<SpriteBank> sprites)
{
    _sprites = sprites;
    // The cells draw the sprites as the bank holds them now: their pixels,
    // in the colours of whichever palette the bank follows.
    _shown.clear();
    _shown.follow(_sprites.data());
    updateSize();
}

// Emits nothing: indexChanged comes only from a click, so an owner may set the selection from its
// own handler without being called back.
void SpriteList::setSelectedIndex(int index)
{
    _selectedIndex = index;
    update();
}

int SpriteList::count() const
{
    return _sprites ? _sprites->spriteCount() : 0;
}

int SpriteList::indexAt(QPoint pos) const
{
    if (!_sprites)
        return -1;
    return SpriteListGeometry(width(), _zoom).indexAt(pos, count());
}

// Rejects the add cell, which indexAt() reports as count(): with 6 sprites, 5 passes and 6 does
// not.
bool SpriteList::isValidIndex(int index) const
{
    return _sprites && index >= 0 && index < count();
}

QRect SpriteList::cellRect(int index) const
{
    const SpriteListGeometry geometry(width(), _zoom);
    return QRect(geometry.cellOrigin(index), QSize(geometry.cell, geometry.cell));
}

QSize SpriteList::sizeHint() const
{
    if (!_sprites)
        return QWidget::sizeHint();
    return QSize(width(), heightForWidth(width()));
}

int SpriteList::heightForWidth(int w) const
{
    if (!_sprites || w < 1)
        return w;
    return SpriteListGeometry(w, _zoom).height(count());
}

bool SpriteList::hasHeightForWidth() const
{
    return true;
}

void SpriteList::updateSize()
{
    updateGeometry();
    resize(width(), heightForWidth(width()));
    // Going from 5 to 6 sprites in 4 columns keeps two rows, so the resize changes nothing and the
    // new cell needs its own repaint.
    update();
}

void SpriteList::mousePressEvent(QMouseEvent* event)
{
    _pressPosition = event->position().toPoint();
    // Kept because the buttons() of a release event no longer include the button let go.
    _pressButtons = event->buttons();
}

void SpriteList::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = indexAt(event->position().toPoint());
    if (_pressButtons & Qt::LeftButton) {
        if (_sprites && index == count()) {
            emit addSprite();
        } else if (isValidIndex(index)) {
            // Selected before the signal goes out, so a handler that reads selectedIndex() finds
            // the new one.
            setSelectedIndex(index);
            emit indexChanged(index);
        }
    } else if ((_pressButtons & Qt::RightButton) && isValidIndex(index)) {
        _menu.popup(event->globalPosition().toPoint());
    }
}

void SpriteList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int hover = indexAt(pos);
    if (hover != _hoverIndex) {
        _hoverIndex = hover;
        update();
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Shorter movement is the jitter of a click and starts no drag.
    if ((pos - _pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // The drag takes the cell of the press; by now the pointer may be over a neighbour.
    const int source = indexAt(_pressPosition);
    if (isValidIndex(source))
        startDrag(source);
}

void SpriteList::leaveEvent(QEvent* event)
{
    _hoverIndex = -1;
    update();
    QWidget::leaveEvent(event);
}

void SpriteList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!_sprites) {
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    painter.fillRect(rect(), palette().color(QPalette::Base));
    const int cell = 16 * _zoom;
    const int total = count();
    for (int i = 0; i <= total; ++i) {
        const QRect box = cellRect(i);
        painter.drawImage(box, _sprites->sprite(i).scaled(cell, cell));
        if (i == _hoverIndex && testAttribute(Qt::WA_UnderMouse)) {
            const QColor hover(160, 160, 255);
            painter.fillRect(box, QColor(hover.red(), hover.green(), hover.blue(), 80));
            painter.setPen(QPen(QColor(hover.red(), hover.green(), hover.blue(), 128), 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(box);
        }
        painter.setBrush(Qt::NoBrush);
        if (i == _selectedIndex) {
            painter.setPen(QPen(Qt::black, 1));
            painter.drawRect(box);
            // White dots over the solid black line keep the frame visible on light and dark
            // sprites alike.
            painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
            painter.drawRect(box);
        } else if (i == _dropIndex) {
            // A one pixel pen draws one pixel beyond the rectangle's size, so 47 for a 48 pixel
            // cell ends on its last pixel.
            const QRect inner(box.topLeft(), QSize(cell - 1, cell - 1));
            painter.setPen(QPen(Qt::black));
            painter.drawRect(inner);
            QPen dotted(Qt::white, 3, Qt::DotLine);
            dotted.setCosmetic(true);
            painter.setPen(dotted);
            painter.drawRect(inner);
        }
    }
    painter.drawPixmap(cellRect(total).topLeft(), _addIcon.pixmap(QSize(cell, cell)));
}

} // namespace SpriteEditor

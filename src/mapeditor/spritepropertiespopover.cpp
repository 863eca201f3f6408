/*
 * Hosts the sprite form in a frameless tool window and passes its edits on as its own signal.
 * While shown, it filters the application's events, so it learns of presses that go to other
 * widgets. Showing installs that filter and hiding removes it, whichever way the popover is
 * closed.
 */
#include "mapeditor/spritepropertiespopover.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace MapEditor {

SpritePropertiesPopover::SpritePropertiesPopover()
    : _properties(this)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    _properties.setContentsMargins(10, 10, 10, 10);
    _layout.addWidget(&_properties);
    connect(&_properties, &SpriteProperties::spriteEdited, this, &SpritePropertiesPopover::spriteEdited);
}

SpritePropertiesPopover::~SpritePropertiesPopover()
{
    // The form is a member: take it out of the layout before the base
    // class would delete it as a child.
    _layout.removeWidget(&_properties);
}

bool SpritePropertiesPopover::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        // The first point's position is preferred; the event's own position serves when it lists
        // no points.
        const QPoint global = press->points().isEmpty() ? press->globalPosition().toPoint()
                                                        : press->points().first().globalPosition().toPoint();
        if (!geometry().contains(global) && !(_keepOpenAt && _keepOpenAt(global)))
            hide();
    }
    // The press is not consumed by the hiding above: it goes on to the base class's filter, so the
    // click that closes the panel can still act on its target.
    return QObject::eventFilter(watched, event);
}

void SpritePropertiesPopover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        hide();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SpritePropertiesPopover::showEvent(QShowEvent* event)
{
    QCoreApplication::instance()->installEventFilter(this);
    QWidget::showEvent(event);
}

void SpritePropertiesPopover::hideEvent(QHideEvent* event)
{
    QCoreApplication::instance()->removeEventFilter(this);
    QWidget::hideEvent(event);
}

} // namespace MapEditor

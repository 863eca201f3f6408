/*
 * Answers requests for a few title bar, dock and tool bar icons from a hash filled on first
 * request, and passes the others to the base style.
 */
#include "widgets/cachediconstyle.h"

#include <QGuiApplication>
#include <QStyleOption>
#include <QWidget>

CachedIconStyle::CachedIconStyle(const QString& baseStyleName)
    : QProxyStyle(baseStyleName)
{ }

CachedIconStyle::~CachedIconStyle() = default;

bool CachedIconStyle::isCached(StandardPixmap standardIcon)
{
    switch (standardIcon) {
    case SP_TitleBarNormalButton:
    case SP_TitleBarMinButton:
    case SP_TitleBarMaxButton:
    case SP_TitleBarCloseButton:
    case SP_DockWidgetCloseButton:
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
        return true;
    default:
        return false;
    }
}

QIcon CachedIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                    const QWidget* widget) const
{
    if (!isCached(standardIcon))
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The option's direction wins over the widget's; the application's serves when both are null.
    const Qt::LayoutDirection direction = option ? option->direction
                                          : widget ? widget->layoutDirection()
                                                   : QGuiApplication::layoutDirection();
    // Bit 0 holds the direction and the icon number starts at bit 2, so keys never collide: icon 3
    // gives 12 left to right and 13 right to left.
    const quint64 key = (quint64(standardIcon) << 2) | quint64(direction == Qt::RightToLeft);
    auto found = _icons.constFind(key);
    if (found == _icons.constEnd())
        found = _icons.insert(key, QProxyStyle::standardIcon(standardIcon, option, widget));
    return *found;
}

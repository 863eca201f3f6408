#pragma once

#include <QHash>
#include <QIcon>
#include <QProxyStyle>

// The application's style with the icons of dock and tool bar buttons made
// once. Fusion draws a dock's close and float icons from XPM text and a tool
// bar's extension arrow from PNG files anew on every request, and docks ask
// on every layout; these icons depend on nothing but the layout direction.
class CachedIconStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // The style of the given name, or the platform's when it is empty.
    explicit CachedIconStyle(const QString& baseStyleName = QString());
    ~CachedIconStyle() override;

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    static bool isCached(StandardPixmap standardIcon);

private:
    mutable QHash<quint64, QIcon> _icons;
};

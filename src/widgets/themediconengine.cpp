/*
 * Renders SVG text into pixmaps, tinted for the icon mode from the application palette. Pixmap
 * requests go through scaledPixmap, which looks in the application-wide pixmap cache and calls
 * paint only on a miss; paint loads the text, puts the colour in and renders it. The colour is
 * read anew for each request and is part of the cache key, so a changed palette yields new pixmaps
 * without any clearing.
 */
#include "widgets/themediconengine.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

QIcon ThemedIconEngine::icon(const QString& resourcePath)
{
    // QIcon takes ownership of the engine.
    return QIcon(new ThemedIconEngine(resourcePath));
}

ThemedIconEngine::ThemedIconEngine(const QString& resourcePath)
    : ThemedIconEngine(resourcePath, QByteArray())
{ }

// Lets clone hand over text already read; an empty svg leaves the reading to load.
ThemedIconEngine::ThemedIconEngine(const QString& resourcePath, const QByteArray& svg)
    : _resourcePath(resourcePath)
    , _svg(svg)
{ }

ThemedIconEngine::~ThemedIconEngine() = default;

QColor ThemedIconEngine::colour(QIcon::Mode mode)
{
    const QPalette palette = QGuiApplication::palette();
    switch (mode) {
    case QIcon::Disabled:
        return palette.color(QPalette::Disabled, QPalette::ButtonText);
    case QIcon::Selected:
        return palette.color(QPalette::Active, QPalette::HighlightedText);
    case QIcon::Normal:
    case QIcon::Active:
        break;
    }
    return palette.color(QPalette::Active, QPalette::ButtonText);
}

void ThemedIconEngine::load()
{
    if (!_svg.isEmpty()) {
        return;
    }
    QFile file(_resourcePath);
    if (file.open(QIODevice::ReadOnly)) {
        _svg = file.readAll();
    }
}

void ThemedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State)
{
    load();
    if (_svg.isEmpty()) {
        // Nothing to draw; an empty document would only make the renderer complain.
        return;
    }
    // Works on a copy, so _svg keeps its placeholders for the next mode or palette.
    QByteArray svg = _svg;
    svg.replace("currentColor", colour(mode).name().toLatin1());
    QSvgRenderer renderer(svg);
    renderer.render(painter, QRectF(rect));
}

QSize ThemedIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State)
{
    return size;
}

QPixmap ThemedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QString ThemedIconEngine::key() const
{
    return QStringLiteral("ThemedIconEngine");
}

QIconEngine* ThemedIconEngine::clone() const
{
    return new ThemedIconEngine(_resourcePath, _svg);
}

bool ThemedIconEngine::isNull()
{
    // Asking reads the resource, because only its text tells whether there is anything to draw.
    load();
    return _svg.isEmpty();
}

QPixmap ThemedIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    // From logical size to pixels: 24x24 at scale 1.5 becomes 36x36.
    const QSize pixelSize(qRound(size.width() * scale), qRound(size.height() * scale));
    if (pixelSize.isEmpty()) {
        return QPixmap();
    }
    const QString cacheKey = QStringLiteral("themed:%1:%2x%3:%4")
                                 .arg(_resourcePath)
                                 .arg(pixelSize.width())
                                 .arg(pixelSize.height())
                                 .arg(colour(mode).rgba());
    QPixmap pixmap;
    if (QPixmapCache::find(cacheKey, &pixmap)) {
        // The same pixels may have been cached for another scale (48x48 at 1 and
        // 24x24 at 2 share a key); hand them out with the ratio asked for now.
        if (pixmap.devicePixelRatio() != scale) {
            pixmap.setDevicePixelRatio(scale);
        }
        return pixmap;
    }
    pixmap = QPixmap(pixelSize);
    pixmap.fill(Qt::transparent);
    {
        // Painted before the ratio is set, so the painter's coordinates are plain pixels and match
        // the rectangle. The block ends the painter before the pixmap is changed and cached.
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), pixelSize), mode, state);
    }
    pixmap.setDevicePixelRatio(scale);
    QPixmapCache::insert(cacheKey, pixmap);
    return pixmap;
}

// Map grid: painting the background, both layers, the placed sprites, the
// tool's drawings, the grid lines and the status text, and the placed
// sprites' pictures.
#include "mapeditor/mapgrid.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>

#include <cmath>

#include "mapeditor/gridpainter.h"
#include "mapeditor/maptool.h"
#include "mapeditor/spriteframe.h"
#include "model/animationframe.h"
#include "model/nximage.h"
#include "model/tile.h"
#include "model/tileset.h"

namespace MapEditor {

namespace {

constexpr int SpritePixels = 16;

} // namespace

void MapGrid::paintEvent(QPaintEvent*)
{
    QElapsedTimer timer;
    timer.start();
    if (!isEnabled() || !_map)
        return;

    QBrush background(Qt::black);
    const TileSet* tiles = _map->tileSet();
    if (tiles && _backgroundTileIndex >= 0 && _backgroundTileIndex < tiles->tileCount()) {
        const QImage* image = tiles->tile(_backgroundTileIndex)->image();
        if (image && !image->isNull())
            background = QBrush(QPixmap::fromImage(image->scaled(
                _metrics.cellSize, _metrics.cellSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setClipRect(rect());
    painter.fillRect(rect(), palette().brush(QPalette::Window));

    const QRect& area = _metrics.mapRect;
    painter.fillRect(area, Qt::black);
    // The texture repeats from the map area's corner and stays put while the
    // map scrolls.
    painter.setBrushOrigin(area.topLeft());
    painter.fillRect(area, background);
    painter.setBrushOrigin(0, 0);

    paintLayers(painter, _metrics.visibleCells());
    paintSprites(painter);

    GridPainter context(painter, this, _metrics);
    if (_tool)
        _tool->paint(context);
    if (_gridVisible)
        paintGridLines(painter);
    if (!_hoveredBlock.isEmpty())
        context.drawCellFrame(_hoveredBlock);
    if (_tool)
        _tool->paintOverlay(context);

    const qint64 elapsed = timer.elapsed();
    painter.setClipRect(rect());
    painter.setPen(Qt::white);
    painter.setBrush(Qt::transparent);
    painter.drawText(QPoint(10, 10),
                     QStringLiteral("  [%1:%2] %4ms  ").arg(_hoverCell.x()).arg(_hoverCell.y()).arg(elapsed));
}

void MapGrid::paintLayers(QPainter& painter, const QRect& cells)
{
    for (TileMap* layer : { _map->tileMap(), _map->objectMap() }) {
        if (!layer || !layer->visible)
            continue;
        const QImage image = layer->renderArea(cells, _metrics.cellSize, _transparencyIndex);
        if (!image.isNull())
            painter.drawImage(_metrics.mapRect.topLeft(), image);
    }
}

void MapGrid::paintSprites(QPainter& painter)
{
    const QList<Map::PlacedSprite>& sprites = _map->sprites();
    if (_map->spriteLayerVisible) {
        for (const Map::PlacedSprite& sprite : sprites) {
            const QImage image = placedSpriteImage(sprite, _spriteTicks);
            if (image.isNull())
                continue;
            const double scale = _metrics.cellSize / 8.0;
            const QSize size(int(std::round(image.width() * scale)), int(std::round(image.height() * scale)));
            painter.drawImage(QRect(_metrics.mapPixelToWidget(QPoint(sprite.x, sprite.y)), size), image,
                              image.rect());
        }
    }
    if (_hoveredSprite >= 0 && _hoveredSprite < sprites.size()) {
        const QRect covered = placedSpriteRect(sprites.at(_hoveredSprite));
        if (!covered.isEmpty()) {
            const QRect frame(_metrics.mapPixelToWidget(covered.topLeft()),
                              _metrics.mapPixelToWidget(covered.bottomRight() + QPoint(1, 1)) - QPoint(1, 1));
            drawSelectionFrame(painter, frame, Qt::darkGray, Qt::lightGray);
        }
    }
}

void MapGrid::paintGridLines(QPainter& painter)
{
    const QRect& area = _metrics.mapRect;
    const int step = _metrics.cellSize;
    QList<QLine> lines;
    for (int y = area.top(); y < area.bottom(); y += step)
        lines.append(QLine(area.left(), y, area.right(), y));
    for (int x = area.left(); x < area.right(); x += step)
        lines.append(QLine(x, area.top(), x, area.bottom()));
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.drawLines(lines);
}

SpriteBank* MapGrid::findSpriteBank(const QUuid& id) const
{
    for (const QPointer<SpriteBank>& bank : _spriteBanks) {
        if (bank && bank->id() == id)
            return bank;
    }
    return nullptr;
}

SpriteAnim* MapGrid::findSpriteAnimation(const Map::PlacedSprite& sprite) const
{
    for (const QPointer<SpriteBank>& bank : _spriteBanks) {
        if (!bank || bank->id() != sprite.bank)
            continue;
        for (const QPointer<SpriteAnim>& animation : bank->animations()) {
            if (animation && animation->id() == sprite.animation)
                return animation;
        }
    }
    return nullptr;
}

QImage MapGrid::placedSpriteImage(const Map::PlacedSprite& sprite, qint64 ticks) const
{
    if (sprite.animation.isNull()) {
        const SpriteBank* bank = findSpriteBank(sprite.bank);
        if (!bank)
            return QImage();
        return bank->renderSprite(sprite.sprite, sprite.paletteOffset, sprite.rotate, sprite.flip,
                                  sprite.mirror);
    }
    const SpriteAnim* animation = findSpriteAnimation(sprite);
    if (!animation)
        return QImage();
    const int frames = animation->frameCount();
    const int frame = placedSpriteFrame(frames, animation->delay(), sprite.initialDelay, sprite.repeatDelay,
                                        sprite.startFrame, ticks);
    const auto* bank = qobject_cast<const SpriteBank*>(animation->parent());
    if (!bank || frame >= frames || !animation->frame(frame))
        return QImage();

    QImage canvas(animation->width() * SpritePixels, animation->height() * SpritePixels,
                  QImage::Format_ARGB32);
    if (canvas.isNull())
        return canvas;
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    const AnimationFrame::Cells& cells = animation->frame(frame)->cells();
    for (int y = 0; y < cells.size(); ++y) {
        for (int x = 0; x < cells.at(y).size(); ++x) {
            const AnimationFrame::Cell& cell = cells.at(y).at(x);
            painter.drawImage(
                QPoint(x * SpritePixels, y * SpritePixels),
                bank->renderSprite(cell.index, sprite.paletteOffset, cell.rotate, cell.flip, cell.mirror));
        }
    }
    painter.end();
    return NxImage::transformed(canvas, sprite.rotate, sprite.flip, sprite.mirror);
}

QRect MapGrid::placedSpriteRect(const Map::PlacedSprite& sprite) const
{
    if (sprite.animation.isNull()) {
        const SpriteBank* bank = findSpriteBank(sprite.bank);
        if (!bank || sprite.sprite < 0 || sprite.sprite >= bank->sheet().height() / SpritePixels)
            return QRect();
        return QRect(sprite.x, sprite.y, SpritePixels, SpritePixels);
    }
    const SpriteAnim* animation = findSpriteAnimation(sprite);
    if (!animation)
        return QRect();
    QSize size(animation->width() * SpritePixels, animation->height() * SpritePixels);
    if (sprite.rotate)
        size.transpose();
    return QRect(QPoint(sprite.x, sprite.y), size);
}

} // namespace MapEditor

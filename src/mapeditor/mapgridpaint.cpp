// Map grid: painting the background, both layers, the placed sprites, the
// tool's drawings, the grid lines and the status text, and the placed
// sprites' pictures.
#include "mapeditor/mapgrid.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QRegion>

#include <cmath>

#include "editors/canvas/drawimageinrect.h"
#include "mapeditor/gridpainter.h"
#include "mapeditor/maptool.h"
#include "mapeditor/spriteframe.h"
#include "model/animationframe.h"
#include "model/nximage.h"
#include "model/tile.h"
#include "model/tileset.h"

namespace MapEditor {

namespace {

// Side of one sprite in map pixels: an animation of 3 by 2 cells gets a canvas of 48 by 32.
constexpr int SpritePixels = 16;

// An indexed image as the screen takes it: opaque colours as RGB32, with
// any transparent entry premultiplied ARGB32; `target` is reused when it
// has the size and format already.
void toScreenFormat(const QImage& indexed, QImage& target)
{
    const QList<QRgb> table = indexed.colorTable();
    QRgb colours[256];
    // All 256 entries are filled, those past the colour table with opaque black, so any byte in
    // the image finds a colour. One transparent entry is enough to choose ARGB32, even if no pixel
    // uses it.
    bool opaque = true;
    for (int i = 0; i < 256; ++i) {
        const QRgb colour = i < table.size() ? table.at(i) : qRgb(0, 0, 0);
        opaque = opaque && qAlpha(colour) == 255;
        // Opaque colours come out unchanged, so one table serves both formats; red 200, green 100
        // at alpha 128 becomes 100 and 50.
        colours[i] = qPremultiply(colour);
    }
    const QImage::Format format = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (target.size() != indexed.size() || target.format() != format)
        target = QImage(indexed.size(), format);
    const int width = indexed.width();
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* source = indexed.constScanLine(y);
        // Both target formats hold 32 bits a pixel, so a whole QRgb can be stored at once. The
        // source is read as one byte a pixel and must be an 8-bit indexed image.
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = colours[source[x]];
    }
}

} // namespace

// Draws from back to front, so the order of the calls is the stacking order. The helpers use _map
// without a test of their own and rely on the one made here.
void MapGrid::paintEvent(QPaintEvent*)
{
    QElapsedTimer timer;
    timer.start();
    if (!isEnabled() || !_map)
        return;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setClipRect(rect());
    const QRect& area = _metrics.mapRect;
    // Each pixel is filled once: the window colour around the map area, the
    // background inside it.
    for (const QRect& part : QRegion(rect()).subtracted(area))
        painter.fillRect(part, palette().brush(QPalette::Window));
    // The background and both layers come from the kept picture, brought up
    // to date cell by cell; the rest is drawn over it on every paint.
    const QImage* picture = nullptr;
    // The kept picture is used only when it would cover the map area exactly. Otherwise, or when
    // the update gives a null image, it is dropped and the same content is drawn directly.
    if (pictureFitsMapArea()) {
        const QImage& kept = _picture.update(pictureScene());
        if (!kept.isNull())
            picture = &kept;
    }
    if (picture) {
        painter.drawImage(area.topLeft(), *picture);
    } else {
        _picture.clear();
        paintBackground(painter);
        paintLayers(painter, _metrics.visibleCells());
    }
    paintSprites(painter);

    // One context over the same painter serves both of the tool's passes, with the grid lines and
    // the block frame drawn between them.
    GridPainter context(painter, this, _metrics);
    if (_tool)
        _tool->paint(context);
    if (_gridVisible)
        paintGridLines(painter);
    if (!_gesture.hoveredBlock.isEmpty())
        context.drawCellFrame(_gesture.hoveredBlock);
    if (_tool)
        _tool->paintOverlay(context);

    // Read before the text is drawn, so the time shown leaves out the text itself.
    const qint64 elapsed = timer.elapsed();
    // Clip, pen and brush are set again because the tool has drawn with this painter and may have
    // changed them.
    painter.setClipRect(rect());
    painter.setPen(Qt::white);
    painter.setBrush(Qt::transparent);
    // arg() fills the lowest number still open, so the third value lands in %4: cell 3, 5 after 2
    // ms reads [3:5] 2ms.
    painter.drawText(QPoint(10, 10),
                     QStringLiteral("  [%1:%2] %4ms  ")
                         .arg(_gesture.hoverCell.x())
                         .arg(_gesture.hoverCell.y())
                         .arg(elapsed));
}

// Repaints at once, and only the given cells and the status strip. paintEvent does not look at the
// region; Qt clips its drawing to it. The strip is needed because the hover cell and the time
// change with each paint, and the old text would otherwise stay beneath the new.
void MapGrid::repaintCells(const QRect& cells)
{
    // The status text is drawn on the line at y = 10 from the left edge; its
    // strip spans the widget, as a longer text may.
    const QFontMetrics text(font());
    // The baseline at 10 plus the part of the letters below it and 2 spare pixels: a descent of 3
    // gives a strip 15 high.
    QRegion region(0, 0, width(), 10 + text.descent() + 2);
    // A pixel more around the cells for the grid lines on their edges.
    region += _metrics.cellsToWidget(cells).adjusted(-1, -1, 1, 1);
    repaint(region);
}

// With cells of 16 pixels, 20 by 12 visible cells need an area of exactly 320 by 192. An area 325
// wide would end in part of a cell and fails the test, as does an empty one.
bool MapGrid::pictureFitsMapArea() const
{
    const QRect& area = _metrics.mapRect;
    const QRect cells = _metrics.visibleCells();
    return !area.isEmpty() && cells.width() > 0 && cells.height() > 0
        && area.size() == QSize(cells.width() * _metrics.cellSize, cells.height() * _metrics.cellSize);
}

// Gathers what the kept picture is made from. A hidden layer is passed as null, just like a
// missing one, and the background tile stays a default image when its index is out of range or its
// own image is null.
MapGridCache::Scene MapGrid::pictureScene()
{
    MapGridCache::Scene scene;
    TileMap* tiles = _map->tileMap();
    TileMap* objects = _map->objectMap();
    scene.tiles = tiles && tiles->visible ? tiles : nullptr;
    scene.objects = objects && objects->visible ? objects : nullptr;
    scene.cells = _metrics.visibleCells();
    scene.cellSize = _metrics.cellSize;
    scene.transparencyIndex = _transparencyIndex;
    const TileSet* tileSet = _map->tileSet();
    if (tileSet && _backgroundTileIndex >= 0 && _backgroundTileIndex < tileSet->tileCount()) {
        const QImage* image = tileSet->tile(_backgroundTileIndex)->image();
        if (image && !image->isNull())
            scene.backgroundTile = *image;
    }
    return scene;
}

void MapGrid::paintBackground(QPainter& painter)
{
    const QRect& area = _metrics.mapRect;
    // An opaque tile layer covers the whole area.
    const TileMap* layer = _map->tileMap();
    // Only 0 to 15 count as a transparent colour; with any other index a visible tile layer is
    // taken as opaque and the background is skipped.
    const bool transparent = _transparencyIndex >= 0 && _transparencyIndex <= 15;
    if (layer && layer->visible && !transparent)
        return;
    // Black stays visible where no usable background tile exists, and beneath any transparent
    // pixels of the tile.
    painter.fillRect(area, Qt::black);
    const TileSet* tiles = _map->tileSet();
    if (!tiles || _backgroundTileIndex < 0 || _backgroundTileIndex >= tiles->tileCount())
        return;
    const QImage* image = tiles->tile(_backgroundTileIndex)->image();
    if (!image || image->isNull())
        return;
    // The tile's own image repeats cell by cell from the map area's corner
    // and stays put while the map scrolls.
    const QBrush texture(QPixmap::fromImage(
        image->scaled(_metrics.cellSize, _metrics.cellSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    // A texture otherwise starts at the widget's corner. With the area at x = 7 and cells of 16,
    // the tiles would then begin at 0, 16 and 32 instead of 7, 23 and 39.
    painter.setBrushOrigin(area.topLeft());
    painter.fillRect(area, texture);
    // The same painter goes on to the layers, sprites and tools, so the shift must not outlive
    // this fill.
    painter.setBrushOrigin(0, 0);
}

void MapGrid::paintLayers(QPainter& painter, const QRect& cells)
{
    QImage* buffers[] = { &_layerBuffers[0], &_layerBuffers[1] };
    int i = 0;
    for (TileMap* layer : { _map->tileMap(), _map->objectMap() }) {
        // The index moves on before the visibility test, so a hidden tile layer does not shift the
        // object layer onto the wrong buffer. Each buffer then keeps its size and format from
        // paint to paint. The tile layer comes first and the object layer is drawn over it.
        QImage& buffer = *buffers[i++];
        if (!layer || !layer->visible)
            continue;
        const QImage image = layer->renderArea(cells, _metrics.cellSize, _transparencyIndex);
        if (image.isNull())
            continue;
        // Converted by hand into a kept buffer: the painter would convert
        // the indexed image into a new one on every paint.
        toScreenFormat(image, buffer);
        painter.drawImage(_metrics.mapRect.topLeft(), buffer);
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
            // A cell is 8 map pixels wide, so cells of 16 widget pixels give a scale of 2, and a
            // sprite of 16 pixels is drawn 32 wide.
            const double scale = _metrics.cellSize / 8.0;
            const QSize size(int(std::round(image.width() * scale)), int(std::round(image.height() * scale)));
            drawImageInRect(painter, QRect(_metrics.mapPixelToWidget(QPoint(sprite.x, sprite.y)), size),
                            image);
        }
    }
    // The index is tested against the list on each paint, as sprites may have been removed since
    // it was set.
    if (_gesture.hoveredSprite >= 0 && _gesture.hoveredSprite < sprites.size()) {
        const QRect covered = placedSpriteRect(sprites.at(_gesture.hoveredSprite));
        if (!covered.isEmpty()) {
            // A QRect's bottom right is its last pixel, not the one after. At two widget pixels to
            // a map pixel, a last pixel of 23 would map to 46; mapping 24 and stepping back gives
            // 47, the true last pixel.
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
    // bottom() and right() are the last pixels inside, so each cell gets a line on its top and
    // left edge only: an area 32 high from 0 with a step of 16 has lines at 0 and 16. The step
    // must be above zero or the loops do not end.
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

// Null when the bank or the animation is gone. The lists hold QPointers, so a deleted object reads
// as null and is passed over.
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

// A null animation id means a single sprite, and ticks is then not used. Otherwise the frame due
// at ticks is put together from its cells. Anything that can't be found gives a null image, which
// paintSprites skips.
QImage MapGrid::placedSpriteImage(const Map::PlacedSprite& sprite, qint64 ticks) const
{
    if (sprite.animation.isNull()) {
        const SpriteBank* bank = findSpriteBank(sprite.bank);
        if (!bank)
            return QImage();
        // One of a deleted sprite (number -1) is hidden.
        return bank->renderSprite(Map::spriteNumber(sprite, bank), sprite.paletteOffset, sprite.rotate,
                                  sprite.flip, sprite.mirror);
    }
    const SpriteAnim* animation = findSpriteAnimation(sprite);
    if (!animation)
        return QImage();
    const int frames = animation->frameCount();
    const int frame = placedSpriteFrame(frames, animation->delay(), sprite.initialDelay, sprite.repeatDelay,
                                        sprite.startFrame, ticks);
    const auto* bank = qobject_cast<const SpriteBank*>(animation->parent());
    // The range is tested before the lookup, so no frame past the end is asked for.
    if (!bank || frame >= frames || !animation->frame(frame))
        return QImage();

    QImage canvas(animation->width() * SpritePixels, animation->height() * SpritePixels,
                  QImage::Format_ARGB32);
    // An animation without width or height gives a null canvas, on which a QPainter can't work.
    if (canvas.isNull())
        return canvas;
    // A new QImage holds undefined pixels, so it must be cleared before sprites with transparent
    // parts are drawn on it.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    const AnimationFrame* shown = animation->frame(frame);
    const AnimationFrame::Cells& cells = shown->cells();
    for (int y = 0; y < cells.size(); ++y) {
        for (int x = 0; x < cells.at(y).size(); ++x) {
            const AnimationFrame::Cell& cell = cells.at(y).at(x);
            painter.drawImage(
                QPoint(x * SpritePixels, y * SpritePixels),
                bank->renderSprite(shown->numberAt(y, x), sprite.paletteOffset, cell.rotate, cell.flip, cell.mirror));
        }
    }
    // Ended before the canvas is read, so no painter is still active on it.
    painter.end();
    // Each cell was turned by its own flags above; the placed sprite's flags then turn the whole
    // picture.
    return NxImage::transformed(canvas, sprite.rotate, sprite.flip, sprite.mirror);
}

// In map pixels, not widget pixels, and empty when there is nothing to frame.
QRect MapGrid::placedSpriteRect(const Map::PlacedSprite& sprite) const
{
    if (sprite.animation.isNull()) {
        const SpriteBank* bank = findSpriteBank(sprite.bank);
        const int number = bank ? Map::spriteNumber(sprite, bank) : -1;
        // The sheet holds one sprite for every 16 rows: a height of 64 allows numbers 0 to 3. A
        // missing bank gives -1, and the first test then keeps it from being used.
        if (number < 0 || number >= bank->sheet().height() / SpritePixels)
            return QRect();
        return QRect(sprite.x, sprite.y, SpritePixels, SpritePixels);
    }
    const SpriteAnim* animation = findSpriteAnimation(sprite);
    if (!animation)
        return QRect();
    QSize size(animation->width() * SpritePixels, animation->height() * SpritePixels);
    // A turned animation swaps its sides, 48 by 32 becoming 32 by 48. A single sprite is square
    // and needs no swap.
    if (sprite.rotate)
        size.transpose();
    return QRect(QPoint(sprite.x, sprite.y), size);
}

} // namespace MapEditor

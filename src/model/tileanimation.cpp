#include "model/tileanimation.h"

#include <QColor>
#include <QMetaType>
#include <QPainter>

#include <algorithm>

TileAnimation::TileAnimation(QObject* parent)
    : Animation(TileCells, QStringLiteral("Blocks!"), parent)
{
    static const bool registered = [] {
        qRegisterMetaType<TileAnimation*>();
        qRegisterMetaType<QPointer<TileAnimation>>();
        return true;
    }();
    Q_UNUSED(registered);
}

TileAnimation::~TileAnimation() = default;

TileAnimation::State TileAnimation::tileState() const
{
    State state;
    static_cast<Animation::State&>(state) = Animation::state();
    state.type = _type;
    return state;
}

void TileAnimation::restoreTileState(const State& state)
{
    _type = state.type;
    restore(state);
}

void TileAnimation::setMapObjectType(MapObjectType type)
{
    _type = type;
    emit contentChanged();
}

QImage TileAnimation::thumbnail(QSize size) const
{
    AnimationFrame* first = frame(0);
    if (!first || !_tileSet || width() <= 0 || height() <= 0)
        return emptyThumbnail(size);

    const int cell = TileSet::TileSize;
    const int w = width() * cell;
    const int h = height() * cell;
    const int side = std::max(w, h);
    QImage canvas(side, side, QImage::Format_ARGB32);
    if (canvas.isNull())
        return emptyThumbnail(size);
    canvas.fill(QColor(32, 32, 32));

    const int x0 = w < h ? (h - w) / 2 : 0;
    const int y0 = h < w ? (w - h) / 2 : 0;
    const int tileCount = _tileSet->tileCount();

    QPainter painter(&canvas);
    const AnimationFrame::Cells& cells = first->cells();
    for (int row = 0; row < cells.size() && row < height(); ++row) {
        const QList<AnimationFrame::Cell>& line = cells.at(row);
        for (int column = 0; column < line.size() && column < width(); ++column) {
            const AnimationFrame::Cell& c = line.at(column);
            // A cell naming a tile the set does not have stays background.
            if (c.index < 0 || c.index >= tileCount)
                continue;
            const QImage tile = _tileSet->tileImage(c.index, c.rotate, c.flip, c.mirror, c.offset);
            painter.drawImage(x0 + column * cell, y0 + row * cell, tile);
        }
    }
    painter.end();
    return canvas.scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
}

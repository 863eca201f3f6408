#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>

#include <vector>

class TileMap;

namespace MapEditor {

// The map grid's picture of its visible cells: the background, the tile
// layer and the object layer composed at screen scale in the screen's
// format, kept between paints so that a still repaint is one blit.
//
// Each update compares what it is asked to show with what it shows: a
// changed scale, transparency, background or set of layers composes every
// cell again; a scroll moves the picture and composes only the cells that
// came into view; a layer whose render changed (any write into a render
// changes its cache key) is compared cell by cell with the render pixels
// the picture was made from, and only the cells that differ are composed.
// The picture is therefore never older than the renders it comes from,
// whoever wrote into them.
class MapGridCache
{
public:
    // What the picture shows.
    struct Scene
    {
        // The shown layers (null for a hidden or missing one); the tile
        // layer is drawn first.
        TileMap* tiles = nullptr;
        TileMap* objects = nullptr;
        // The visible cells and the widget pixels a cell.
        QRect cells;
        int cellSize = 0;
        // Colours whose low four bits equal it are transparent in both
        // layers.
        int transparencyIndex = -1;
        // Under the layers, when the tile layer may let it through: black,
        // then this image (null for none) scaled to a cell in every cell.
        QImage backgroundTile;
    };

    MapGridCache();
    ~MapGridCache();

    // The picture of the scene (cells.size() x cellSize pixels, RGB32),
    // brought up to date; null when there is nothing to compose.
    const QImage& update(const Scene& scene);
    // Forgets the picture; the next update composes every cell.
    void clear();

    // Cells composed by the last update, for the benchmarks and tests.
    int composedCells() const { return _composed; }

private:
    // What the picture was made from for one layer: its render's cache key
    // and colours, and the render pixels of the visible cells (8 x 8 a
    // cell, rows of cells.width() x 8 bytes).
    struct Layer
    {
        const TileMap* map = nullptr;
        qint64 renderKey = 0;
        QList<QRgb> table;
        std::vector<uchar> pixels;
        // The screen colour of each index, transparent ones 0.
        QRgb colours[256];
    };

    bool sameSetting(const Scene& scene) const;
    void start(const Scene& scene);
    // Moves the picture and the kept pixels with a scroll; the cells that
    // came into view are marked.
    void shift(const QPoint& by);
    // Brings the kept pixels of a layer up to its render; marks the cells
    // that differ, or all of them when everything is to be composed.
    void refresh(Layer& layer, TileMap* map, bool all);
    void composeMarked();
    void composeCell(int column, int row);
    // Scales that are not whole multiples of 8 pixels: every cell from the
    // layers' own scaled renders.
    void composeScaled();

    QImage _picture;
    Scene _scene;
    qint64 _backgroundKey = 0;
    bool _background = false;
    QImage _backgroundCell;
    Layer _layers[2];
    // One flag a visible cell, row by row: to be composed.
    std::vector<char> _marked;
    bool _anyMarked = false;
    int _composed = 0;
};

} // namespace MapEditor

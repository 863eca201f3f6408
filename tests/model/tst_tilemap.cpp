#include <QDataStream>
#include <QMimeData>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QtTest>

#include "support/tilekeys.h"

#include <climits>
#include <memory>

#include "model/numbering.h"
#include "model/palette.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "model/tileset.h"

using TileData = TileMap::TileData;
using Rows = TileMap::Rows;

Q_DECLARE_METATYPE(Qt::Alignment)
Q_DECLARE_METATYPE(Quorvane::Position)

// A cell as the cell stream holds it: the number of its tile and the other
// fields (the key left 0).
struct Record
{
    qint32 number = 0;
    TileData fields;
};
Q_DECLARE_METATYPE(Record)

namespace {

// The fields of a cell but its tile.
TileData fieldsOf(int offset, bool visible, bool rotate, bool flip, bool mirror)
{
    TileData data;
    data.paletteOffset = offset;
    data.visible = visible;
    data.rotate = rotate;
    data.flip = flip;
    data.mirror = mirror;
    return data;
}

Record record(int number, int offset = 0, bool visible = true, bool rotate = false, bool flip = false,
              bool mirror = false)
{
    return Record { number, fieldsOf(offset, visible, rotate, flip, mirror) };
}

// Fills the map with distinct visible cells (up to 256 of them) naming tiles
// 0 to 15.
void numberCells(TileMap& map)
{
    TileMap::Rows rows(map.height(), QList<TileData>(map.width()));
    for (int y = 0; y < map.height(); ++y)
        for (int x = 0; x < map.width(); ++x) {
            const int n = y * map.width() + x;
            rows[y][x] = map.withTile(fieldsOf(n / 16, true, false, false, false), n % 16);
        }
    map.setTiles(rows);
}

QtMessageHandler previousHandler = nullptr;

// Out-of-range tiles log one line each time they are drawn.
void withoutInfo(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtInfoMsg)
        previousHandler(type, context, message);
}

// Asymmetric tile pattern; only the low nibble counts when drawn, the high
// nibble checks that it is dropped.
uchar patternPixel(int tile, int x, int y)
{
    return uchar(((x * 3 + y * 5 + x * y + tile * 7) & 0x0F) | ((tile & 0x0F) << 4));
}

// The 8x8 pixels a cell shows, computed without the tile set: source (sx, sy)
// goes to (7 - sy, sx) when rotated, then mirror and flip.
uchar expectedPixel(const QImage& tile, const TileData& data, int x, int y)
{
    if (!data.visible)
        return 0;
    if (data.flip)
        y = 7 - y;
    if (data.mirror)
        x = 7 - x;
    int sx = x;
    int sy = y;
    if (data.rotate) {
        sx = y;
        sy = 7 - x;
    }
    return uchar((tile.pixelIndex(sx, sy) & 0x0F) | ((data.paletteOffset & 0x0F) << 4));
}

// The render built cell by cell from TileSet::tileImage, as a render without
// any memo would draw it.
QImage referenceRender(const TileMap& map, const TileSet& tiles)
{
    QImage image(map.width() * 8, map.height() * 8, QImage::Format_Indexed8);
    image.setColorTable(QList<QRgb>(256, 0));
    image.fill(0);
    for (int y = 0; y < map.height(); ++y) {
        for (int x = 0; x < map.width(); ++x) {
            const TileData& data = map.tiles().at(y).at(x);
            if (!data.visible)
                continue;
            const QImage tile = tiles.tileImage(tiles.shownNumberOf(data.key), data.rotate, data.flip,
                                                data.mirror, data.paletteOffset);
            for (int py = 0; py < 8; ++py)
                for (int px = 0; px < 8; ++px)
                    image.setPixel(x * 8 + px, y * 8 + py, uint(tile.pixelIndex(px, py)));
        }
    }
    return image;
}

bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width())) != 0)
            return false;
    return true;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray stream(qint32 rows, qint32 columns, const QList<Record>& records, const QUuid& id = QUuid())
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::BigEndian);
    s << rows << columns;
    for (const Record& r : records) {
        const TileData& c = r.fields;
        s << r.number << qint8(c.visible) << qint32(c.paletteOffset) << qint8(c.rotate) << qint8(c.flip)
          << qint8(c.mirror);
    }
    out.append(id.toRfc4122());
    return out;
}

std::unique_ptr<QMimeData> mime(const QByteArray& data)
{
    auto result = std::make_unique<QMimeData>();
    result->setData(QString::fromLatin1(TileMap::MimeType), data);
    return result;
}

} // namespace

class TestTileMap : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Palette> _palette;
    std::unique_ptr<TileSet> _tiles;

    // The cell showing tile `number` of the test's tile set now, as an
    // editor writes it (TileSet::keyFor).
    TileData cell(int number, int offset = 0, bool visible = true, bool rotate = false, bool flip = false,
                  bool mirror = false) const
    {
        TileData data = fieldsOf(offset, visible, rotate, flip, mirror);
        data.key = _tiles->keyFor(number);
        return data;
    }

    // The record a layer's cell stream holds for the cell at (x, y).
    static Record held(const TileMap& map, int x, int y)
    {
        TileData fields = map.tiles().at(y).at(x);
        fields.key = 0;
        return Record { map.numberAt(x, y), fields };
    }

    // The cell a record names in the layer: its tile by the number now.
    static TileData named(const TileMap& map, const Record& r) { return map.withTile(r.fields, r.number); }

    // A tile set of `count` patterned tiles on a palette whose 256 entries are
    // all different.
    void makeTileSet(int count = 16)
    {
        _tiles.reset();
        _palette = std::make_unique<Palette>();
        for (int i = 0; i < 256; ++i)
            _palette->setEntry(i, ushort((i << 8) | (i & 1)));
        _tiles = std::make_unique<TileSet>(count, nullptr);
        _tiles->setPalette(_palette.get());
        for (int t = 0; t < count; ++t)
            paintTile(t, t);
    }

    // The map on this tile set, every cell numbered (see numberCells).
    void numberedWithTiles(TileMap& map)
    {
        map.setTileSet(_tiles.get());
        numberCells(map);
    }

    void paintTile(int index, int pattern)
    {
        QImage* image = _tiles->tile(index)->image();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                image->setPixel(x, y, patternPixel(pattern, x, y));
    }

private slots:
    void init() { makeTileSet(); }
    void cleanup()
    {
        _tiles.reset();
        _palette.reset();
    }

    void newTileMap()
    {
        TileMap map(3, 2);
        QCOMPARE(map.width(), 3);
        QCOMPARE(map.height(), 2);
        QCOMPARE(map.rect(), QRect(0, 0, 3, 2));
        QCOMPARE(map.tiles().size(), 2);
        for (const auto& row : map.tiles()) {
            QCOMPARE(row.size(), 3);
            for (const TileData& c : row)
                QCOMPARE(c, TileData());
        }
        QVERIFY(map.visible);
        QVERIFY(!map.id().isNull());
        QVERIFY(map.id() != TileMap().id());
        QVERIFY(map.tileSet() == nullptr);
        QVERIFY(map.image().isNull());
        QCOMPARE(TileMap().size(), QSize(40, 32));
        QCOMPARE(TileMap(-4, -1).size(), QSize(0, 0));

        QTest::ignoreMessage(QtWarningMsg, "_tiles==nullptr");
        const QImage image = map.renderArea(map.rect(), 8, 0);
        QCOMPARE(image.size(), QSize(24, 16));
        QCOMPARE(image.colorCount(), 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixelIndex(x, y), 0);
    }

    void tileDataType()
    {
        QCOMPARE(QMetaType::fromType<TileData>().name(), "TileMap::TileData");
        QVERIFY(QMetaType::fromName("TileMap::TileData").isValid());
        const TileData base = cell(3, 2, true, true, false, true);
        QVERIFY(base == cell(3, 2, true, true, false, true));
        QVERIFY(base != cell(4, 2, true, true, false, true));
        QVERIFY(base != cell(3, 1, true, true, false, true));
        QVERIFY(base != cell(3, 2, false, true, false, true));
        QVERIFY(base != cell(3, 2, true, false, false, true));
        QVERIFY(base != cell(3, 2, true, true, true, true));
        QVERIFY(base != cell(3, 2, true, true, false, false));
        // Cells travel through queued signals as values.
        QVariant v = QVariant::fromValue(base);
        QCOMPARE(v.value<TileData>(), base);
    }

    void resize_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::addColumn<QPoint>("offset");

        QTest::newRow("grow width centre")
            << QSize(5, 3) << QSize(8, 3) << Qt::Alignment(Qt::AlignHCenter) << QPoint(1, 0);
        QTest::newRow("shrink width centre")
            << QSize(8, 3) << QSize(5, 3) << Qt::Alignment(Qt::AlignHCenter) << QPoint(-1, 0);
        QTest::newRow("shrink width by 1 centre")
            << QSize(8, 3) << QSize(7, 3) << Qt::Alignment(Qt::AlignCenter) << QPoint(0, 0);
        QTest::newRow("grow height bottom")
            << QSize(3, 4) << QSize(3, 6) << Qt::Alignment(Qt::AlignBottom) << QPoint(0, 2);
        QTest::newRow("same size") << QSize(4, 4) << QSize(4, 4) << Qt::Alignment(Qt::AlignCenter)
                                   << QPoint(0, 0);
        QTest::newRow("grow right") << QSize(4, 4) << QSize(6, 4) << Qt::Alignment(Qt::AlignRight)
                                    << QPoint(2, 0);
        QTest::newRow("shrink right bottom")
            << QSize(6, 5) << QSize(4, 2) << Qt::Alignment(Qt::AlignRight | Qt::AlignBottom)
            << QPoint(-2, -3);
        QTest::newRow("shrink height centre")
            << QSize(4, 4) << QSize(4, 1) << Qt::Alignment(Qt::AlignVCenter) << QPoint(0, -1);
        QTest::newRow("left top default") << QSize(4, 4) << QSize(2, 7) << Qt::Alignment() << QPoint(0, 0);
        // The centre wins over right and bottom.
        QTest::newRow("centre beats right")
            << QSize(2, 2) << QSize(7, 7)
            << Qt::Alignment(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom)
            << QPoint(2, 2);
        QTest::newRow("other bits ignored")
            << QSize(3, 3) << QSize(5, 5) << Qt::Alignment(Qt::AlignJustify | Qt::AlignBaseline)
            << QPoint(0, 0);
        QTest::newRow("to nothing") << QSize(3, 3) << QSize(0, 0) << Qt::Alignment(Qt::AlignLeft)
                                    << QPoint(0, 0);
        QTest::newRow("negative is nothing")
            << QSize(3, 3) << QSize(-2, -5) << Qt::Alignment(Qt::AlignRight | Qt::AlignBottom)
            << QPoint(-3, -3);
    }

    void resize()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(Qt::Alignment, alignment);
        QFETCH(QPoint, offset);

        TileMap map(from.width(), from.height());
        numberedWithTiles(map);
        const Rows before = map.tiles();
        map.renderArea(map.rect(), 8, -1);
        QSignalSpy changed(&map, &TileMap::tilesChanged);

        QCOMPARE(map.resize(to, alignment), offset);
        const QSize size(std::max(to.width(), 0), std::max(to.height(), 0));
        QCOMPARE(map.size(), size);
        QCOMPARE(map.tiles().size(), size.height());
        QVERIFY(map.image().isNull());
        QCOMPARE(changed.count(), 0);
        for (int y = 0; y < size.height(); ++y) {
            QCOMPARE(map.tiles().at(y).size(), size.width());
            for (int x = 0; x < size.width(); ++x) {
                const QPoint old(x - offset.x(), y - offset.y());
                const TileData expected
                    = QRect(QPoint(0, 0), from).contains(old) ? before.at(old.y()).at(old.x()) : map.withTile(TileData(), 0);
                QCOMPARE(map.tiles().at(y).at(x), expected);
            }
        }
    }

    void rowsAndColumns_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<Quorvane::Position>("where");
        QTest::newRow("row begin") << true << Quorvane::Begin;
        QTest::newRow("row end") << true << Quorvane::End;
        QTest::newRow("column begin") << false << Quorvane::Begin;
        QTest::newRow("column end") << false << Quorvane::End;
    }

    void rowsAndColumns()
    {
        QFETCH(bool, rows);
        QFETCH(Quorvane::Position, where);
        TileMap map(4, 3);
        numberedWithTiles(map);
        const Rows before = map.tiles();
        QSignalSpy changed(&map, &TileMap::tilesChanged);

        map.renderArea(map.rect(), 8, -1);
        rows ? map.addRow(where) : map.addColumn(where);
        QVERIFY(map.image().isNull());
        QCOMPARE(map.size(), rows ? QSize(4, 4) : QSize(5, 3));
        const int added = where == Quorvane::Begin ? 0 : (rows ? 3 : 4);
        for (int y = 0; y < map.height(); ++y) {
            QCOMPARE(map.tiles().at(y).size(), map.width());
            for (int x = 0; x < map.width(); ++x) {
                const int along = rows ? y : x;
                if (along == added) {
                    QCOMPARE(map.tiles().at(y).at(x), cell(0, 0, false));
                    continue;
                }
                const int shift = along > added ? 1 : 0;
                const TileData expected = rows ? before.at(y - shift).at(x) : before.at(y).at(x - shift);
                QCOMPARE(map.tiles().at(y).at(x), expected);
            }
        }

        map.renderArea(map.rect(), 8, -1);
        rows ? map.removeRow(where) : map.removeColumn(where);
        QVERIFY(map.image().isNull());
        QCOMPARE(map.tiles(), before);
        QCOMPARE(map.size(), QSize(4, 3));

        // Removing the row or column that was there at the start drops it.
        rows ? map.removeRow(where) : map.removeColumn(where);
        QCOMPARE(map.size(), rows ? QSize(4, 2) : QSize(3, 3));
        if (rows)
            QCOMPARE(map.tiles().first().first(), before.at(where == Quorvane::Begin ? 1 : 0).first());
        else
            QCOMPARE(map.tiles().first().first(), before.at(0).at(where == Quorvane::Begin ? 1 : 0));
        QCOMPARE(changed.count(), 0);
    }

    void removeFromEmpty()
    {
        TileMap noRows(3, 0);
        noRows.removeRow(Quorvane::Begin);
        noRows.removeRow(Quorvane::End);
        QCOMPARE(noRows.size(), QSize(3, 0));
        TileMap noColumns(0, 2);
        noColumns.removeColumn(Quorvane::Begin);
        noColumns.removeColumn(Quorvane::End);
        QCOMPARE(noColumns.size(), QSize(0, 2));
        QCOMPARE(noColumns.tiles().size(), 2);
        // Rows grow from nothing again.
        noRows.addRow(Quorvane::End);
        QCOMPARE(noRows.tiles(), Rows { QList<TileData>(3, noRows.withTile(TileData(), 0)) });
        QCOMPARE(noRows.numbers(), QList<qint32>(3, 0));
    }

    void setTiles()
    {
        TileMap map(2, 2);
        map.setTileSet(_tiles.get());
        map.renderArea(map.rect(), 8, -1);
        QSignalSpy changed(&map, &TileMap::tilesChanged);
        // A ragged grid takes the first row's width everywhere.
        const Rows rows { { cell(1), cell(2), cell(3) },
                          { cell(4) },
                          { cell(5), cell(6), cell(7), cell(8) } };
        map.setTiles(rows);
        QCOMPARE(changed.count(), 1);
        QVERIFY(map.image().isNull());
        QCOMPARE(map.size(), QSize(3, 3));
        QCOMPARE(map.tiles().at(0), rows.at(0));
        // Padded with hidden cells naming tile 0.
        QCOMPARE(map.tiles().at(1), (QList<TileData> { cell(4), cell(0, 0, false), cell(0, 0, false) }));
        QCOMPARE(map.tiles().at(2), (QList<TileData> { cell(5), cell(6), cell(7) }));
        const QImage image = map.renderArea(map.rect(), 8, -1);
        QVERIFY(samePixels(image, referenceRender(map, *_tiles)));

        map.setTiles({});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(map.size(), QSize(0, 0));
        QVERIFY(map.renderArea(QRect(0, 0, 1, 1), 8, -1).size() == QSize(8, 8));
    }

    void setCell()
    {
        TileMap map(3, 2);
        map.setTileSet(_tiles.get());
        QSignalSpy changed(&map, &TileMap::tilesChanged);
        QVERIFY(!map.setCell(QPoint(1, 1), cell(0, 0, false)));
        QVERIFY(map.image().isNull());
        QVERIFY(map.setCell(QPoint(1, 1), cell(3, 2)));
        // The first write builds the render, showing the new cell.
        QVERIFY(!map.image().isNull());
        QVERIFY(samePixels(map.image(), referenceRender(map, *_tiles)));

        const uchar* const pixels = map.image().constBits();
        QVERIFY(map.setCell(QPoint(2, 0), cell(5, 1, true, true, true, false)));
        QVERIFY(!map.setCell(QPoint(2, 0), cell(5, 1, true, true, true, false)));
        // The render is kept and redrawn in place, not rebuilt: a rebuild
        // would make the new image while the old one still holds its pixels.
        QCOMPARE(map.image().constBits(), pixels);
        QVERIFY(samePixels(map.image(), referenceRender(map, *_tiles)));
        const QImage shown = map.renderArea(map.rect(), 8, -1);
        QVERIFY(samePixels(shown, referenceRender(map, *_tiles)));

        // Positions outside the map change nothing.
        const Rows before = map.tiles();
        for (const QPoint& p : { QPoint(-1, 0), QPoint(3, 0), QPoint(0, 2), QPoint(0, -1),
                                 QPoint(INT_MAX, INT_MAX), QPoint(INT_MIN, 0) })
            QVERIFY(!map.setCell(p, cell(9)));
        QCOMPARE(map.tiles(), before);
        QCOMPARE(changed.count(), 0);
    }

    void setCellWithoutTileSet()
    {
        TileMap map(2, 2);
        QTest::ignoreMessage(QtWarningMsg, "_tiles==nullptr");
        QVERIFY(map.setCell(QPoint(0, 0), cell(3)));
        QCOMPARE(map.tiles().at(0).at(0), cell(3));
        QVERIFY(map.setCell(QPoint(1, 0), cell(4)));
        QCOMPARE(map.image().colorCount(), 0);
        QCOMPARE(map.image().pixelIndex(8, 0), 0);
        // A tile set drops the blank render; the next draw shows the cells.
        map.setTileSet(_tiles.get());
        QVERIFY(map.image().isNull());
        QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles)));
    }

    void fillRect_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QRect>("changed");
        QTest::newRow("past right and bottom") << QRect(2, 1, 10, 10) << true << QRect(2, 1, 2, 2);
        QTest::newRow("inside, hidden") << QRect(1, 1, 2, 1) << false << QRect(1, 1, 2, 1);
        QTest::newRow("around the map") << QRect(-5, -5, 20, 20) << true << QRect(0, 0, 4, 3);
        QTest::newRow("outside") << QRect(4, 0, 3, 3) << true << QRect();
        QTest::newRow("inverted") << QRect(QPoint(3, 2), QPoint(0, 0)) << true << QRect();
        QTest::newRow("huge") << QRect(QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX - 1, INT_MAX - 1)) << false
                              << QRect(0, 0, 4, 3);
    }

    void fillRect()
    {
        QFETCH(QRect, area);
        QFETCH(bool, visible);
        QFETCH(QRect, changed);
        _tiles->tile(0)->setPaletteOffset(3);
        TileMap map(4, 3);
        numberedWithTiles(map);
        const Rows before = map.tiles();
        QSignalSpy signal(&map, &TileMap::tilesChanged);
        map.fillRect(area, visible);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(map.tiles().at(y).at(x),
                         changed.contains(QPoint(x, y)) ? cell(0, 3, visible) : before.at(y).at(x));
        QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles)));
        QCOMPARE(signal.count(), 0);
    }

    void fillRectWithoutTiles()
    {
        TileSet empty(0, nullptr);
        TileMap map(2, 1);
        map.setTileSet(&empty);
        QTest::ignoreMessage(QtWarningMsg, "_tiles==nullptr");
        map.fillRect(map.rect(), true);
        const TileData shown = map.withTile(fieldsOf(0, true, false, false, false), 0);
        QCOMPARE(map.tiles().at(0), (QList<TileData> { shown, shown }));
        QCOMPARE(map.numbers(), (QList<qint32> { 0, 0 }));
    }

    void fillArea_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<bool>("rendered");
        QTest::addColumn<QRect>("changed");
        // Cells that hold the filled value before the fill.
        QTest::addColumn<QList<QPoint>>("preset");
        const QList<QPoint> none;
        QTest::newRow("inside, render built") << QRect(1, 0, 2, 2) << true << QRect(1, 0, 2, 2) << none;
        QTest::newRow("inside, no render yet") << QRect(1, 0, 2, 2) << false << QRect(1, 0, 2, 2) << none;
        QTest::newRow("past the edges") << QRect(-2, 1, 10, 10) << true << QRect(0, 1, 4, 2) << none;
        QTest::newRow("outside") << QRect(5, 0, 2, 2) << true << QRect() << none;
        QTest::newRow("inverted") << QRect(QPoint(3, 2), QPoint(1, 1)) << false << QRect() << none;
        QTest::newRow("runs split by equal cells")
            << QRect(0, 0, 4, 3) << true << QRect(0, 0, 4, 3)
            << QList<QPoint> { { 1, 0 }, { 0, 1 }, { 2, 1 }, { 3, 2 } };
        QTest::newRow("a row already filled between written rows")
            << QRect(0, 0, 4, 3) << true << QRect(0, 0, 4, 3)
            << QList<QPoint> { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 } };
        QTest::newRow("equal cells past the edges, no render yet")
            << QRect(-1, -1, 6, 6) << false << QRect(0, 0, 4, 3) << QList<QPoint> { { 0, 0 }, { 3, 2 } };
    }

    // Filling an area gives what one setCell per cell gives, cells and render,
    // and leaves the rows it does not write shared with a snapshot.
    void fillArea()
    {
        QFETCH(QRect, area);
        QFETCH(bool, rendered);
        QFETCH(QRect, changed);
        QFETCH(QList<QPoint>, preset);
        const TileData data = cell(5, 2, true, true, false, true);
        TileMap map(4, 3);
        numberedWithTiles(map);
        TileMap reference(4, 3);
        numberedWithTiles(reference);
        for (const QPoint& equal : preset) {
            map.setCell(equal, data);
            reference.setCell(equal, data);
        }
        if (rendered) {
            map.renderArea(map.rect(), 8, -1);
            reference.renderArea(reference.rect(), 8, -1);
        }
        const Rows before = map.tiles();
        QSignalSpy signal(&map, &TileMap::tilesChanged);
        map.fillArea(area, data);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                if (area.contains(QPoint(x, y)))
                    reference.setCell(QPoint(x, y), data);
        QCOMPARE(map.tiles(), reference.tiles());
        QCOMPARE(map.image().isNull(), reference.image().isNull());
        if (!map.image().isNull())
            QVERIFY(samePixels(map.image(), reference.image()));
        QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles)));
        for (int y = 0; y < 3; ++y) {
            bool written = false;
            for (int x = changed.left(); changed.isValid() && x <= changed.right(); ++x)
                written = written || (changed.contains(QPoint(x, y)) && !preset.contains(QPoint(x, y)));
            QCOMPARE(map.tiles().at(y).constData() == before.at(y).constData(), !written);
        }
        QCOMPARE(signal.count(), 0);
    }

    void setCells_data()
    {
        QTest::addColumn<bool>("rendered");
        QTest::addColumn<QList<QPoint>>("positions");
        QTest::addColumn<QList<int>>("tiles");

        // Tile -1 writes a hidden cell, tile -2 the cell the map holds,
        // tile -3 that cell given another tile (withTile), tile 99 one
        // outside the tile set.
        QTest::newRow("none") << true << QList<QPoint> {} << QList<int> {};
        QTest::newRow("cells") << true << QList<QPoint> { { 0, 0 }, { 3, 2 }, { 1, 1 } }
                               << QList<int> { 5, 6, 7 };
        QTest::newRow("a cell written twice, the last wins")
            << true << QList<QPoint> { { 1, 1 }, { 2, 1 }, { 1, 1 } } << QList<int> { 5, 6, 4 };
        QTest::newRow("back to what it held")
            << true << QList<QPoint> { { 2, 2 }, { 2, 2 } } << QList<int> { 5, 10 };
        QTest::newRow("equal cells") << true << QList<QPoint> { { 0, 0 }, { 1, 0 } } << QList<int> { -2, -2 };
        QTest::newRow("cells read, given other numbers")
            << true << QList<QPoint> { { 0, 0 }, { 2, 1 }, { 3, 2 } } << QList<int> { -3, -3, -3 };
        QTest::newRow("outside the map")
            << true << QList<QPoint> { { -1, 0 }, { 4, 0 }, { 0, 3 }, { 0, -1 }, { 1, 2 } }
            << QList<int> { 5, 5, 5, 5, 3 };
        QTest::newRow("hidden and missing tiles")
            << true << QList<QPoint> { { 0, 1 }, { 1, 2 } } << QList<int> { -1, 99 };
        QTest::newRow("no render yet")
            << false << QList<QPoint> { { 0, 0 }, { 3, 2 } } << QList<int> { 5, 6 };
    }

    // A batch of writes gives what one setCell per write gives: cells,
    // render, the number changed, no signal.
    void setCells()
    {
        QFETCH(bool, rendered);
        QFETCH(QList<QPoint>, positions);
        QFETCH(QList<int>, tiles);
        TileMap map(4, 3);
        numberedWithTiles(map);
        TileMap reference(4, 3);
        numberedWithTiles(reference);
        if (rendered) {
            map.renderArea(map.rect(), 8, -1);
            reference.renderArea(reference.rect(), 8, -1);
        }
        std::vector<TileMap::CellWrite> writes;
        int changed = 0;
        for (qsizetype i = 0; i < positions.size(); ++i) {
            const QPoint at = positions.at(i);
            TileData data = cell(tiles.at(i), 2, true, i % 2 == 0);
            if (tiles.at(i) == -1)
                data = cell(3, 1, false);
            else if (tiles.at(i) <= -2)
                data = reference.tiles().at(at.y()).at(at.x());
            if (tiles.at(i) == -3)
                data = reference.withTile(data, reference.numberAt(at.x(), at.y()) == 5 ? 6 : 5);
            writes.push_back(TileMap::CellWrite { positions.at(i), data });
            changed += reference.setCell(positions.at(i), data) ? 1 : 0;
        }
        QSignalSpy signal(&map, &TileMap::tilesChanged);
        QCOMPARE(map.setCells(writes), changed);
        QCOMPARE(map.tiles(), reference.tiles());
        QCOMPARE(map.image().isNull(), reference.image().isNull());
        if (!map.image().isNull())
            QVERIFY(samePixels(map.image(), reference.image()));
        QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles)));
        QCOMPARE(signal.count(), 0);
    }

    // Cells name their tiles by key: whatever the tile set does to its
    // order, a cell shows the tile it was given, under that tile's number
    // of now, and the stand-in (tile 0) while its tile is deleted, until the
    // tile is back. Numbers no tile had when written stay. Nothing writes a
    // cell for it: no cell changes, none is announced, and every row stays
    // shared with a snapshot taken before.
    // The same with the tiles' keys far apart, which no array by key spans.
    void cellsFollowTheirTilesByKey_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("farKeys");
        const auto row = [](const char* name, const char* edit, QList<int> before, QList<int> after) {
            for (const bool far : { false, true }) {
                QTest::addRow("%s%s", name, far ? ", keys far apart" : "")
                    << QString::fromLatin1(edit) << before << after << far;
            }
        };
        row("insert at 3", "insert 3", { 2, 3, 7 }, { 2, 4, 8 });
        row("delete 3", "delete 3", { 2, 3, 7 }, { 2, 0, 6 });
        row("insert at 0", "insert 0", { 0, 1, -1 }, { 1, 2, -1 });
        row("delete 0", "delete 0", { 0, 1, -1 }, { 0, 0, -1 });
        row("insert past every cell", "insert 9", { 2, 3, 7 }, { 2, 3, 7 });
        row("numbers no tile has stay", "insert 5", { INT_MAX, 5, 40 }, { INT_MAX, 6, 40 });
        row("move forward", "move 2 5", { 2, 5, 3 }, { 5, 4, 2 });
        row("move back", "move 5 2", { 2, 5, 3 }, { 3, 2, 4 });
        row("delete undone", "delete 3 back", { 2, 3, 7 }, { 2, 3, 7 });
        row("delete 0 undone", "delete 0 back", { 0, 1, 9 }, { 0, 1, 9 });
    }

    void cellsFollowTheirTilesByKey()
    {
        QFETCH(QString, edit);
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        QFETCH(bool, farKeys);
        if (farKeys) {
            QList<quint32> spread;
            for (int t = 0; t < _tiles->tileCount(); ++t)
                spread << 1000000000u + quint32(t) * 1000000u;
            TileKeys::remake(_tiles.get(), spread);
            for (int t = 0; t < _tiles->tileCount(); ++t)
                paintTile(t, t);
        }
        TileMap map(int(before.size()), 2);
        map.setTileSet(_tiles.get());
        for (int i = 0; i < before.size(); ++i) {
            map.setCell(QPoint(i, 0), cell(before.at(i), i + 1, i % 2 == 0, true, i == 1, false));
            map.setCell(QPoint(i, 1), cell(12));
        }
        const QList<quint32> keys = TileKeys::of(_tiles.get());
        QCOMPARE(map.numbers().mid(0, before.size()), before);
        const Rows snapshot = map.tiles();
        map.renderArea(map.rect(), 8, -1);
        QSignalSpy changed(&map, &TileMap::tilesChanged);

        const QStringList words = edit.split(' ');
        const int first = words.at(1).toInt();
        if (words.at(0) == "insert") {
            _tiles->insertTile(first);
        } else if (words.at(0) == "move") {
            _tiles->moveTile(first, words.at(2).toInt());
        } else {
            _tiles->deleteTile(first);
            if (words.size() > 2)
                TileKeys::remake(_tiles.get(), keys);
        }

        for (int i = 0; i < before.size(); ++i) {
            const TileData shown = map.tiles().at(0).at(i);
            QCOMPARE(map.numberAt(i, 0), after.at(i));
            QCOMPARE(shown, snapshot.at(0).at(i)); // naming the same tile
            QCOMPARE(shown.paletteOffset, i + 1);
            QCOMPARE(shown.visible, i % 2 == 0);
            // Tile 12's row shows it where it is now.
            QCOMPARE(map.numberAt(i, 1), int(TileKeys::of(_tiles.get()).indexOf(keys.at(12))));
        }
        QVERIFY(map.tiles().at(0).isSharedWith(snapshot.at(0)));
        QVERIFY(map.tiles().at(1).isSharedWith(snapshot.at(1)));
        QCOMPARE(changed.count(), 0);
        QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles)));
    }

    // The layers of two tile sets, each held in a snapshot too, read after
    // one move after another, then in turn: each shows its own set's numbers
    // of now, and the snapshots keep theirs.
    void layersOfTwoSetsReadInTurn()
    {
        makeTileSet(23);
        TileSet other(23, nullptr);
        other.setPalette(_palette.get());
        TileMap mine(4, 1);
        TileMap theirs(4, 1);
        mine.setTileSet(_tiles.get());
        theirs.setTileSet(&other);
        const QList<int> written { 0, 3, 9, 22 };
        QList<TileData> mineCells;
        QList<TileData> theirsCells;
        for (const int number : written) {
            mineCells << mine.withTile(fieldsOf(0, true, false, false, false), number);
            theirsCells << theirs.withTile(fieldsOf(0, true, false, false, false), number);
        }
        mine.setTiles({ mineCells });
        theirs.setTiles({ theirsCells });
        const Rows mineHeld = mine.tiles();
        const Rows theirsHeld = theirs.tiles();
        const auto numbers = [](const TileMap& map) { return map.numbers(); };

        _tiles->moveTile(0, 22);
        QCOMPARE(numbers(mine), (QList<int> { 22, 2, 8, 21 }));
        _tiles->moveTile(2, 9);
        QCOMPARE(numbers(mine), (QList<int> { 22, 9, 7, 21 }));
        other.moveTile(22, 0);
        QCOMPARE(numbers(theirs), (QList<int> { 1, 4, 10, 0 }));
        _tiles->moveTile(9, 2);
        QCOMPARE(numbers(mine), (QList<int> { 22, 2, 8, 21 }));
        QCOMPARE(numbers(theirs), (QList<int> { 1, 4, 10, 0 }));
        QCOMPARE(mineHeld.at(0), mine.tiles().at(0)); // the same tiles
        QCOMPARE(theirsHeld.at(0), theirs.tiles().at(0));
        // The copies name the tiles written and show what the layers show.
        QCOMPARE(mineHeld.at(0), mineCells);
        QCOMPARE(theirsHeld.at(0), theirsCells);
        for (int i = 0; i < written.size(); ++i) {
            QCOMPARE(_tiles->shownNumberOf(mineHeld.at(0).at(i).key), mine.numberAt(i, 0));
            QCOMPARE(other.shownNumberOf(theirsHeld.at(0).at(i).key), theirs.numberAt(i, 0));
        }
    }

    // Written by number, a cell names the tile of that number; a cell read
    // from the layer and written elsewhere names its tile, also while it is
    // deleted; one read and given another tile by number (withTile) names
    // that number's tile; a number no tile has is named by the key kept for
    // it.
    void writtenCellsNameTheirTiles()
    {
        TileMap map(4, 1);
        map.setTileSet(_tiles.get());
        const QList<quint32> keys = TileKeys::of(_tiles.get());
        map.setCell(QPoint(0, 0), cell(4));
        map.setCell(QPoint(3, 0), cell(6));
        QCOMPARE(map.tiles().at(0).at(0).key, keys.at(4));
        _tiles->deleteTile(6);
        const TileData copied = map.tiles().at(0).at(0);
        const TileData standIn = map.tiles().at(0).at(3);
        QCOMPARE(map.numberAt(3, 0), 0);
        map.setCell(QPoint(1, 0), copied);
        map.fillArea(QRect(2, 0, 1, 1), standIn);
        QCOMPARE(map.tiles().at(0).at(1).key, keys.at(4));
        QCOMPARE(map.tiles().at(0).at(2).key, keys.at(6));
        map.setCell(QPoint(1, 0), map.withTile(copied, 9));
        QCOMPARE(map.tiles().at(0).at(1).key, keys.at(10)); // tile 9 since the delete
        QCOMPARE(map.withTile(copied, 40).key, Numbering::numberKey(40)); // no tile 40
        QCOMPARE(map.numberAt(1, 0), 9);
        TileKeys::remake(_tiles.get(), keys);
        QCOMPARE(map.numberAt(2, 0), 6);
    }

    // Seeded histories of mostly "delete tile 0" (each lengthening the chain
    // of stand-ins of the cells that showed the first tile), with other
    // deletes, inserts and moves, undone and redone as the undo of structure
    // edits does it, the map read after some steps: every cell shows the
    // number the history gives its tile, worked out here from the tiles'
    // order alone: its own tile's while that is in the set, else that of the
    // tile that took its place when it went (first after a delete), or of
    // the one that took that one's, and so on.
    void cellsShowTheirStandInsAfterLongHistories_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 12; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    void cellsShowTheirStandInsAfterLongHistories()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        makeTileSet(48);
        TileMap map(24, 12);
        map.setTileSet(_tiles.get());
        TileMap::Rows rows(map.height(), QList<TileData>(map.width()));
        for (auto& row : rows)
            for (TileData& data : row)
                data = cell(random.bounded(3) == 0 ? random.bounded(48) : random.bounded(2), random.bounded(16));
        map.setTiles(rows);
        // The key each cell names, taken once: no step below writes a cell.
        QList<QList<quint32>> named;
        for (const auto& row : map.tiles()) {
            named.append(QList<quint32>());
            for (const TileData& data : row)
                named.last().append(data.key);
        }

        // The tiles' keys in order and the stand-in each key got when it
        // last left the set.
        QList<quint32> order = TileKeys::of(_tiles.get());
        QHash<quint32, quint32> given;
        const auto expected = [&](quint32 key) {
            for (int step = 0; step <= order.size() + given.size(); ++step) {
                const int number = int(order.indexOf(key));
                if (number >= 0)
                    return number;
                if (!given.contains(key))
                    break;
                key = given.value(key);
            }
            return 0;
        };
        struct Step
        {
            QList<Tile*> before;
            QList<Tile*> after;
            // A move's places; -1 for the others.
            int from = -1;
            int to = -1;
            // What left the set and the stand-in it got.
            QHash<quint32, quint32> gone;
        };
        QList<Step> done;
        QList<Step> undone;
        const auto leave = [&](const QList<Tile*>& before, const QList<Tile*>& after,
                               const QHash<quint32, quint32>& standIns) {
            QHash<quint32, quint32> gone;
            for (const Tile* tile : before) {
                if (after.contains(tile))
                    continue;
                const quint32 by = standIns.value(tile->key(), after.isEmpty() ? 0 : after.first()->key());
                given.insert(tile->key(), by);
                gone.insert(tile->key(), by);
            }
            return gone;
        };

        for (int op = 0; op < 160; ++op) {
            const int kind = random.bounded(10);
            const int count = _tiles->tileCount();
            if (kind < 5 && count > 2) {
                Step step;
                step.before = _tiles->tiles();
                const int at = kind == 0 ? random.bounded(count) : 0;
                _tiles->deleteTile(at);
                step.after = _tiles->tiles();
                step.gone = leave(step.before, step.after, {});
                done.append(step);
                undone.clear();
            } else if (kind == 5) {
                Step step;
                step.before = _tiles->tiles();
                _tiles->insertTile(random.bounded(count + 1));
                step.after = _tiles->tiles();
                done.append(step);
                undone.clear();
            } else if (kind == 6) {
                Step step;
                step.from = random.bounded(count);
                step.to = random.bounded(count);
                _tiles->moveTile(step.from, step.to);
                done.append(step);
                undone.clear();
            } else if (kind < 9 && !done.isEmpty()) {
                const Step step = done.takeLast();
                if (step.from >= 0) {
                    _tiles->restoreMove(step.to, step.from);
                } else {
                    // An insert undone: its tile leaves, showing the first.
                    leave(step.after, step.before, {});
                    _tiles->restoreTiles(step.before);
                }
                undone.append(step);
            } else if (!undone.isEmpty()) {
                const Step step = undone.takeLast();
                if (step.from >= 0) {
                    _tiles->restoreMove(step.from, step.to);
                } else {
                    leave(step.before, step.after, step.gone);
                    _tiles->restoreTiles(step.after, step.gone);
                }
                done.append(step);
            }
            order = TileKeys::of(_tiles.get());
            if (random.bounded(3) == 0 && op != 159)
                continue;
            const QList<qint32>& shown = map.numbers();
            for (int y = 0; y < map.height(); ++y) {
                for (int x = 0; x < map.width(); ++x) {
                    const int want = expected(named.at(y).at(x));
                    if (shown.at(y * map.width() + x) != want)
                        QFAIL(qPrintable(QStringLiteral("step %1: cell (%2, %3) shows %4, not %5")
                                             .arg(op)
                                             .arg(x)
                                             .arg(y)
                                             .arg(shown.at(y * map.width() + x))
                                             .arg(want)));
                }
            }
        }
        QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles)));
    }

    // A copy of a layer's cells taken before tiles are moved, deleted and
    // inserted, written back whole, cell by cell or as a batch, shows every
    // tile it named under that tile's number of now, and a deleted tile's
    // cells the tile that was first when it went: written back over the
    // same cells and over others.
    void copiedCellsWrittenBackShowTheirTiles_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("whole (setTiles)") << "setTiles";
        QTest::newRow("cell by cell (setCell)") << "setCell";
        QTest::newRow("as a batch (setCells)") << "setCells";
    }
    void copiedCellsWrittenBackShowTheirTiles()
    {
        QFETCH(QString, write);
        TileMap map(4, 4);
        numberedWithTiles(map); // tiles 0 to 15, one a cell
        QCOMPARE(map.numbers().size(), 16);
        const Rows copy = map.tiles();
        const QList<Tile*> tilesBefore = _tiles->tiles();

        _tiles->moveTile(2, 11);
        const Tile* deleted = _tiles->tile(5);
        _tiles->deleteTile(5);
        // The documented stand-in: the tile first when the tile went.
        const Tile* standIn = _tiles->tile(0);
        _tiles->insertTile(0);

        // The number each copied cell's tile has now, from the tile objects.
        const auto expected = [&](int x, int y) {
            const quint32 key = copy.at(y).at(x).key;
            const Tile* named = nullptr;
            for (const Tile* tile : tilesBefore)
                named = tile->key() == key ? tile : named;
            if (named == deleted)
                named = standIn;
            return int(_tiles->tiles().indexOf(const_cast<Tile*>(named)));
        };
        const auto writeBack = [&] {
            if (write == "setTiles") {
                map.setTiles(copy);
            } else if (write == "setCell") {
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                        map.setCell(QPoint(x, y), copy.at(y).at(x));
            } else {
                std::vector<TileMap::CellWrite> writes;
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x)
                        writes.push_back(TileMap::CellWrite { QPoint(x, y), copy.at(y).at(x) });
                map.setCells(writes);
            }
        };
        const auto check = [&](const char* when) {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    QVERIFY2(map.numberAt(x, y) == expected(x, y),
                             qPrintable(QStringLiteral("%1: cell (%2, %3) shows %4, not %5")
                                            .arg(QLatin1String(when))
                                            .arg(x)
                                            .arg(y)
                                            .arg(map.numberAt(x, y))
                                            .arg(expected(x, y))));
            QCOMPARE(map.tiles(), copy);
            QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles)));
        };

        writeBack();
        check("over the same cells");
        if (QTest::currentTestFailed())
            return;
        map.fillRect(map.rect(), false);
        QCOMPARE(map.numbers(), QList<qint32>(16, 0));
        writeBack();
        check("over other cells");
    }

    // Rows already of the map's width are kept as given, shared with the
    // caller's copy; only a row that must be cut or padded gets its own.
    void setTilesSharesRowsOfTheWidth()
    {
        TileMap map(2, 2);
        const Rows rows {
            { cell(1), cell(2) }, { cell(3) }, { cell(4), cell(5), cell(6) }, { cell(7), cell(8) }
        };
        map.setTiles(rows);
        QCOMPARE(map.size(), QSize(2, 4));
        QVERIFY(map.tiles().at(0).isSharedWith(rows.at(0)));
        QVERIFY(!map.tiles().at(1).isSharedWith(rows.at(1)));
        QVERIFY(!map.tiles().at(2).isSharedWith(rows.at(2)));
        QVERIFY(map.tiles().at(3).isSharedWith(rows.at(3)));
        QCOMPARE(rows.at(1), (QList<TileData> { cell(3) }));
        QCOMPARE(rows.at(2).size(), 3);

        const Rows even { { cell(1), cell(2) }, { cell(3), cell(4) } };
        map.setTiles(even);
        QVERIFY(map.tiles().isSharedWith(even));
        for (int y = 0; y < even.size(); ++y)
            QVERIFY(map.tiles().at(y).isSharedWith(even.at(y)));
    }

    void followsTileMove()
    {
        // A cell keeps showing the same picture while the tile set moves the
        // tile it names.
        TileMap map(3, 1);
        map.setTileSet(_tiles.get());
        map.setTiles({ { cell(2), cell(5), cell(3, 1, true, true) } });
        const QImage before = map.renderArea(map.rect(), 8, -1);
        QSignalSpy changed(&map, &TileMap::tilesChanged);
        _tiles->moveTile(2, 5);
        QCOMPARE(changed.count(), 0); // no cell changed
        QCOMPARE(map.numberAt(0, 0), 5);
        QCOMPARE(map.numberAt(1, 0), 4);
        QCOMPARE(map.numberAt(2, 0), 2);
        QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), before));
    }

    void tileSetSignals()
    {
        TileMap map(4, 2);
        numberedWithTiles(map);
        map.setTiles({ { cell(0), cell(1), cell(2), cell(3) }, { cell(4), cell(5), cell(6), cell(15) } });
        QSignalSpy changed(&map, &TileMap::tilesChanged);
        map.renderArea(map.rect(), 8, -1);

        // A tile's pixels change: the render is dropped and shows them next.
        paintTile(2, 9);
        _tiles->notifyImageChanged(2);
        QVERIFY(map.image().isNull());
        QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles)));

        // A palette colour change reaches the render's colour table.
        _palette->setColour(3 * 16 + 4, QColor(255, 0, 0));
        QVERIFY(map.image().isNull());
        QCOMPARE(map.renderArea(map.rect(), 8, -1).color(3 * 16 + 4), qRgba(255, 0, 0, 255));

        // Insert and delete: the cells show the tiles they name, and tile 0
        // for a deleted one.
        _tiles->insertTile(1);
        map.dropImage();
        QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles)));
        _tiles->deleteTile(0);
        _tiles->deleteTile(14);
        map.dropImage();
        QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles)));
        QCOMPARE(changed.count(), 0);

        // The old tile set is disconnected.
        TileSet other(4, nullptr);
        map.setTileSet(&other);
        QCOMPARE(map.tileSet(), &other);
        const Rows cells = map.tiles();
        emit _tiles->tileSwapped(1, 2);
        emit _tiles->tileMoved(1, 3);
        QTest::ignoreMessage(QtWarningMsg, "_tiles==nullptr");
        map.renderArea(map.rect(), 8, -1);
        emit _tiles->tileChanged(1);
        QCOMPARE(map.tiles(), cells);
        QVERIFY(!map.image().isNull());
        QCOMPARE(changed.count(), 0);

        // A tile set that goes away leaves the map without one.
        {
            TileSet gone(2, nullptr);
            map.setTileSet(&gone);
        }
        QVERIFY(map.tileSet() == nullptr);
        map.setTileSet(nullptr);
    }

    void renderPixels_data()
    {
        QTest::addColumn<int>("offset");
        for (int transform = 0; transform < 8; ++transform)
            for (int offset : { 0, 3, 15, 18, -1 })
                QTest::addRow("%s%s%s offset %d", transform & 4 ? "rotate " : "",
                              transform & 2 ? "flip " : "", transform & 1 ? "mirror " : "", offset)
                    << offset;
    }

    void renderPixels()
    {
        QFETCH(int, offset);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const bool rotate = tag.contains("rotate");
        const bool flip = tag.contains("flip");
        const bool mirror = tag.contains("mirror");
        TileMap map(3, 2);
        map.setTileSet(_tiles.get());
        map.setTiles({ { cell(7, offset, true, rotate, flip, mirror),
                         cell(7, offset, false, rotate, flip, mirror), cell(2) },
                       { cell(2), cell(7, offset, true, rotate, flip, mirror), cell(7, offset, true) } });
        const QImage image = map.renderArea(map.rect(), 8, -1);
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.size(), QSize(24, 16));
        QCOMPARE(image.colorTable(), _palette->colourTable());
        const QImage& tile = *_tiles->tile(7)->image();
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                const TileData c = cell(7, offset, true, rotate, flip, mirror);
                QCOMPARE(image.pixelIndex(x, y), int(expectedPixel(tile, c, x, y)));
                QCOMPARE(image.pixelIndex(8 + x, 8 + y), int(expectedPixel(tile, c, x, y)));
                // Hidden: colour 0 whatever the tile.
                QCOMPARE(image.pixelIndex(8 + x, y), 0);
                QCOMPARE(image.pixelIndex(16 + x, 8 + y), int(expectedPixel(tile, cell(7, offset), x, y)));
            }
        }
        QVERIFY(samePixels(image, referenceRender(map, *_tiles)));
    }

    void renderArea_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<int>("cellSize");
        QTest::newRow("whole, 8") << QRect(0, 0, 5, 4) << 8;
        QTest::newRow("inner, 16") << QRect(1, 1, 3, 2) << 16;
        QTest::newRow("past the edges, 32") << QRect(3, 2, 4, 4) << 32;
        QTest::newRow("before the map, 24") << QRect(-2, -1, 3, 3) << 24;
        QTest::newRow("outside, 8") << QRect(7, 7, 2, 1) << 8;
        QTest::newRow("big, 64") << QRect(1, 1, 5, 4) << 64;
        QTest::newRow("bigger, 128") << QRect(-1, 2, 2, 3) << 128;
        QTest::newRow("odd, 12") << QRect(1, 0, 3, 3) << 12;
        QTest::newRow("small, 5") << QRect(-1, 1, 4, 2) << 5;
        QTest::newRow("tiny, 1") << QRect(0, 0, 5, 4) << 1;
    }

    void renderArea()
    {
        QFETCH(QRect, area);
        QFETCH(int, cellSize);
        TileMap map(5, 4);
        map.setTileSet(_tiles.get());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                map.setCell(QPoint(x, y), cell((x + y) % 16, x + y, (x * y) % 3 != 1, x % 2, y % 2, x == y));
        const QImage whole = map.renderArea(map.rect(), 8, -1);
        const QImage image = map.renderArea(area, cellSize, -1);
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.size(), area.size() * cellSize);
        // Nearest-pixel scale of the area's pixels, with index 0 outside.
        QImage copy(area.width() * 8, area.height() * 8, QImage::Format_Indexed8);
        copy.setColorTable(QList<QRgb>(256, 0));
        for (int y = 0; y < copy.height(); ++y)
            for (int x = 0; x < copy.width(); ++x) {
                const QPoint p(area.left() * 8 + x, area.top() * 8 + y);
                copy.setPixel(x, y, whole.rect().contains(p) ? uint(whole.pixelIndex(p)) : 0u);
            }
        const QImage expected = copy.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        QVERIFY(samePixels(image, expected));
        QCOMPARE(image.colorTable(), _palette->colourTable());
    }

    // The kept render carries the palette's colours: another palette, entries
    // written at once or one entry changed, the next render shows them.
    void renderFollowsPalette_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("palette swapped in") << "swap";
        QTest::newRow("entries written at once") << "entries";
        QTest::newRow("one entry changed") << "entry";
    }

    void renderFollowsPalette()
    {
        QFETCH(QString, change);
        TileMap map(3, 2);
        numberedWithTiles(map);
        const QImage before = map.renderArea(map.rect(), 8, -1);
        QCOMPARE(before.colorTable(), _palette->colourTable());
        Palette other;
        for (int i = 0; i < 256; ++i)
            other.setEntry(i, ushort(((255 - i) << 8) | (i & 1)));
        if (change == "swap")
            _tiles->setPalette(&other);
        else if (change == "entries")
            _palette->setEntries(other.entries());
        else
            _palette->setColour(5, QColor(255, 0, 0));
        const QImage after = map.renderArea(map.rect(), 8, -1);
        QCOMPARE(after.colorTable(), _tiles->palette()->colourTable());
        QVERIFY(samePixels(after, before));
        _tiles->setPalette(_palette.get());
    }

    void renderAreaTransparency_data()
    {
        QTest::addColumn<int>("transparent");
        QTest::newRow("none") << -1;
        QTest::newRow("0") << 0;
        QTest::newRow("5") << 5;
        QTest::newRow("15") << 15;
        QTest::newRow("16 matches nothing") << 16;
        QTest::newRow("-2 matches nothing") << -2;
    }

    void renderAreaTransparency()
    {
        QFETCH(int, transparent);
        TileMap map(2, 1);
        map.setTileSet(_tiles.get());
        map.setTiles({ { cell(3, 1, true), cell(3, 1, false) } });
        const QImage image = map.renderArea(map.rect(), 8, transparent);
        QCOMPARE(image.colorCount(), 256);
        for (int i = 0; i < 256; ++i) {
            const QRgb expected = _palette->colourTable().at(i);
            QCOMPARE(qRed(image.color(i)), qRed(expected));
            QCOMPARE(qGreen(image.color(i)), qGreen(expected));
            QCOMPARE(qBlue(image.color(i)), qBlue(expected));
            QCOMPARE(qAlpha(image.color(i)), (i & 15) == transparent ? 0 : 255);
        }
        // A hidden cell is colour 0, transparent when 0 is.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(qAlpha(argb.pixel(12, 4)), transparent == 0 ? 0 : 255);
        // The kept render is not changed by the transparency of a copy.
        QCOMPARE(qAlpha(map.image().color(transparent < 0 ? 0 : transparent & 255)), 255);
    }

    void renderAreaEdgeCases()
    {
        TileMap map(3, 3);
        map.setTileSet(_tiles.get());
        QVERIFY(map.renderArea(QRect(), 8, -1).isNull());
        QVERIFY(map.renderArea(QRect(0, 0, 2, 2), 0, -1).isNull());
        QVERIFY(map.renderArea(QRect(0, 0, 2, 2), -8, -1).isNull());
        QVERIFY(map.renderArea(QRect(QPoint(2, 2), QPoint(0, 0)), 8, -1).isNull());
        QVERIFY(map.renderArea(QRect(QPoint(INT_MIN, 0), QPoint(INT_MAX, 1)), 8, -1).isNull());
        // A render of an area that does not reach cell (0, 0) has no pixels.
        QVERIFY(map.render(QRect(-3, -3, 2, 2)).isNull());
        const QImage partial = map.render(QRect(1, 1, 1, 1));
        QCOMPARE(partial.size(), QSize(16, 16));
        map.setTiles({ { cell(1), cell(1) }, { cell(1), cell(2) } });
        const QImage part = map.render(QRect(1, 1, 3, 3));
        QCOMPARE(part.size(), QSize(32, 32));
        const QImage full = map.render(map.rect());
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                QCOMPARE(part.pixelIndex(x, y),
                         x >= 8 && y >= 8 && x < 16 && y < 16 ? full.pixelIndex(x, y) : 0);
    }

    void outOfRangeTiles()
    {
        TileMap map(3, 1);
        map.setTileSet(_tiles.get());
        map.setTiles({ { cell(-1), cell(16), cell(INT_MAX, INT_MIN, true, true, true, true) } });
        QTest::ignoreMessage(QtInfoMsg, "Image index out of range -1");
        QTest::ignoreMessage(QtInfoMsg, "Image index out of range 16");
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression("Image index out of range 2147483647"));
        const QImage image = map.renderArea(map.rect(), 8, -1);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 24; ++x)
                QCOMPARE(image.pixelIndex(x, y), 0);
    }

    // The tile images kept between renders never show anything a fresh
    // render would not.
    void memoMatchesFreshRender()
    {
        makeTileSet(40);
        TileMap map(24, 16);
        map.setTileSet(_tiles.get());
        QRandomGenerator random(12345);
        auto scatter = [&] {
            Rows rows(16, QList<TileData>(24));
            for (auto& row : rows)
                for (TileData& c : row)
                    c = cell(random.bounded(-1, 42), random.bounded(-2, 20), random.bounded(4) != 0,
                             random.bounded(2), random.bounded(2), random.bounded(2));
            map.setTiles(rows);
        };
        auto check = [&] {
            map.dropImage();
            return samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles));
        };
        previousHandler = qInstallMessageHandler(withoutInfo);
        scatter();
        QVERIFY(check());
        // Changed in place without telling anyone.
        _tiles->tile(3)->image()->setPixel(2, 2, 0x0B);
        _tiles->tile(4)->image()->bits()[9] = 0x0E;
        QVERIFY(check());
        // Replaced with an equal image, then with another.
        _tiles->tile(5)->setImage(_tiles->tile(5)->image()->copy());
        QVERIFY(check());
        _tiles->tile(6)->setImage(_tiles->tile(9)->image()->copy());
        QVERIFY(check());
        // The tiles of the list swapped behind the map's back.
        _tiles->tiles().swapItemsAt(7, 8);
        QVERIFY(check());
        // A tile of another size.
        QImage wide(16, 8, QImage::Format_Indexed8);
        wide.fill(0x07);
        _tiles->tile(10)->setImage(wide);
        QVERIFY(check());
        _tiles->moveTile(0, 30);
        _tiles->insertTile(2);
        _tiles->deleteTile(20);
        _palette->setColour(17, QColor(10, 200, 30));
        QVERIFY(check());
        scatter();
        QVERIFY(check());
        qInstallMessageHandler(previousHandler);
    }

    // Cells written one at a time are drawn through the kept tile images as
    // well: after the tiles change, every rewritten cell shows what a fresh
    // render would.
    void setCellMatchesFreshRender()
    {
        makeTileSet(40);
        TileMap map(12, 8);
        map.setTileSet(_tiles.get());
        // Pass k writes a cell that differs from pass k - 1 in every place.
        auto writeAll = [&](int k) {
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 12; ++x)
                    QVERIFY(map.setCell(QPoint(x, y),
                                        cell((x + 3 * y + 7 * k) % 42 - 1, (x + y + k) % 20 - 2, true,
                                             ((x + k) & 1) != 0, ((y + k) & 1) != 0, ((x + y) & 2) != 0)));
        };
        previousHandler = qInstallMessageHandler(withoutInfo);
        writeAll(0);
        writeAll(1);
        QVERIFY(samePixels(map.image(), referenceRender(map, *_tiles)));
        // Changed in place without telling anyone.
        _tiles->tile(3)->image()->setPixel(2, 2, 0x0B);
        _tiles->tile(4)->image()->bits()[9] = 0x0E;
        writeAll(2);
        QVERIFY(samePixels(map.image(), referenceRender(map, *_tiles)));
        // Replaced with another image, and the list's tiles swapped.
        _tiles->tile(6)->setImage(_tiles->tile(9)->image()->copy());
        _tiles->tiles().swapItemsAt(7, 8);
        writeAll(3);
        QVERIFY(samePixels(map.image(), referenceRender(map, *_tiles)));
        qInstallMessageHandler(previousHandler);
    }

    // An editor may write a tile's pixels through a pointer it took earlier
    // and then announce the change: the next render shows the new pixels.
    void tileChangedAfterWriteThroughKeptPointer()
    {
        TileMap map(3, 1);
        map.setTileSet(_tiles.get());
        map.setTiles({ { cell(4), cell(4, 2, true, true), cell(5) } });
        uchar* pixels = _tiles->tile(4)->image()->bits();
        QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles)));
        for (int i = 0; i < 64; ++i)
            pixels[i] = uchar(15 - (i & 15));
        _tiles->notifyImageChanged(4);
        QVERIFY(map.image().isNull());
        QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles)));
    }

    void cellDataBytes()
    {
        const QUuid id("{00112233-4455-6677-8899-aabbccddeeff}");
        _tiles->setId(id);
        const QByteArray idBytes = bytes({ 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa,
                                           0xbb, 0xcc, 0xdd, 0xee, 0xff });
        TileMap map(3, 2);
        map.setTileSet(_tiles.get());
        map.setCell(QPoint(1, 0), cell(5, 2, true));
        map.setCell(QPoint(2, 1), cell(-2, 0x01020304, false, true, false, true));

        QCOMPARE(map.cellData(QRect(1, 0, 1, 1)),
                 bytes({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 5, 1, 0, 0, 0, 2, 0, 0, 0 }) + idBytes);
        QCOMPARE(map.cellData(QRect(2, 1, 1, 1)),
                 bytes({ 0, 0, 0, 1, 0, 0, 0, 1, 0xff, 0xff, 0xff, 0xfe, 0, 1, 2, 3, 4, 1, 0, 1 }) + idBytes);

        // Right column outside the map: 72 bytes, those records all zero.
        const QByteArray edge = map.cellData(QRect(2, 0, 2, 2));
        QCOMPARE(edge.size(), 72);
        const QByteArray zero(12, 0);
        QCOMPARE(edge, stream(2, 2, { Record(), Record(), held(map, 2, 1), Record() }, id));
        QCOMPARE(edge.mid(8 + 12, 12), zero);
        QCOMPARE(edge.mid(8 + 36, 12), zero);

        // The whole map, as the project file keeps it.
        QList<Record> all;
        for (int y = 0; y < map.height(); ++y)
            for (int x = 0; x < map.width(); ++x)
                all << held(map, x, y);
        const QByteArray whole = map.cellData(map.rect());
        QCOMPARE(whole.size(), 24 + 12 * 6);
        QCOMPARE(whole, stream(2, 3, all, id));

        // Around the map and before it.
        QCOMPARE(map.cellData(QRect(-1, -1, 2, 2)),
                 stream(2, 2, { Record(), Record(), Record(), held(map, 0, 0) }, id));
        // An empty area: the counts as they are and the id.
        QCOMPARE(map.cellData(QRect(QPoint(3, 3), QPoint(2, 1))),
                 bytes({ 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0 }) + idBytes);
        // No tile set: the null id.
        TileMap bare(1, 1);
        QCOMPARE(bare.cellData(bare.rect()), stream(1, 1, { Record() }, QUuid()));
        QCOMPARE(bare.cellData(bare.rect()).right(16), QByteArray(16, 0));
        // A block too large for any stream is refused rather than written.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("too large"));
        QVERIFY(bare.cellData(QRect(0, 0, 100000, 100000)).isEmpty());
    }

    void pasteRoundTrip()
    {
        TileMap map(5, 4);
        map.setTileSet(_tiles.get());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                map.setCell(QPoint(x, y), cell(x + y * 5, y, (x + y) % 3 != 0, x % 2, y % 2, x == 3));
        const Rows before = map.tiles();
        const QByteArray block = map.cellData(QRect(1, 1, 3, 2));
        QSignalSpy changed(&map, &TileMap::tilesChanged);

        map.fillRect(map.rect(), false);
        map.paste(QPoint(1, 1), mime(block).get());
        QVERIFY(map.image().isNull());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(map.tiles().at(y).at(x),
                         QRect(1, 1, 3, 2).contains(x, y) ? before.at(y).at(x) : cell(0, 0, false));

        // Near the bottom-right corner only the part inside is written.
        map.paste(QPoint(3, 3), mime(block).get());
        QCOMPARE(map.tiles().at(3).at(3), before.at(1).at(1));
        QCOMPARE(map.tiles().at(3).at(4), before.at(1).at(2));
        QCOMPARE(map.tiles().at(2).at(4), cell(0, 0, false));
        // Before the top-left corner too.
        map.paste(QPoint(-2, -1), mime(block).get());
        QCOMPARE(map.tiles().at(0).at(0), before.at(2).at(3));
        QCOMPARE(map.tiles().at(0).at(1), cell(0, 0, false));
        QCOMPARE(changed.count(), 0);
        QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles)));

        // Far away: nothing lands in the map.
        const Rows now = map.tiles();
        map.paste(QPoint(INT_MAX, INT_MAX), mime(block).get());
        map.paste(QPoint(INT_MIN, INT_MIN), mime(block).get());
        QCOMPARE(map.tiles(), now);
    }

    // A block read from the cell stream with numbers its set has no tile
    // for (past its 512 tiles, negative) is written back byte for byte,
    // also after tiles are moved, inserted and deleted; the cells naming
    // tiles show them under their numbers of now.
    void numbersPastTheSetWrittenBackAsRead_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("as read") << QStringList {};
        QTest::newRow("tile moved") << QStringList { "move" };
        QTest::newRow("tile inserted") << QStringList { "insert" };
        QTest::newRow("tile deleted") << QStringList { "delete" };
        QTest::newRow("moved, inserted and deleted") << QStringList { "move", "insert", "delete" };
    }
    void numbersPastTheSetWrittenBackAsRead()
    {
        QFETCH(QStringList, steps);
        makeTileSet(512);
        TileMap map(3, 2);
        map.setTileSet(_tiles.get());
        QList<Record> records { record(700, 3, true, true),   record(-3, 0, false),
                                record(511, 15, true, false, true), record(512, 1),
                                record(INT_MIN, 2, true),    record(5, 2, true, false, false, true) };
        const QByteArray read = stream(2, 3, records, _tiles->id());
        map.paste(QPoint(0, 0), mime(read).get());
        QCOMPARE(map.cellData(map.rect()), read);
        // The tiles two cells name, to follow.
        const Tile* last = _tiles->tile(511);
        const Tile* fifth = _tiles->tile(5);

        for (const QString& step : steps) {
            if (step == "move")
                _tiles->moveTile(511, 0);
            else if (step == "insert")
                _tiles->insertTile(0);
            else
                _tiles->deleteTile(100);
        }
        records[2].number = int(_tiles->tiles().indexOf(const_cast<Tile*>(last)));
        records[5].number = int(_tiles->tiles().indexOf(const_cast<Tile*>(fifth)));
        const QByteArray now = stream(2, 3, records, _tiles->id());
        QCOMPARE(map.cellData(map.rect()), now);
        // Held apart from the layer, as the project file keeps them.
        QCOMPARE(TileMap::cellData(map.tiles(), map.numbers(), map.width(), _tiles->id(), map.rect()), now);
        // Written back into the layer, as an undo does, the same again.
        map.setTiles(Rows(map.tiles()));
        QCOMPARE(map.cellData(map.rect()), now);
    }

    void pasteDamaged_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("imageKept");
        QTest::addColumn<QList<Record>>("expected"); // the top-left 2 x 2 cells, row by row

        const Record old = record(9, 9, true);
        const Record a = record(1, 2, true, true, false, true);
        const Record b = record(3, 4, false, false, true, false);
        const Record c = record(5, 6, true);
        const QByteArray full = stream(2, 2, { a, b, c, a }, QUuid::createUuid());

        QTest::newRow("complete") << full << false << QList<Record> { a, b, c, a };
        QTest::newRow("without id") << full.left(56) << false << QList<Record> { a, b, c, a };
        QTest::newRow("last record missing")
            << full.left(44) << false << QList<Record> { a, b, c, Record() };
        QTest::newRow("cut in the index")
            << full.left(46) << false << QList<Record> { a, b, c, Record() };
        QTest::newRow("cut in the offset")
            << full.left(38) << false << QList<Record> { a, b, record(5, 0, true), Record() };
        // The fields that are there are read; the rest are 0.
        QTest::newRow("cut after the visible flag")
            << full.left(44 + 5) << false << QList<Record> { a, b, c, record(1, 0, true) };
        QTest::newRow("cut after the offset")
            << full.left(44 + 10) << false << QList<Record> { a, b, c, record(1, 2, true, true) };
        QTest::newRow("counts only") << full.left(8) << false
                                     << QList<Record> { Record(), Record(), Record(), Record() };
        QTest::newRow("rows only") << full.left(4) << false << QList<Record> { old, old, old, old };
        QTest::newRow("one byte") << full.left(1) << false << QList<Record> { old, old, old, old };
        QTest::newRow("zero rows") << stream(0, 2, { a, b }) << false
                                   << QList<Record> { old, old, old, old };
        QTest::newRow("negative columns")
            << stream(2, -1, { a, b }) << false << QList<Record> { old, old, old, old };
        QTest::newRow("wide block") << stream(1, 3, { a, b, c }) << false
                                    << QList<Record> { a, b, old, old };
        // Counts that promise more cells than any stream could hold.
        QTest::newRow("huge counts") << stream(INT_MAX, INT_MAX, { a, b }) << true
                                     << QList<Record> { old, old, old, old };
        QTest::newRow("huge rows") << stream(INT_MAX, 2, { a, b, c, a }) << true
                                   << QList<Record> { old, old, old, old };
        QTest::newRow("nothing") << QByteArray() << true << QList<Record> { old, old, old, old };
    }

    void pasteDamaged()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, imageKept);
        QFETCH(QList<Record>, expected);
        TileMap map(3, 3);
        map.setTileSet(_tiles.get());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                map.setCell(QPoint(x, y), cell(9, 9, true));
        QVERIFY(!map.image().isNull());
        QSignalSpy changed(&map, &TileMap::tilesChanged);
        if (QByteArray(QTest::currentDataTag()).startsWith("huge"))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused"));
        map.paste(QPoint(0, 0), mime(data).get());
        QCOMPARE(map.tiles().at(0).at(0), named(map, expected.at(0)));
        QCOMPARE(map.tiles().at(0).at(1), named(map, expected.at(1)));
        QCOMPARE(map.tiles().at(1).at(0), named(map, expected.at(2)));
        QCOMPARE(map.tiles().at(1).at(1), named(map, expected.at(3)));
        // Cells beyond the block's counts are never touched.
        QCOMPARE(map.tiles().at(2).at(2), cell(9, 9, true));
        QCOMPARE(!map.image().isNull(), imageKept);
        QCOMPARE(changed.count(), 0);
    }

    // The map view rewrites palette offsets in place and drops the render.
    void inPlaceEdits()
    {
        TileMap map(3, 2);
        numberedWithTiles(map);
        map.renderArea(map.rect(), 8, -1);
        QSignalSpy changed(&map, &TileMap::tilesChanged);
        for (auto& row : map.cells())
            for (TileData& c : row)
                c.paletteOffset = 7;
        map.dropImage();
        QVERIFY(map.image().isNull());
        QVERIFY(samePixels(map.renderArea(map.rect(), 8, -1), referenceRender(map, *_tiles)));
        QCOMPARE(map.tiles().at(1).at(2).paletteOffset, 7);
        QCOMPARE(changed.count(), 0);

        // Rows taken away behind the map's back are never read.
        map.cells().removeLast();
        map.cells().first().removeLast();
        map.dropImage();
        QCOMPARE(map.renderArea(map.rect(), 8, -1).size(), QSize(24, 16));
        QVERIFY(!map.setCell(QPoint(1, 1), cell(2)));
        QVERIFY(!map.setCell(QPoint(2, 0), cell(2)));
        map.paste(QPoint(0, 0), mime(stream(2, 3, QList<Record>(6, record(4)))).get());
        QCOMPARE(map.cellData(map.rect()).size(), 24 + 12 * 6);
        map.fillRect(map.rect(), true);
        QCOMPARE(map.resize(QSize(4, 4), Qt::AlignLeft), QPoint(0, 0));
        QCOMPARE(map.tiles().size(), 4);
        QCOMPARE(map.tiles().at(0),
                 (QList<TileData> { cell(0, 0), cell(0, 0), cell(0, 0, false), cell(0, 0, false) }));
        QCOMPARE(map.tiles().at(1), QList<TileData>(4, cell(0, 0, false)));
    }

    void pasteWithoutData()
    {
        TileMap map(2, 2);
        map.setTileSet(_tiles.get());
        map.setCell(QPoint(0, 0), cell(3));
        QMimeData other;
        other.setText(QStringLiteral("not cells"));
        map.paste(QPoint(0, 0), &other);
        map.paste(QPoint(0, 0), nullptr);
        QCOMPARE(map.tiles().at(0).at(0), cell(3));
        QVERIFY(!map.image().isNull());
    }

    // A damaged stream that promises millions of cells but ends at once is
    // handled by the cells of the map, not by its counts.
    void pasteShortStreamIsBounded()
    {
        TileMap map(2, 2);
        map.setTileSet(_tiles.get());
        map.setCell(QPoint(1, 1), cell(3));
        map.paste(QPoint(0, 0), mime(stream(2000, 2000, {})).get());
        QCOMPARE(map.tiles(), Rows(2, QList<TileData>(2, cell(0, 0, false))));
    }
};

QTEST_GUILESS_MAIN(TestTileMap)
#include "tst_tilemap.moc"

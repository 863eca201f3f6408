// Map cells copied before a project was closed paste the tiles they showed
// once it is opened again: the clipboard carries the copied tiles' pixels,
// as the tiles have new keys then.
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include "common/projectfactory.h"
#include "model/map.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "storage/projectstore.h"

namespace {

// The project of a store with the file at path read into it; null when the
// load failed.
Project* loaded(ProjectStore& store, const QString& path)
{
    store.createProject(QStringLiteral("loading"));
    return store.load(path) ? store.project() : nullptr;
}

// Every pixel index of a tile, row by row.
QByteArray pixelsOf(const Tile* tile)
{
    QByteArray pixels;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            pixels.append(char(tile->image()->pixelIndex(x, y)));
    }
    return pixels;
}

// The pixels of the tile each cell of the row shows.
QList<QByteArray> shownRow(const Map* map, int y)
{
    QList<QByteArray> shown;
    const TileSet* tiles = map->tileSet();
    const TileMap* layer = map->tileMap();
    for (int x = 0; x < layer->width(); ++x) {
        const int number = layer->numberAt(x, y);
        shown.append(number >= 0 && number < tiles->tileCount() ? pixelsOf(tiles->tile(number))
                                                                : QByteArray());
    }
    return shown;
}

// A picture no tile of the set shows.
QImage unlikePicture(const TileSet* tiles, int number)
{
    QImage image = *tiles->tile(number)->image();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, uint(x + y * 2 + number) % 16);
    }
    return image;
}

} // namespace

class TestPasteAfterReopen : public QObject
{
    Q_OBJECT

private slots:
    void copiedCellsPasteTheirTiles_data();
    void copiedCellsPasteTheirTiles();
};

void TestPasteAfterReopen::copiedCellsPasteTheirTiles_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("saved as copied") << 0;
    QTest::newRow("tiles moved between the copy and the save") << 1;
    QTest::newRow("a tile copied deleted before the save") << 2;
}

void TestPasteAfterReopen::copiedCellsPasteTheirTiles()
{
    QFETCH(int, change);
    QTemporaryDir folder;
    const QString path = folder.filePath("paste.quorvane");
    ProjectStore store;
    const ProjectFactory::Sample sample = ProjectFactory::fillSample(store.createProject("Paste"));
    Project* project = store.project();
    TileSet* tiles = project->tileSet(sample.tileSet);
    QVERIFY(tiles->tileCount() >= 4);
    // Four tiles no other tile looks like, shown by the map's first row.
    Map* map = project->map(sample.map);
    QVERIFY(map->tileMap()->width() >= 4);
    for (int number = 0; number < 4; ++number) {
        tiles->writeTileImage(number, unlikePicture(tiles, number));
        TileMap::TileData cell;
        cell.visible = true;
        map->tileMap()->setCell(QPoint(number, 0), map->tileMap()->withTile(cell, 3 - number));
    }
    const QList<QByteArray> copied = shownRow(map, 0).mid(0, 4);
    QMimeData data;
    data.setData(QString::fromLatin1(TileMap::MimeType), map->tileMap()->cellData(QRect(0, 0, 4, 1)));
    data.setData(QString::fromLatin1(TileMap::KeysMimeType), map->tileMap()->tileKeyData());
    if (change == 1)
        tiles->moveTile(0, tiles->tileCount() - 1);
    // The first cell's tile goes: no tile shows its picture any more.
    if (change == 2)
        tiles->deleteTile(3);
    store.setFilePath(path);
    QVERIFY(store.save(false));
    store.close();

    ProjectStore again;
    Project* reopened = loaded(again, path);
    QVERIFY(reopened);
    Map* pastedInto = reopened->map(sample.map);
    pastedInto->tileMap()->paste(QPoint(0, 1), &data);
    QList<QByteArray> wanted = copied;
    // Its cells show the first tile, as those of a tile deleted do.
    if (change == 2)
        wanted[0] = pixelsOf(pastedInto->tileSet()->tile(0));
    QCOMPARE(shownRow(pastedInto, 1).mid(0, 4), wanted);
    for (int x = 0; x < 4; ++x) {
        const int number = pastedInto->tileMap()->numberAt(x, 1);
        QVERIFY(number >= 0 && number < pastedInto->tileSet()->tileCount());
    }
}

QTEST_GUILESS_MAIN(TestPasteAfterReopen)

#include "tst_pasteafterreopen.moc"

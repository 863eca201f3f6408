// Every view of a tile set or a sprite bank in the main window shows the
// colours of the palette that set or bank follows now, however it came to
// follow it, and no view keeps a picture of older colours: after each stroke
// drawn on the shown canvas, what the screen shows of a view is what a view
// built afresh on the same data shows, and the drawn pixels are in the
// palette's colours.
#include "editors/sprite/spritelist.h"
#include "editors/sprite/spritelistgeometry.h"
#include "editors/tile/tilepickergeometry.h"
#include "editors/tile/tilepickergrid.h"
#include "editors/tile/tilewindow.h"
#include "mapeditor/docks/blockselectorwindow.h"
#include "mapeditor/mapgrid.h"
#include "mapeditor/view.h"
#include "model/animationframe.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/support/shelltestsupport.h"
#include "widgets/dialogs/paletteselectordialog.h"
#include "widgets/dialogs/spritedialog.h"
#include "widgets/dialogs/tilesetdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "common/hangdeadline.h"
#include "common/shownpicture.h"
#include "shell/support/newprojectwindow.h"
#include "shell/support/windowinput.h"

using WindowInput::button;

namespace {

// 256 different colours, none of them black below entry 255: every drawn or
// blank pixel differs from what an all-black colour table would show.
Palette::Entries distinctEntries()
{
    Palette::Entries entries;
    for (int i = 0; i < Palette::EntryCount; ++i)
        entries[size_t(i)] = Palette::defaultEntry(255 - i);
    return entries;
}

// A picture of three different 8 x 8 tiles side by side.
QImage threeTiles()
{
    QImage image(24, 8, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x % 8) <= (x / 8) + y ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

QRgb paletteColour(const Palette* palette, int index)
{
    return palette->colourTable().at(index) | 0xFF000000u;
}

// One view against the same view built afresh on the same data: the fresh
// one draws the drawn pixels (at the given points) in the palette's colours,
// and the screen comes to show what it shows, which needs a repaint of the
// view for every change of its pixels or colours.
void compareWithFresh(QWidget* view, const QRect& rect, const QImage& fresh, const QList<QPoint>& points,
                      const QList<QRgb>& colours)
{
    for (qsizetype i = 0; i < points.size(); ++i)
        QCOMPARE(QColor(fresh.pixel(points.at(i))), QColor(colours.at(i)));
    const QImage onScreen = ShownPicture::awaited(view, rect, fresh);
    for (qsizetype i = 0; i < points.size(); ++i)
        QCOMPARE(QColor(onScreen.pixel(points.at(i))), QColor(colours.at(i)));
    QVERIFY2(onScreen == fresh, "the view shows another picture than a fresh one");
}

// The pointer as a person moves it: hovering first, then pressing, so the
// canvas knows the pixel under it.
void clickPixel(QWidget* canvas, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(canvas, &move);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
}

QPoint pixelCentre(const Canvas* canvas, QPoint pixel)
{
    return canvas->area().topLeft()
        + QPoint(pixel.x() * canvas->zoom() + canvas->zoom() / 2,
                 pixel.y() * canvas->pixelHeight() + canvas->pixelHeight() / 2);
}

// Draws the pixels and takes the pointer off the canvas again, so no hover
// mark stays on it.
void drawPixels(Canvas* canvas, const QList<QPoint>& pixels, QWidget* away)
{
    for (const QPoint& pixel : pixels)
        clickPixel(canvas, pixelCentre(canvas, pixel));
    QTest::mouseMove(away, QPoint(2, 2));
}

const QList<QPoint> Stroke { { 1, 1 }, { 2, 1 }, { 6, 5 } };

// The tiles drawn on (0-based), placed in this order along the map's row.
const QList<int> DrawnTiles { 0, 1, 2, 11 };

// The image area of a canvas against that of a fresh one.
void compareCanvases(Canvas* canvas, Canvas* fresh, const QList<QRgb>& colours)
{
    QCOMPARE(fresh->area().size(), canvas->area().size());
    QList<QPoint> points;
    for (const QPoint& pixel : Stroke)
        points << pixelCentre(canvas, pixel) - canvas->area().topLeft();
    compareWithFresh(canvas, canvas->area(), ShownPicture::painted(fresh, fresh->area()), points, colours);
}

} // namespace

class TestViewPalettes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tileViewsFollowThePalette_data();
    void tileViewsFollowThePalette();
    void spriteViewsFollowThePalette_data();
    void spriteViewsFollowThePalette();
    void colourEditorEditsTheSwappedPalette_data();
    void colourEditorEditsTheSwappedPalette();

private:
    Project* project() const { return _window->_projects.project(); }
    // A palette of distinct colours, read from a ".pal" file through
    // Palette > Import.
    QPointer<Palette> importedPalette(const QString& name);
    // Tiles > New Tile Set, through the dialog: a new empty palette, or the
    // named one of the project's palettes.
    QPointer<TileSet> newTileSet(const QString& name, const QPointer<Palette>& palette = nullptr);
    // Tiles or Sprites > Swap Palette, through the dialog.
    void swapPalette(QAction* swap, PaletteSelectorDialog& dialog, const QPointer<Palette>& palette);
    void swapTilePalette(const QPointer<Palette>& palette);
    QPointer<TileSet> importedPicture();
    // The tile set of a set-up, shown in the tile editor and the picker.
    void makeTiles(const QString& setUp);
    // Map > New Map on the shown tile set, its row holding the drawn tiles;
    // the map view is the shown tab.
    void openMap();
    // A block list on the shown tile set with one block, a row of the drawn
    // tiles, listed in the map objects dock.
    void makeBlock();
    // A sprite bank of two sprites on a palette of its own, shown.
    void makeSprites();
    void swapSpritePalette(const QPointer<Palette>& palette);
    // What the set-up does to the colours of a tile set or bank that is
    // already shown; nothing for a set made on its colours.
    void changeColours(const QString& setUp, const QPointer<Palette>& followed);
    void compareTileViews();
    void compareSpriteViews();

    std::unique_ptr<MainWindow> _window;
    QPointer<MapEditor::View> _mapView;
    QPointer<TileAnimation> _block;
    QTemporaryDir _folder;
};

void TestViewPalettes::init()
{
    _window = ShellTest::newProjectWindow("Game");
    QVERIFY(_window);
}

void TestViewPalettes::cleanup()
{
    _window.reset();
}

QPointer<Palette> TestViewPalettes::importedPalette(const QString& name)
{
    Palette colours;
    colours.setEntries(distinctEntries());
    const QString file = _folder.filePath(name + ".pal");
    if (!colours.exportData(file))
        return nullptr;
    // The file dialog's answer, as choosing the file gives it.
    QFileDialog& dialog = _window->_menuBar.paletteMenu().importDialog();
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDirectory(_folder.path());
    dialog.selectFile(name + ".pal");
    static_cast<QDialog&>(dialog).accept();
    for (const QPointer<Palette>& palette : project()->palettes()) {
        if (palette && palette->name() == name)
            return palette;
    }
    return nullptr;
}

QPointer<TileSet> TestViewPalettes::newTileSet(const QString& name, const QPointer<Palette>& palette)
{
    TileMenu& menu = _window->_menuBar.tileMenu();
    menu.newTileSetAction()->trigger();
    TileSetDialog& dialog = menu.tileSetDialog();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return nullptr;
    QTest::keyClicks(dialog._name, name);
    if (palette) {
        QTest::mouseClick(dialog._newPalette, Qt::LeftButton);
        dialog._palettes->setCurrentIndex(dialog._palettes->findData(palette->id()));
    }
    QTest::mouseClick(button(&dialog, "Ok"), Qt::LeftButton);
    const QPointer<TileSet> made = _window->_tileWindow.tileSet();
    // Chosen in the project tree, as a person goes on to work with it.
    if (made)
        _window->_documents.setActiveTileSet(made->id());
    return made;
}

void TestViewPalettes::swapPalette(QAction* swap, PaletteSelectorDialog& dialog, const QPointer<Palette>& palette)
{
    swap->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* palettes = dialog.findChild<QComboBox*>();
    QVERIFY(palettes);
    palettes->setCurrentIndex(palettes->findData(palette->id()));
    QTest::mouseClick(button(&dialog, "Ok"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), HangDeadline::Milliseconds);
}

void TestViewPalettes::swapTilePalette(const QPointer<Palette>& palette)
{
    TileMenu& menu = _window->_menuBar.tileMenu();
    swapPalette(menu.swapPaletteAction(), menu.paletteDialog(), palette);
}

QPointer<TileSet> TestViewPalettes::importedPicture()
{
    const QString path = _folder.filePath("three.png");
    if (!threeTiles().save(path))
        return nullptr;
    emit _window->_menuBar.mapMenu().importRequested(path);
    for (const QPointer<TileSet>& tiles : project()->tileSets()) {
        if (tiles && tiles->name() == "three") {
            _window->_documents.setActiveTileSet(tiles->id());
            return tiles;
        }
    }
    return nullptr;
}

void TestViewPalettes::makeTiles(const QString& setUp)
{
    QPointer<TileSet> tiles;
    if (setUp == "existing palette") {
        const QPointer<Palette> colours = importedPalette("colours");
        QVERIFY(colours);
        tiles = newTileSet("shared", colours);
        QVERIFY(tiles);
        QCOMPARE(tiles->palette(), colours);
    } else if (setUp == "picture imported") {
        tiles = importedPicture();
        QVERIFY(tiles);
    } else {
        tiles = newTileSet("own");
        QVERIFY(tiles);
    }
    QCOMPARE(_window->_tileWindow.tileSet(), tiles);
    QCOMPARE(_window->_tilePicker.grid().tileSet(), tiles);
}

void TestViewPalettes::makeBlock()
{
    const QPointer<TileSet> tiles = _window->_tileWindow.tileSet();
    const QPointer<MapObjects> list = project()->createBlockList("Blocks", tiles->id());
    QVERIFY(list);
    _block = list->createTileAnimation("Row");
    QVERIFY(_block);
    _block->setTileSet(tiles);
    _block->clearFrames();
    _block->setSize(QSize(int(DrawnTiles.size()), 1));
    AnimationFrame* frame = _block->addFrame();
    for (int column = 0; column < DrawnTiles.size(); ++column) {
        AnimationFrame::Cell cell;
        cell.key = _block->keyAt(DrawnTiles.at(column));
        QVERIFY(frame->setCell(0, column, cell));
    }
    // Chosen again in the project tree, so the dock lists the finished block.
    _window->_documents.setActiveTileSet(tiles->id());
    QCOMPARE(_window->_blockSelector.blocks()->list()->count(), 1);
}

void TestViewPalettes::openMap()
{
    const QPointer<TileSet> tiles = _window->_tileWindow.tileSet();
    QSize size(int(DrawnTiles.size()), 1);
    emit _window->_menuBar.mapMenu().create("Level", tiles->id(), size);
    _mapView = qobject_cast<MapEditor::View*>(_window->_tabs.currentWidget());
    QVERIFY(_mapView);
    QCOMPARE(_mapView->_map->tileSet(), tiles.data());
    TileMap* cells = _mapView->_map->tileMap();
    for (int column = 0; column < DrawnTiles.size(); ++column) {
        TileMap::TileData cell;
        cell.visible = true;
        QVERIFY(cells->setCell(QPoint(column, 0), cells->withTile(cell, DrawnTiles.at(column))));
    }
    QTRY_VERIFY_WITH_TIMEOUT(_mapView->_mapGrid.isVisible(), HangDeadline::Milliseconds);
}

void TestViewPalettes::changeColours(const QString& setUp, const QPointer<Palette>& followed)
{
    if (setUp == "own palette") {
        const Palette::Entries entries = distinctEntries();
        for (int i = 0; i < 32; ++i)
            followed->setEntry(i, entries[size_t(i)]);
    } else if (setUp == "palette swapped in") {
        const QPointer<Palette> colours = importedPalette("colours");
        QVERIFY(colours);
        if (_window->_tileWindow.tileSet())
            swapTilePalette(colours);
        else
            swapSpritePalette(colours);
    } else if (setUp == "entries written at once") {
        followed->setEntries(distinctEntries());
    } else if (setUp == "palette file read") {
        Palette colours;
        colours.setEntries(distinctEntries());
        const QString file = _folder.filePath("read.pal");
        QVERIFY(colours.exportData(file));
        QVERIFY(followed->importData(file));
    }
}

void TestViewPalettes::compareTileViews()
{
    TileWindow& window = _window->_tileWindow;
    const QPointer<TileSet> tiles = window.tileSet();
    const int index = window.currentNumber() - 1;
    const QImage& tile = *tiles->tile(index)->image();
    const Palette* palette = tiles->palette();

    QList<QRgb> colours;
    for (const QPoint& pixel : Stroke)
        colours << paletteColour(palette, tile.pixelIndex(pixel));

    // The tile picker's cell of the tile.
    TilePickerGrid& grid = _window->_tilePicker.grid();
    const int cell = TilePickerGeometry::cellSize(grid.zoom());
    const QRect cellRect = TilePickerGeometry::cellRect(
        index, TilePickerGeometry::columns({ grid.width(), grid.zoom(), tiles->tileCount() }), cell);
    TilePickerGrid freshGrid;
    freshGrid.setTileSet(tiles);
    freshGrid.setZoom(grid.zoom());
    freshGrid.setSelectedIndex(grid.selectedIndex());
    freshGrid.resize(grid.size());
    QList<QPoint> points;
    for (const QPoint& pixel : Stroke)
        points << QPoint(pixel.x() * cell / 8 + cell / 16, pixel.y() * cell / 8 + cell / 16);
    compareWithFresh(&grid, cellRect, ShownPicture::painted(&freshGrid, cellRect), points, colours);
    if (QTest::currentTestFailed())
        return;

    // The map objects dock's thumbnail of the block of drawn tiles: a kept
    // picture, which must be drawn again after every change of the tiles'
    // pixels or colours.
    QListWidget* blocks = _window->_blockSelector.blocks()->list();
    QCOMPARE(blocks->count(), 1);
    QCOMPARE(blocks->item(0)->icon().pixmap(blocks->iconSize()).toImage(),
             QPixmap::fromImage(_block->thumbnail(blocks->iconSize())).toImage());

    // The map view, whose row holds every drawn tile; the stroke is looked
    // for in the shown tile's cell.
    MapEditor::MapGrid& mapGrid = _mapView->_mapGrid;
    MapEditor::MapGrid freshMap;
    freshMap.resize(mapGrid.size());
    freshMap.setMap(_mapView->_map);
    freshMap.setGridVisible(mapGrid.gridVisible());
    freshMap.updateMapRect();
    const MapEditor::GridMetrics& metrics = mapGrid.metrics();
    QCOMPARE(freshMap.metrics().mapRect, metrics.mapRect);
    const int column = int(DrawnTiles.indexOf(index));
    QVERIFY(column >= 0);
    const QPoint cellOrigin = metrics.cellToWidget(QPoint(column, 0)) - metrics.mapRect.topLeft();
    const int scale = metrics.cellSize / MapEditor::GridMetrics::MapPixelsPerCell;
    points.clear();
    for (const QPoint& pixel : Stroke)
        points << cellOrigin + pixel * scale + QPoint(scale / 2, scale / 2);
    compareWithFresh(&mapGrid, metrics.mapRect, ShownPicture::painted(&freshMap, metrics.mapRect), points,
                     colours);
    if (QTest::currentTestFailed())
        return;

    // The tile editor's canvas, last: a tile editor that shows a tile writes
    // it back into the set, and every other view would redraw on hearing so.
    Canvas* canvas = window.canvas();
    TileWindow fresh;
    fresh.setTileSet(tiles);
    fresh.setTileIndex(index + 1);
    fresh.resize(window.size());
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    compareCanvases(canvas, fresh.canvas(), colours);
}

void TestViewPalettes::tileViewsFollowThePalette_data()
{
    QTest::addColumn<QString>("setUp");
    for (const char* setUp : { "own palette", "existing palette", "palette swapped in", "picture imported",
                               "entries written at once", "palette file read" })
        QTest::newRow(setUp) << QString(setUp);
}

void TestViewPalettes::tileViewsFollowThePalette()
{
    QFETCH(QString, setUp);
    makeTiles(setUp);
    if (QTest::currentTestFailed())
        return;
    makeBlock();
    if (QTest::currentTestFailed())
        return;
    openMap();
    if (QTest::currentTestFailed())
        return;
    TileWindow& window = _window->_tileWindow;
    window.raise();
    _window->_tilePicker.raise();
    QTRY_VERIFY_WITH_TIMEOUT(window.canvas()->isVisible() && _window->_tilePicker.grid().isVisible(),
                             HangDeadline::Milliseconds);
    // Tile 1 drawn on and shown; then the colours change (or not), which
    // the views show without any further drawing; then tiles 2, 3 and one
    // past any imported tile (in the picker's first row, so its cell is on
    // the screen) are drawn on. The map's row and the block hold each of them.
    for (int number : { 1, 0, 2, 3, 12 }) {
        if (number == 0) {
            changeColours(setUp, window.tileSet()->palette());
        } else {
            window.setTileIndex(number);
            _window->_tilePicker.grid().setSelectedIndex(number - 1);
            drawPixels(window.canvas(), Stroke, &_window->_projectWindow);
            QCOMPARE(window.tileSet()->tile(number - 1)->image()->pixelIndex(Stroke.first()) & 0x0F, 1);
        }
        compareTileViews();
        if (QTest::currentTestFailed())
            return;
    }
}

void TestViewPalettes::makeSprites()
{
    emit _window->_menuBar.spriteMenu().create(SpriteDialog::CreateNewPalette | SpriteDialog::EightBit,
                                               "Hero", QUuid());
    const QPointer<SpriteBank> bank = _window->_spriteWindow.sprites();
    QVERIFY(bank);
    _window->_documents.setActiveSpriteEditor(bank->id());
    emit _window->_spriteWindow.spriteList().addSprite();
    bank->palette()->setEntries(Palette::defaultEntries());
}

void TestViewPalettes::swapSpritePalette(const QPointer<Palette>& palette)
{
    SpriteMenu& menu = _window->_menuBar.spriteMenu();
    swapPalette(menu.swapPaletteAction(), menu.paletteDialog(), palette);
    QCOMPARE(_window->_spriteWindow.sprites()->palette(), palette);
}

void TestViewPalettes::compareSpriteViews()
{
    SpriteWindow& window = _window->_spriteWindow;
    const QPointer<SpriteBank> bank = window.sprites();
    const int index = window.currentIndex();
    const QImage sprite = bank->sprite(index);
    const Palette* palette = bank->palette();

    QList<QRgb> colours;
    for (const QPoint& pixel : Stroke)
        colours << paletteColour(palette, sprite.pixelIndex(pixel));

    // The sprite list's cell of the sprite.
    SpriteEditor::SpriteList& list = window.spriteList();
    const SpriteListGeometry geometry(list.width(), list.zoom());
    const QRect cellRect(geometry.cellOrigin(index), QSize(geometry.cell, geometry.cell));
    SpriteEditor::SpriteList freshList(nullptr);
    freshList.resize(list.size());
    freshList.setSprites(bank);
    freshList.setSelectedIndex(list.selectedIndex());
    const int scale = geometry.cell / SpriteBank::SpriteSize;
    QList<QPoint> points;
    for (const QPoint& pixel : Stroke)
        points << QPoint(pixel.x() * scale + scale / 2, pixel.y() * scale + scale / 2);
    compareWithFresh(&list, cellRect, ShownPicture::painted(&freshList, cellRect), points, colours);
    if (QTest::currentTestFailed())
        return;

    // The sprite canvas, last: a sprite window that shows a sprite writes it
    // back into the bank, and the other views would redraw on hearing so.
    Canvas* canvas = window.canvas();
    SpriteWindow fresh(nullptr);
    fresh.resize(window.size());
    fresh.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    fresh.setSprites(bank);
    fresh.spriteList().setSelectedIndex(index);
    emit fresh.spriteList().indexChanged(index);
    compareCanvases(canvas, fresh.canvas(), colours);
}

void TestViewPalettes::spriteViewsFollowThePalette_data()
{
    QTest::addColumn<QString>("setUp");
    for (const char* setUp : { "palette swapped in", "entries written at once" })
        QTest::newRow(setUp) << QString(setUp);
}

void TestViewPalettes::spriteViewsFollowThePalette()
{
    QFETCH(QString, setUp);
    makeSprites();
    if (QTest::currentTestFailed())
        return;
    SpriteWindow& window = _window->_spriteWindow;
    window.raise();
    QTRY_VERIFY_WITH_TIMEOUT(window.canvas()->isVisible() && window.spriteList().isVisible(),
                             HangDeadline::Milliseconds);
    // Sprite 0 drawn on and shown, the colours changed without drawing,
    // then sprite 1 drawn on.
    for (int index : { 0, -1, 1 }) {
        if (index < 0) {
            changeColours(setUp, window.sprites()->palette());
        } else {
            emit window.spriteList().indexChanged(index);
            window.spriteList().setSelectedIndex(index);
            QCOMPARE(window.currentIndex(), index);
            drawPixels(window.canvas(), Stroke, &_window->_projectWindow);
        }
        compareSpriteViews();
        if (QTest::currentTestFailed())
            return;
    }
}

void TestViewPalettes::colourEditorEditsTheSwappedPalette_data()
{
    QTest::addColumn<QString>("editor");
    QTest::newRow("tile editor's palette editor") << "tile editor";
    QTest::newRow("palette dock") << "palette dock";
}

// An entry chosen in the old palette, then another palette swapped in: the
// editor shows the new palette's entry, and a confirmed change of the
// priority alone keeps the new palette's colour.
void TestViewPalettes::colourEditorEditsTheSwappedPalette()
{
    QFETCH(QString, editor);
    const QPointer<Palette> colours = importedPalette("colours");
    QVERIFY(colours);
    const QPointer<TileSet> tiles = newTileSet("tiles");
    QVERIFY(tiles);
    const QPointer<Palette> own = tiles->palette();
    for (int i = 0; i < Palette::EntryCount; ++i)
        own->setEntry(i, Palette::defaultEntry(i));
    PaletteGrid* grid = nullptr;
    ColourEditor* colourEditor = nullptr;
    if (editor == "tile editor") {
        PaletteEditor* paletteEditor = _window->_tileWindow.paletteEditor();
        _window->_tileWindow.raise();
        for (QToolButton* header : _window->_tileWindow.findChildren<QToolButton*>("expandableHeader")) {
            if (header->text() == "Palette Editor")
                QTest::mouseClick(header, Qt::LeftButton);
        }
        grid = &paletteEditor->_grid;
        colourEditor = &paletteEditor->_editor;
    } else {
        _window->_documents.setActivePalette(own->id());
        grid = &_window->_paletteWindow._grid;
        colourEditor = &_window->_paletteWindow._editor;
    }
    QTRY_VERIFY_WITH_TIMEOUT(grid->isVisible() && colourEditor->isVisible(), HangDeadline::Milliseconds);
    const int entry = 37;
    const QPoint cell = QPoint((entry % 16) * 16 + 8, (entry / 16) * 16 + 8);
    QTest::mouseClick(grid, Qt::LeftButton, {}, cell);
    QCOMPARE(colourEditor->_oldSwatch._colour, own->colour(entry));

    if (editor == "tile editor")
        swapTilePalette(colours);
    else
        _window->_documents.setActivePalette(colours->id());
    const QColor colour = colours->colour(entry);
    QCOMPARE(colourEditor->_oldSwatch._colour, colour);
    QCOMPARE(colourEditor->_newSwatch._colour, colour);

    QTest::mouseClick(&colourEditor->_priorityBox, Qt::LeftButton);
    QVERIFY(colourEditor->_confirmButton.isEnabled());
    QTest::mouseClick(&colourEditor->_confirmButton, Qt::LeftButton);
    QCOMPARE(colours->colour(entry), colour);
    QVERIFY(colours->entry(entry) & 0x80);
    QCOMPARE(own->entry(entry), Palette::defaultEntry(entry));
}

QUORVANE_SHELL_TEST_MAIN(TestViewPalettes)
#include "tst_viewpalettes.moc"

// Draws the README's picture of the editor: the real main window with a small
// made-up project whose map is open, grabbed into a PNG file.
//
//   quorvane_screenshot <file.png>
//
// HOME points at a fresh temporary folder, so no saved state or preference of
// the user is read or written, and the update check is switched off there, so
// the program never reaches the network.
#include "mapeditor/view.h"
#include "model/animationframe.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tile.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/applicationidentity.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <array>
#include <functional>

namespace {

// The tiles use the second 16-colour bank of the palette.
constexpr int Bank = 1;

// Values are positions within one 16-colour bank, not full palette indices. The painters below
// return them, and drawTiles() adds Bank * 16, so Brick (8) is stored as pixel value 24.
enum Colour {
    Night,
    Sky,
    PaleSky,
    Cloud,
    DarkGrass,
    Grass,
    DarkEarth,
    Earth,
    Brick,
    DarkBrick,
    Mortar,
    DeepWater,
    Water,
    Foam,
    Gold,
    Stone
};

// Listed in the order of Colour, since setBankColours() copies entry i to palette slot Bank * 16 +
// i. Reordering one list without the other recolours the tiles.
const std::array<QColor, 16> bankColours { {
    { 0, 0, 0 },
    { 73, 146, 255 },
    { 146, 219, 255 },
    { 255, 255, 255 },
    { 0, 146, 0 },
    { 109, 219, 36 },
    { 109, 36, 0 },
    { 182, 109, 36 },
    { 219, 73, 0 },
    { 146, 0, 0 },
    { 219, 182, 146 },
    { 0, 36, 146 },
    { 36, 109, 219 },
    { 182, 219, 255 },
    { 255, 219, 0 },
    { 109, 109, 109 },
} };

// The colour of pixel (x, y) of one tile.
using Painter = std::function<int(int x, int y)>;

// A small repeatable hash, so the generated noise is the same on every run.
int noise(int x, int y, int seed)
{
    // Unsigned arithmetic wraps on overflow, so large products are well defined. The final mask
    // keeps the result in 0 to 255, which makes the callers' thresholds shares of 256: "< 128"
    // holds for about half the cells.
    unsigned value = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u ^ unsigned(seed) * 83492791u;
    value ^= value >> 13;
    value *= 0x5bd1e995u;
    return int((value ^ (value >> 15)) & 0xFFu);
}

int earth(int x, int y, int seed)
{
    // One noise value picks among three colours: 0 to 29 gives Stone (about 12%), 30 to 109
    // DarkEarth (about 31%), and the rest Earth.
    const int n = noise(x, y, seed);
    return n < 30 ? Stone : (n < 110 ? DarkEarth : Earth);
}

int brick(int x, int y)
{
    // Rows 3 and 7 are mortar, leaving two courses of three rows each. Because row 7 closes the
    // tile, stacked copies continue the pattern without a double line.
    if (y == 3 || y == 7)
        return Mortar;
    // The upper course has its joint at x = 6 and the lower at x = 2, so the vertical joints are
    // staggered by half a tile.
    const int joint = y < 3 ? 6 : 2;
    if (x == joint)
        return Mortar;
    return (y == 0 || y == 4) ? Brick : ((x + y) % 5 == 0 ? DarkBrick : Brick);
}

// The limits left and right may lie outside 0 to 7, which lets a tile show just part of a wider
// puff. CloudLeft uses 3 to 12: its centre is 7, so the top edge falls from row 2 at x = 7 to row
// 4 at x = 3, and columns 0 to 2 stay Sky.
int cloud(int x, int y, int left, int right)
{
    // A puff: rounded top on a flat bottom, open towards its neighbours.
    const int centre = (left + right) / 2;
    const int dx = x - centre;
    const int top = 2 + (dx * dx) / 6;
    if (y < top || y > 6 || x < left || x > right)
        return Sky;
    return y == 6 ? PaleSky : Cloud;
}

int coin(int x, int y)
{
    // Coordinates are doubled so that the centre, 3.5, becomes the whole number 7. Pixel (1, 3)
    // gives 25 + 1 = 26 and is Gold, (1, 2) gives 25 + 9 = 34 and is the Earth rim, and (0, 3)
    // gives 49 + 1 = 50 and is Sky.
    const int dx = 2 * x - 7;
    const int dy = 2 * y - 7;
    const int distance = dx * dx + dy * dy;
    if (distance > 40)
        return Sky;
    if (distance > 26)
        return Earth;
    return (x == 3 && y > 1 && y < 6) ? Cloud : Gold;
}

int stone(int x, int y)
{
    // The dark right and bottom edges are tested before the light ones, so the shared corners (7,
    // 0) and (0, 7) come out as Night.
    if (x == 7 || y == 7)
        return Night;
    if (x == 0 || y == 0)
        return Cloud;
    return noise(x, y, 11) < 40 ? Mortar : Stone;
}

int water(int x, int y, int phase, bool surface)
{
    if (surface) {
        // The crest sits on row 1 for four columns and on row 2 for the next four. Phase 0 starts
        // with row 1 and phase 4 with row 2, so swapping the two tiles makes the surface ripple.
        const int crest = (x + phase) % 8 < 4 ? 1 : 2;
        if (y < crest)
            return Sky;
        if (y == crest)
            return Foam;
    }
    // The diagonal streak shows only in rows 5 to 7, where the rest is DeepWater; higher rows are
    // Water either way.
    return ((x + 2 * y + phase) % 8 == 0) ? Water : (y > 4 ? DeepWater : Water);
}

int grassTop(int x, int y, int seed)
{
    // The noise is taken at row 0 for the whole column, so each column has one blade height: 0, 1
    // or 2 rows of Sky above the grass.
    const int blade = noise(x, 0, seed) % 3;
    if (y < blade)
        return Sky;
    if (y < 3)
        return (x + y) % 3 == 0 ? DarkGrass : Grass;
    // Row 3 mixes grass and soil about evenly, which gives a ragged border instead of a straight
    // line.
    if (y == 3)
        return noise(x, y, seed) < 128 ? DarkGrass : DarkEarth;
    return earth(x, y, seed);
}

int leaves(int x, int y)
{
    const int dx = 2 * x - 7;
    // The centre is (3.5, 4), half a pixel lower than the coin's. In row 0 this term alone gives
    // 64, above the limit of 60, so that row stays Sky.
    const int dy = 2 * y - 8;
    if (dx * dx + dy * dy > 60)
        return Sky;
    return noise(x, y, 5) < 70 ? DarkGrass : Grass;
}

int trunk(int x, int y)
{
    // The trunk is columns 3 and 4; on the bottom row columns 2 and 5 are added as a foot.
    if (x < 3 || x > 4)
        return y == 7 && (x == 2 || x == 5) ? DarkEarth : Sky;
    return (x + y) % 3 == 0 ? DarkEarth : Earth;
}

int flower(int x, int y, int petal)
{
    // The bottom row is grass across the full width, so it joins the ground tile beneath. The stem
    // starts at row 4, just under the petals, which fill the 3 by 3 square around (4, 2).
    if (y == 7)
        return Grass;
    if (x == 4 && y >= 4)
        return DarkGrass;
    const int dx = x - 4;
    const int dy = y - 2;
    if (dx == 0 && dy == 0)
        return Gold;
    return (dx * dx + dy * dy <= 2) ? petal : Sky;
}

// The tile set, in index order; the map names tiles by these indices.
enum TileIndex {
    // Numbering starts at 0 and must match the order of the list in tilePainters(), as drawTiles()
    // pairs painter and tile by position alone. A new tile needs an entry at the same place in
    // both.
    SkyTile,
    PaleSkyTile,
    CloudLeft,
    CloudMiddle,
    CloudRight,
    GrassTile,
    GrassTile2,
    EarthTile,
    EarthTile2,
    BrickTile,
    StoneTile,
    WaterTop,
    WaterTop2,
    WaterDeep,
    CoinTile,
    LeavesTile,
    TrunkTile,
    RedFlower,
    WhiteFlower,
    TileCount
};

// The three cloud painters view puffs of different extents through an 8-pixel window. The middle
// one turns every pixel that isn't Sky into Cloud, which drops the pale underside that cloud()
// draws on row 6.
QList<Painter> tilePainters()
{
    return {
        [](int, int) { return Sky; },
        [](int x, int y) { return (x + y) % 2 == 0 ? PaleSky : Sky; },
        [](int x, int y) { return cloud(x, y, 3, 12); },
        [](int x, int y) { return cloud(x, y, -4, 11) == Sky ? cloud(x, y, 0, 7) : Cloud; },
        [](int x, int y) { return cloud(x, y, -5, 4); },
        [](int x, int y) { return grassTop(x, y, 1); },
        [](int x, int y) { return grassTop(x, y, 2); },
        [](int x, int y) { return earth(x, y, 3); },
        [](int x, int y) { return earth(x, y, 4); },
        [](int x, int y) { return brick(x, y); },
        [](int x, int y) { return stone(x, y); },
        [](int x, int y) { return water(x, y, 0, true); },
        [](int x, int y) { return water(x, y, 4, true); },
        [](int x, int y) { return water(x, y, 0, false); },
        [](int x, int y) { return coin(x, y); },
        [](int x, int y) { return leaves(x, y); },
        [](int x, int y) { return trunk(x, y); },
        [](int x, int y) { return flower(x, y, Brick); },
        [](int x, int y) { return flower(x, y, Cloud); },
    };
}

void setBankColours(Palette& palette)
{
    for (int index = 0; index < int(bankColours.size()); ++index)
        palette.setColour(Bank * 16 + index, bankColours[size_t(index)]);
}

// Draws each tile as the tile editor stores it: full palette indices over
// the palette's colour table.
void drawTiles(TileSet& tileSet, const Palette& palette)
{
    // The loop stops at the shorter of the two lists, so tiles beyond the painters keep the image
    // they had.
    const QList<Painter> painters = tilePainters();
    for (int index = 0; index < painters.size() && index < tileSet.tileCount(); ++index) {
        // A new QImage holds uninitialised pixels; the loops below set each one. The colour table
        // is copied from the palette here, so the bank's colours have to be set before this
        // function runs.
        QImage image(TileSet::TileSize, TileSet::TileSize, QImage::Format_Indexed8);
        image.setColorTable(palette.colourTable());
        for (int y = 0; y < TileSet::TileSize; ++y) {
            for (int x = 0; x < TileSet::TileSize; ++x)
                image.setPixel(x, y, uint(Bank * 16 + painters.at(index)(x, y)));
        }
        Tile* tile = tileSet.tile(index);
        tile->setPaletteOffset(Bank);
        tile->setImage(image);
        tileSet.notifyImageChanged(index);
    }
}

// Two blocks: a rippling pond surface and a spinning coin row.
void addBlocks(MapObjects& blocks)
{
    // Each inner list is one frame, a single row of tile indices. The first frame fixes the
    // block's width, so the list must not be empty and its frames should be equally long: Pond has
    // two frames of three tiles and becomes 3 by 1.
    const auto makeBlock = [&blocks](const QString& name, const QList<QList<int>>& frames) {
        QPointer<TileAnimation> block = blocks.createTileAnimation(name);
        block->setTileSet(blocks.tileSet());
        block->setSize(QSize(int(frames.first().size()), 1));
        // Clearing first leaves the block with exactly the frames added below.
        block->clearFrames();
        for (const QList<int>& tiles : frames) {
            AnimationFrame* frame = block->addFrame();
            for (int column = 0; column < tiles.size(); ++column) {
                AnimationFrame::Cell cell;
                cell.key = block->keyAt(tiles.at(column));
                cell.offset = Bank;
                frame->setCell(0, column, cell);
            }
        }
        emit block->contentChanged();
    };
    makeBlock("Pond", { { WaterTop, WaterTop2, WaterTop }, { WaterTop2, WaterTop, WaterTop2 } });
    makeBlock("Platform", { { BrickTile, BrickTile, BrickTile, BrickTile } });
    makeBlock("Step", { { StoneTile, StoneTile } });
    emit blocks.animationsChanged();
}

// The level: sky and clouds, floating platforms with coins, a pond, trees
// and flowers on rolling ground.
class Level
{
public:
    // Fills the grid with plain sky, with a pale tile where the noise is below 6 of 256, about one
    // cell in 43. The layer is kept by reference and must outlive the Level.
    Level(QSize size, const TileMap& layer)
        : _layer(layer)
        , _rows(size.height(), QList<TileMap::TileData>(size.width()))
    {
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                put(x, y, (noise(x, y, 9) < 6) ? PaleSkyTile : SkyTile);
        }
    }

    // Takes the width from the first row, so the level needs at least one row.
    int width() const { return int(_rows.first().size()); }
    int height() const { return int(_rows.size()); }
    const TileMap::Rows& rows() const { return _rows; }

    // The single place where cells are written. Positions outside the grid are ignored, so shapes
    // may overhang an edge, and a later call replaces what an earlier one put there.
    void put(int x, int y, int tile)
    {
        if (y < 0 || y >= height() || x < 0 || x >= width())
            return;
        TileMap::TileData cell;
        cell.paletteOffset = Bank;
        cell.visible = true;
        _rows[y][x] = _layer.withTile(cell, tile);
    }

    // The length counts middle tiles only; the two ends add two more, so cloud(2, 2, 2) covers
    // columns 2 to 5.
    void cloud(int x, int y, int length)
    {
        put(x, y, CloudLeft);
        for (int i = 1; i <= length; ++i)
            put(x + i, y, CloudMiddle);
        put(x + length + 1, y, CloudRight);
    }

    void row(int x, int y, int length, int tile)
    {
        for (int i = 0; i < length; ++i)
            put(x + i, y, tile);
    }

    void ground(int x, int top)
    {
        put(x, top, noise(x, top, 2) < 128 ? GrassTile : GrassTile2);
        for (int y = top + 1; y < height(); ++y)
            put(x, y, noise(x, y, 7) < 100 ? EarthTile2 : EarthTile);
    }

    // Surface tiles alternate by the parity of the absolute column. The half of one tile with its
    // crest on row 2 then meets the same half of its neighbour, forming waves eight pixels wide.
    void pond(int x, int top, int length)
    {
        for (int i = 0; i < length; ++i) {
            put(x + i, top, (x + i) % 2 == 0 ? WaterTop : WaterTop2);
            for (int y = top + 1; y < height(); ++y)
                put(x + i, y, WaterDeep);
        }
    }

    // The argument is the row of the grass itself, so the trunk starts one row above it. For
    // groundTop 18 the trunk takes rows 17 and 16, the crown rows 15 and 14, and a single leaf
    // tile row 13.
    void tree(int x, int groundTop)
    {
        put(x, groundTop - 1, TrunkTile);
        put(x, groundTop - 2, TrunkTile);
        row(x - 1, groundTop - 3, 3, LeavesTile);
        row(x - 1, groundTop - 4, 3, LeavesTile);
        put(x, groundTop - 5, LeavesTile);
    }

private:
    const TileMap& _layer;
    TileMap::Rows _rows;
};

// Four neighbouring columns share one height, and the list repeats after 40 columns. Column 13
// gives 13 / 4 = 3 and so row 17. A negative x could index before the array.
int groundTop(int x)
{
    // Gentle hills between rows 17 and 19.
    static const int heights[] = { 18, 18, 17, 17, 17, 18, 18, 19, 19, 19 };
    return heights[(x / 4) % 10];
}

TileMap::Rows levelCells(QSize size, const TileMap& layer)
{
    Level level(size, layer);
    level.cloud(2, 2, 2);
    level.cloud(11, 4, 3);
    level.cloud(21, 1, 2);
    level.cloud(33, 5, 1);
    constexpr int pondStart = 18;
    constexpr int pondLength = 6;
    for (int x = 0; x < level.width(); ++x) {
        // The pond's columns are left out here, since pond() fills them from row 20 down to the
        // bottom. The banks beside it are at rows 17 and 18, so the water lies below both.
        if (x < pondStart || x >= pondStart + pondLength)
            level.ground(x, groundTop(x));
    }
    level.pond(pondStart, 20, pondLength);
    level.row(5, 12, 6, BrickTile);
    level.row(6, 11, 4, CoinTile);
    level.row(17, 14, 8, BrickTile);
    level.row(19, 13, 4, CoinTile);
    level.row(29, 9, 5, StoneTile);
    level.row(30, 8, 3, CoinTile);
    // Builds stairs rising to the right on level ground at row 17: columns 13 to 15 on row 16, 14
    // to 15 on row 15, and 15 alone on row 14.
    for (int step = 0; step < 3; ++step)
        level.row(13 + step, groundTop(13) - 1 - step, 3 - step, StoneTile);
    level.tree(3, groundTop(3));
    level.tree(36, groundTop(36));
    level.tree(26, groundTop(26));
    for (int x : { 1, 8, 10, 16, 25, 31, 34, 38 })
        level.put(x, groundTop(x) - 1, x % 3 == 0 ? WhiteFlower : RedFlower);
    return level.rows();
}

// QDir::home() follows HOME, so main() must have redirected it before this runs. The file has to
// exist before the main window is created for the setting to be there at start-up.
bool writeQuietPreferences()
{
    const QString folder = QDir::home().filePath(".config/quorvane");
    if (!QDir().mkpath(folder))
        return false;
    const QJsonObject general { { "versionCheckEnabled", false } };
    QSaveFile file(QDir(folder).filePath("preferences.json"));
    return file.open(QIODevice::WriteOnly)
        && file.write(QJsonDocument(QJsonObject { { "general", general } }).toJson()) >= 0 && file.commit();
}

// Runs the event loop for at least the given time, so that pending layout, paint and timer events
// are handled before the caller goes on.
void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

QPointer<Palette> paletteNamed(Project& project, const QString& name)
{
    for (const QPointer<Palette>& palette : project.palettes()) {
        if (palette && palette->name() == name)
            return palette;
    }
    return nullptr;
}

// Builds the project through the window's own menus and controllers, as a
// user would; returns the map's id, null when a step failed.
QUuid buildProject(MainWindow& window)
{
    // Each emit is followed at once by a lookup of what it should have created. This relies on the
    // connected slots running directly, before emit returns; a queued connection would make the
    // lookup fail.
    emit window._menuBar.fileMenu().newProject("Meadow");
    Project* project = window._projects.project();
    if (!project)
        return QUuid();
    // The palette dialog's answer, as if the user had accepted it.
    QMetaObject::invokeMethod(&window._menuBar.paletteMenu(), "createPalette",
                              Q_ARG(CreateAction, CreateAction::DefaultPalette),
                              Q_ARG(QString, "Meadow colours"));
    QPointer<Palette> palette = paletteNamed(*project, "Meadow colours");
    if (!palette)
        return QUuid();
    // Has to come before drawTiles(), which copies the colour table into each image.
    setBankColours(*palette);

    emit window._menuBar.tileMenu().createTiles("Meadow tiles", palette->id(), 64, false);
    QPointer<TileSet> tileSet = window._tileWindow.tileSet();
    if (!tileSet)
        return QUuid();
    drawTiles(*tileSet, *palette);
    emit window._menuBar.tileMenu().createBlocks("Meadow blocks", tileSet->id());
    for (const QPointer<MapObjects>& blocks : project->blockLists()) {
        if (blocks)
            addBlocks(*blocks);
    }

    // The same size goes to the new map and to levelCells(), so the rows match the map's
    // dimensions.
    QSize size(40, 24);
    emit window._menuBar.mapMenu().create("Level 1", tileSet->id(), size);
    for (const QPointer<Map>& map : project->maps()) {
        if (map && map->name() == "Level 1") {
            map->tileMap()->setTiles(levelCells(size, *map->tileMap()));
            return map->id();
        }
    }
    return QUuid();
}

bool savePng(const QImage& image, const QString& path)
{
    // Output goes to a temporary file that replaces the target only on commit(), so a failed write
    // leaves an existing picture untouched. The format is given explicitly and doesn't depend on
    // the file's extension.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int run(const QString& outputPath)
{
    QTextStream err(stderr);
    if (!writeQuietPreferences()) {
        err << "Unable to write the preferences\n";
        return 1;
    }
    MainWindow window;
    window.show();
    settle(300);
    window.resize(1280, 800);
    // A narrower tile editor leaves more room for the map.
    window.resizeDocks({ &window._tileWindow, &window._projectWindow }, { 400, 220 }, Qt::Horizontal);
    const QUuid mapId = buildProject(window);
    if (mapId.isNull()) {
        err << "Unable to build the sample project\n";
        return 1;
    }
    // Brings the map's tab forward as a double-click in the project tree does.
    window._documents.setActiveMap(mapId);
    // The brush holds a brick, shown in the tile editor as well.
    emit window._tilePicker.selectedTileChanged(BrickTile);
    window._tileWindow.setTileIndex(BrickTile + 1); // the editor counts tiles from 1
    // Needs the map to be active already, as the view is looked up through the active document.
    if (MapEditor::View* view = window._documents.activeMapView())
        view->_mapGrid.zoomOut();
    // Lets the tab change, zoom and dock sizes reach the screen before the window is grabbed.
    settle(800);
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB888);
    // Answers the question about unsaved changes with Discard, so no dialog waits for a user when
    // the window goes away.
    window._projects._askSaveChanges = [](const QString&) {
        return ProjectController::Discard;
    };
    if (!savePng(image, outputPath)) {
        err << "Unable to write " << outputPath << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        QTextStream(stderr) << "usage: quorvane_screenshot <file.png>\n";
        return 2;
    }
    const QString outputPath = QString::fromLocal8Bit(argv[1]);
    // Declared before the application object and therefore destroyed after it, so the folder
    // exists as long as anything in the program may use it.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    // Set before QApplication is constructed, so that Qt and the program's own code find the
    // temporary folder from the start.
    qputenv("HOME", home.path().toLocal8Bit());
    ApplicationIdentity::apply();
    QApplication app(argc, argv);
    // Fusion is drawn by Qt itself, which keeps the picture independent of the desktop's native
    // style.
    QApplication::setStyle("Fusion");
    return run(QDir::current().absoluteFilePath(outputPath));
}

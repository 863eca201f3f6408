#include "shell/support/everyviewfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <zip.h>

#include "common/hangdeadline.h"
#include "common/settledwait.h"
#include "common/shownpicture.h"
#include "editors/animation/animationlistwidget.h"
#include "editors/animation/frameeditorwidget.h"
#include "editors/sprite/spriteeditorview.h"
#include "editors/sprite/spritelist.h"
#include "editors/sprite/spritelistgeometry.h"
#include "editors/tile/tilepickergeometry.h"
#include "editors/tile/tilepickergrid.h"
#include "editors/tile/tilewindow.h"
#include "mapeditor/mapgrid.h"
#include "mapeditor/view.h"
#include "model/animationframe.h"
#include "model/animationproperties.h"
#include "model/map.h"
#include "model/mapobjects.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"
#include "model/tilemap.h"
#include "model/tileset.h"
#include "shell/documents/documenttype.h"
#include "shell/mainwindow.h"
#include "shell/support/fixturepictures.h"
#include "shell/support/quietconfig.h"
#include "shell/support/windowinput.h"
#include "storage/projectstore.h"
#include "widgets/dialogs/paletteselectordialog.h"

using FixturePictures::coloursFrom;
using FixturePictures::spritePicture;
using FixturePictures::tilePicture;
using WindowInput::button;

namespace {

constexpr QSize WindowSize(1600, 1200);
constexpr QSize MapSize(12, 6);
constexpr int TileCount = 32;
// The tiles drawn into the fixture; the rest stay blank.
constexpr int PaintedTiles = 8;
// Tile numbers (0-based) of the block's row.
const QList<int> BlockTiles { 1, 2, 3, 4 };
// The tile shown in the tile editor and drawn on (0-based), one the map and
// the block show; the one shown next, while the drawing is undone; and the
// tile moved in the picker, with where it goes.
constexpr int ShownTile = 2;
constexpr int OtherTile = 5;
constexpr int MovedFrom = 3;
constexpr int MovedTo = 6;
// The sprite shown in the sprite editor and drawn on, the one shown next,
// and the animation's cells.
constexpr int ShownSprite = 1;
constexpr int OtherSprite = 0;
const QList<int> AnimationSprites { 0, 1 };
// The palette entry edited in the palette dock: one every tile and sprite
// drawn uses.
constexpr int EditedEntry = 3;

const QList<QPoint> Stroke { { 1, 1 }, { 2, 1 }, { 6, 5 } };

// Active and inactive colours alike. The second window, never active, draws
// its views as the active first one does; and a dialog that takes the
// activation for a while does not make every view of the first window paint
// again, which would hide a view that missed the dialog's change.
void sameColoursActiveOrNot()
{
    QPalette colours = QApplication::palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = QPalette::ColorRole(role);
        colours.setBrush(QPalette::Inactive, r, colours.brush(QPalette::Active, r));
    }
    QApplication::setPalette(colours);
}

// The project file every row starts from.
bool writeFixture(const QString& path)
{
    ProjectStore store;
    Project* project = store.createProject("Views");
    if (!project)
        return false;
    const QPointer<Palette> tileColours = project->createPalette(CreateAction::BlankPalette, "Tile colours");
    const QPointer<Palette> spriteColours
        = project->createPalette(CreateAction::BlankPalette, "Sprite colours");
    const QPointer<Palette> otherColours
        = project->createPalette(CreateAction::BlankPalette, "Other colours");
    tileColours->setEntries(coloursFrom(0));
    spriteColours->setEntries(coloursFrom(60));
    otherColours->setEntries(coloursFrom(130));

    const QPointer<TileSet> tiles = project->createTileSet("Tiles", tileColours->id(), TileCount);
    for (int i = 0; i < PaintedTiles; ++i)
        tiles->writeTileImage(i, tilePicture(i));

    const QPointer<MapObjects> blocks = project->createBlockList("Blocks", tiles->id());
    const QPointer<TileAnimation> row = blocks->createTileAnimation("Row");
    row->setTileSet(tiles);
    row->setSize(QSize(int(BlockTiles.size()), 1));
    AnimationFrame* frame = row->addFrame();
    for (int column = 0; column < BlockTiles.size(); ++column) {
        AnimationFrame::Cell cell;
        cell.key = row->keyAt(BlockTiles.at(column));
        if (!frame->setCell(0, column, cell))
            return false;
    }

    const QPointer<SpriteBank> bank
        = project->createSpriteBank(Quorvane::EightBit, "Hero", spriteColours->id());
    bank->addSprite();
    bank->addSprite();
    for (int i = 0; i < bank->spriteCount(); ++i)
        bank->setImage(i, spritePicture(i));
    const QPointer<SpriteAnim> walk = bank->createAnimation();
    walk->setName("Walk");
    walk->setSize(QSize(int(AnimationSprites.size()), 1));
    for (int column = 0; column < AnimationSprites.size(); ++column) {
        AnimationFrame::Cell cell;
        cell.key = walk->keyAt(AnimationSprites.at(column));
        if (!walk->frame(0)->setCell(0, column, cell))
            return false;
    }

    const QPointer<Map> map = project->createMap("Level", tiles->id(), MapSize);
    for (int y = 0; y < MapSize.height(); ++y) {
        for (int x = 0; x < MapSize.width(); ++x) {
            TileMap::TileData cell;
            cell.visible = true;
            map->tileMap()->setCell(QPoint(x, y), map->tileMap()->withTile(cell, (x + y) % PaintedTiles));
        }
    }
    // The object layer shown over the tiles, which show through its empty
    // cells.
    map->objectMap()->visible = true;
    map->tileTransparencyIndex = 0;
    const QPoint placed(2, 3);
    map->addAnimation({ row->id(), QRect(placed, row->size()) });
    map->placeAnimation(row, placed);
    Map::PlacedSprite single = Map::singleSprite(bank, bank->id(), ShownSprite);
    single.x = 64;
    single.y = 4;
    Map::PlacedSprite animated;
    animated.bank = bank->id();
    animated.animation = walk->id();
    animated.x = 40;
    animated.y = 30;
    map->sprites() = { single, animated };

    project->setOpenDocuments({ blocks->id().toString(), bank->id().toString(), map->id().toString() });
    store.setFilePath(path);
    return store.save(false);
}

// A view's picture as far as it belongs to the data: the map grids' corner
// text (the hover cell and the paint time) is blanked.
void blankTransient(QImage& picture, QWidget* view)
{
    QPainter painter(&picture);
    for (const MapEditor::MapGrid* grid : view->findChildren<MapEditor::MapGrid*>()) {
        if (!grid->isVisible())
            continue;
        const QString widest = QStringLiteral("  [%1:%2] 99999999ms  ").arg(-1).arg(-1);
        const QRect text
            = QFontMetrics(grid->font()).boundingRect(widest).translated(10, 10).adjusted(-20, -4, 60, 4);
        const QPoint corner = grid->mapTo(view, QPoint());
        painter.fillRect(text.translated(corner) & QRect(corner, grid->size()), Qt::magenta);
    }
}

// The dock or document a widget belongs to.
QString ownerOf(const QWidget* widget)
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        const QVariant document = at->property(DocumentProperty::Id);
        if (document.isValid())
            return document.toString();
        if (qobject_cast<const QDockWidget*>(at))
            return at->objectName();
    }
    return QString();
}

// The entries of a saved project's archive, name and bytes, in name order:
// two saves of the same project give the same content, whatever time the
// archive stamps on its entries. Null when the archive cannot be read.
QByteArray archiveContent(const QString& path)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return QByteArray();
    QMap<QByteArray, QByteArray> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    bool read = count >= 0;
    for (zip_int64_t index = 0; read && index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        read = zip_stat_index(archive, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_NAME)
            && (stat.valid & ZIP_STAT_SIZE);
        if (!read)
            break;
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(index), 0);
        read = entry && zip_fread(entry, bytes.data(), stat.size) == zip_int64_t(stat.size);
        if (entry)
            zip_fclose(entry);
        entries.insert(QByteArray(stat.name), bytes);
    }
    zip_discard(archive);
    if (!read)
        return QByteArray();
    QByteArray content;
    QDataStream out(&content, QIODevice::WriteOnly);
    for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
        out << entry.key() << entry.value();
    return content;
}

const QRegularExpression& idPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}"));
    return pattern;
}

// Every id the content holds.
QSet<QString> idsIn(const QByteArray& content)
{
    QSet<QString> ids;
    QRegularExpressionMatchIterator found = idPattern().globalMatch(QString::fromLatin1(content));
    while (found.hasNext())
        ids.insert(found.next().captured());
    return ids;
}

// The content with each id that is not one of `kept` replaced by its number
// in the order the ids first appear.
QByteArray withIdsNumbered(const QByteArray& content, const QSet<QString>& kept)
{
    const QString text = QString::fromLatin1(content);
    QHash<QString, QString> numbers;
    QString numbered;
    qsizetype done = 0;
    QRegularExpressionMatchIterator found = idPattern().globalMatch(text);
    while (found.hasNext()) {
        const QRegularExpressionMatch id = found.next();
        numbered += QStringView(text).mid(done, id.capturedStart() - done);
        if (kept.contains(id.captured())) {
            numbered += id.captured();
        } else {
            if (!numbers.contains(id.captured()))
                numbers.insert(id.captured(), QStringLiteral("#%1").arg(numbers.size()));
            numbered += numbers.value(id.captured());
        }
        done = id.capturedEnd();
    }
    numbered += QStringView(text).mid(done);
    return numbered.toLatin1();
}

void layOutDocks(MainWindow& window)
{
    // Side by side rather than behind each other's tabs, as a person may
    // drag them: every dock is on the screen at once.
    window.resize(WindowSize);
    window.removeDockWidget(&window._mapSprites);
    window.addDockWidget(Qt::LeftDockWidgetArea, &window._mapSprites, Qt::Vertical);
    window._mapSprites.show();
    window.splitDockWidget(&window._paletteWindow, &window._tileWindow, Qt::Horizontal);
    window.splitDockWidget(&window._tileWindow, &window._spriteWindow, Qt::Horizontal);
}

struct Shown
{
    QString name;
    QPointer<QWidget> view;
};

// Every dock the window shows, then the tab in front.
QList<Shown> shownViews(MainWindow& window)
{
    QList<Shown> shown;
    for (QDockWidget* dock : std::initializer_list<QDockWidget*> {
             &window._projectWindow, &window._paletteWindow, &window._tileWindow, &window._spriteWindow,
             &window._tilePicker, &window._blockSelector, &window._mapSprites }) {
        if (dock->isVisible() && !dock->visibleRegion().isEmpty())
            shown.append({ dock->windowTitle(), dock });
    }
    if (QWidget* tab = window._tabs.currentWidget())
        shown.append({ "tab " + window._tabs.tabText(window._tabs.currentIndex()), tab });
    return shown;
}

} // namespace

EveryViewFixture::EveryViewFixture() = default;

EveryViewFixture::~EveryViewFixture() = default;

void EveryViewFixture::initTestCase()
{
    sameColoursActiveOrNot();
    QVERIFY(_folder.isValid());
    _fixture = _folder.filePath("fixture.quorvane");
    QVERIFY(writeFixture(_fixture));
    const QByteArray fixture = archiveContent(_fixture);
    QVERIFY(!fixture.isNull());
    _fixtureIds = idsIn(fixture);
}

void EveryViewFixture::init()
{
    ShellTest::freshQuietConfig();
    _reopened = std::make_unique<MainWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(_reopened.get()));
    _reopened->_projects._askSaveChanges = [](const QString&) {
        return ProjectController::Discard;
    };
    layOutDocks(*_reopened);
}

void EveryViewFixture::cleanup()
{
    _window.reset();
    _reopened.reset();
}

void EveryViewFixture::cleanupTestCase()
{
    _pictures.clear();
}

void EveryViewFixture::addColumns()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QStringList>("changes");
}

void EveryViewFixture::addRowsInBothTabs(const QList<QStringList>& sequences)
{
    for (const QStringList& changes : sequences) {
        const char* other = changes.first().startsWith("tile") ? "Blocks" : "Hero";
        for (const char* tab : { "Level", other })
            QTest::addRow("%s, %s in front", qPrintable(changes.join(", ")), tab) << QString(tab) << changes;
    }
}

void EveryViewFixture::addRows(const QString& tab, const QList<QStringList>& sequences)
{
    for (const QStringList& changes : sequences) {
        QTest::addRow("%s, %s in front", qPrintable(changes.join(", ")), qPrintable(tab)) << tab << changes;
    }
}

void EveryViewFixture::run(const QString& tab, const QStringList& changes)
{
    openWindow(tab, changes.first());
    if (QTest::currentTestFailed())
        return;
    // The window as opened, before any change, is its own reopening.
    compareWithReopened("opening");
    for (const QString& change : changes) {
        if (QTest::currentTestFailed())
            return;
        makeChange(change);
        if (QTest::currentTestFailed())
            return;
        compareWithReopened(change);
    }
}

Project* EveryViewFixture::project() const
{
    return _window->_projects.project();
}

QPointer<Palette> EveryViewFixture::palette(const QString& name) const
{
    for (const QPointer<Palette>& candidate : project()->palettes()) {
        if (candidate && candidate->name() == name)
            return candidate;
    }
    return nullptr;
}

void EveryViewFixture::openWindow(const QString& tab, const QString& change)
{
    const QString path = _folder.filePath("level.quorvane");
    QFile::remove(path);
    QVERIFY(QFile::copy(_fixture, path));
    _window = std::make_unique<MainWindow>();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _window->_projects._askSaveChanges = [](const QString&) {
        return ProjectController::Discard;
    };
    emit _window->_menuBar.fileMenu().openProject(path);
    QVERIFY(project());
    QCOMPARE(_window->_tabs.count(), 3);
    layOutDocks(*_window);

    showTab(tab);
    if (QTest::currentTestFailed())
        return;

    // The block and the animation chosen in their tabs, so that their frame
    // editors show them.
    for (AnimationEditor::AnimationListWidget* list :
         _window->_tabs.findChildren<AnimationEditor::AnimationListWidget*>()) {
        if (list->list()->count() > 0)
            list->list()->setCurrentRow(0);
    }

    QTRY_VERIFY_WITH_TIMEOUT(_window->_tilePicker.grid().isVisible() && _window->_spriteWindow.isVisible(),
                             HangDeadline::Milliseconds);
    showTile(ShownTile);
    showSprite(ShownSprite);

    // The palette dock on the palette the row edits.
    const QString shownPalette = change.startsWith("sprite") ? "Sprite colours" : "Tile colours";
    _window->_documents.setActivePalette(palette(shownPalette)->id());

    // The map's animation clock stays still: its ticks would paint the map
    // again and hide a missed change.
    for (const QPointer<MapEditor::View>& view : _window->_tabs.editors())
        QVERIFY(!view->_animator.timer().isActive());
    leaveViews();
}

void EveryViewFixture::showTab(const QString& text)
{
    WindowInput::clickTab(&_window->_tabs, text);
    QCOMPARE(_window->_tabs.tabText(_window->_tabs.currentIndex()), text);
}

SpriteEditor::View* EveryViewFixture::spriteAnimationEditor() const
{
    auto* editor = qobject_cast<SpriteEditor::View*>(_window->_tabs.currentWidget());
    if (!editor || !editor->frameEditor()->animation())
        return nullptr;
    return editor;
}

void EveryViewFixture::editAnimationFrame()
{
    // The frame's first cell chosen, then flipped with the tool button.
    SpriteEditor::View* editor = spriteAnimationEditor();
    QVERIFY(editor);
    AnimationEditor::FrameEditorWidget* frame = editor->frameEditor();
    const int cell = frame->cellSize();
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(cell / 2, cell / 2));
    QCOMPARE(frame->selectedPosition(), QPoint(0, 0));
    QAction* flip = editor->toolPalette()->action(Quorvane::Ui::Flip);
    QVERIFY(flip && !flip->isChecked());
    flip->trigger();
    QVERIFY(frame->selectedCell().flip);
}

void EveryViewFixture::deleteSprite(int index)
{
    SpriteEditor::SpriteList& sprites = _window->_spriteWindow.spriteList();
    const SpriteListGeometry geometry(sprites.width(), sprites.zoom());
    const int count = sprites.count();
    QTest::mouseClick(&sprites, Qt::RightButton, {},
                      geometry.cellOrigin(index) + QPoint(geometry.cell / 2, geometry.cell / 2));
    QMenu& menu = sprites.menu();
    QTRY_VERIFY_WITH_TIMEOUT(menu.isVisible(), HangDeadline::Milliseconds);
    QAction* remove = nullptr;
    for (QAction* action : menu.actions()) {
        if (action->text() == "Delete")
            remove = action;
    }
    QVERIFY(remove);
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(remove).center());
    QTRY_VERIFY_WITH_TIMEOUT(!menu.isVisible(), HangDeadline::Milliseconds);
    // The last sprite of a bank is cleared rather than taken out.
    QCOMPARE(sprites.count(), std::max(1, count - 1));
    // A closed menu hands the activation back to its window.
    _window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
}

void EveryViewFixture::showTile(int index)
{
    // Double-clicked in the picker.
    TilePickerGrid& picker = _window->_tilePicker.grid();
    const int cell = TilePickerGeometry::cellSize(picker.zoom());
    const int columns = TilePickerGeometry::columns({ picker.width(), picker.zoom(), TileCount });
    const QPoint centre = TilePickerGeometry::cellRect(index, columns, cell).center();
    QTest::mouseClick(&picker, Qt::LeftButton, {}, centre);
    QTest::mouseDClick(&picker, Qt::LeftButton, {}, centre);
    QCOMPARE(_window->_tileWindow.currentNumber(), index + 1);
}

void EveryViewFixture::showSprite(int index)
{
    // Clicked in the sprite dock's list.
    SpriteEditor::SpriteList& sprites = _window->_spriteWindow.spriteList();
    const SpriteListGeometry geometry(sprites.width(), sprites.zoom());
    QTest::mouseClick(&sprites, Qt::LeftButton, {},
                      geometry.cellOrigin(index) + QPoint(geometry.cell / 2, geometry.cell / 2));
    QCOMPARE(_window->_spriteWindow.currentIndex(), index);
}

void EveryViewFixture::swapPalette(QAction* swap, PaletteSelectorDialog& dialog, const QString& name)
{
    swap->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* palettes = dialog.findChild<QComboBox*>();
    QVERIFY(palettes);
    palettes->setCurrentIndex(palettes->findData(palette(name)->id()));
    QTest::mouseClick(button(&dialog, "Ok"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), HangDeadline::Milliseconds);
    // A closed dialog hands the activation back to its window, as a window
    // manager does.
    _window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(_window.get()));
}

void EveryViewFixture::readPaletteFile(const QString& name)
{
    // No menu reads a file into an existing palette; the palette's own
    // reader writes all its entries at once, as an import does.
    Palette colours;
    colours.setEntries(coloursFrom(200));
    const QString file = _folder.filePath("read.pal");
    QVERIFY(colours.exportData(file));
    QVERIFY(palette(name)->importData(file));
}

void EveryViewFixture::editEntry()
{
    PaletteWindow& dock = _window->_paletteWindow;
    const QPointer<Palette> edited = dock.palette();
    QVERIFY(edited);
    const QColor before = edited->colour(EditedEntry);
    const QPoint cell((EditedEntry % 16) * 16 + 8, (EditedEntry / 16) * 16 + 8);
    QTest::mouseClick(&dock._grid, Qt::LeftButton, {}, cell);
    QTest::mouseClick(&dock._lightenButton, Qt::LeftButton);
    if (edited->colour(EditedEntry) == before && !dock._editor._confirmButton.isEnabled())
        QTest::mouseClick(&dock._darkenButton, Qt::LeftButton);
    QVERIFY(dock._editor._confirmButton.isEnabled());
    QTest::mouseClick(&dock._editor._confirmButton, Qt::LeftButton);
    QVERIFY(edited->colour(EditedEntry) != before);
}

void EveryViewFixture::drawOn(Canvas* canvas)
{
    for (const QPoint& pixel : Stroke) {
        const QPoint at = canvas->area().topLeft()
            + QPoint(pixel.x() * canvas->zoom() + canvas->zoom() / 2,
                     pixel.y() * canvas->pixelHeight() + canvas->pixelHeight() / 2);
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(canvas, &move);
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    }
}

void EveryViewFixture::moveTileInPicker()
{
    // A drag from one cell to another: the press, then the drag's enter,
    // move and drop on the target (a real drag would block in its own loop).
    TilePickerGrid& grid = _window->_tilePicker.grid();
    const int cell = TilePickerGeometry::cellSize(grid.zoom());
    const int columns = TilePickerGeometry::columns({ grid.width(), grid.zoom(), TileCount });
    const QPoint from = TilePickerGeometry::cellRect(MovedFrom, columns, cell).center();
    const QPoint to = TilePickerGeometry::cellRect(MovedTo, columns, cell).center();
    const QPointer<TileSet> tiles = _window->_tileWindow.tileSet();
    const uchar movedPixel = tiles->tile(MovedFrom)->image()->constScanLine(0)[1];
    QTest::mousePress(&grid, Qt::LeftButton, {}, from);
    std::unique_ptr<QMimeData> data(grid.dragData(MovedFrom));
    QDragEnterEvent enter(to, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&grid, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(to, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&grid, &move);
    QDropEvent dropped(QPointF(to), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(&grid, &dropped);
    QVERIFY(dropped.isAccepted());
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, to);
    QCOMPARE(tiles->tile(MovedTo)->image()->constScanLine(0)[1], movedPixel);
}

void EveryViewFixture::makeChange(const QString& change)
{
    TileMenu& tileMenu = _window->_menuBar.tileMenu();
    SpriteMenu& spriteMenu = _window->_menuBar.spriteMenu();
    EditMenu& edit = _window->_menuBar.editMenu();
    if (change == "tile palette swapped")
        swapPalette(tileMenu.swapPaletteAction(), tileMenu.paletteDialog(), "Other colours");
    else if (change == "sprite palette swapped")
        swapPalette(spriteMenu.swapPaletteAction(), spriteMenu.paletteDialog(), "Other colours");
    else if (change == "tile palette read from a file")
        readPaletteFile("Tile colours");
    else if (change == "sprite palette read from a file")
        readPaletteFile("Sprite colours");
    else if (change == "tile palette entry edited" || change == "sprite palette entry edited")
        editEntry();
    else if (change == "tile drawn")
        drawOn(_window->_tileWindow.canvas());
    else if (change == "tile moved in the picker")
        moveTileInPicker();
    else if (change == "sprite drawn")
        drawOn(_window->_spriteWindow.canvas());
    else if (change == "another tile shown")
        showTile(OtherTile);
    else if (change == "another sprite shown")
        showSprite(OtherSprite);
    else if (change == "sprite animation frame edited")
        editAnimationFrame();
    else if (change == "sprite animation resized") {
        SpriteEditor::View* editor = spriteAnimationEditor();
        QVERIFY(editor);
        // Clicked into, then stepped with the arrow key.
        QSpinBox* width = editor->toolBar()->widthBox();
        const int before = width->value();
        auto* text = width->findChild<QLineEdit*>();
        QVERIFY(text);
        QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
        QVERIFY(width->hasFocus());
        QTest::keyClick(width, Qt::Key_Up);
        QCOMPARE(editor->frameEditor()->animation()->width(), before + 1);
    } else if (change == "map shown beside the sprite dock") {
        // Looked at on the map, then undone from the sprite dock, which
        // undoes in the bank the animation belongs to.
        showTab("Level");
        showSprite(ShownSprite);
    } else if (change == "sprites deleted but the first") {
        // From the last one on, so that the sprite shown stays.
        for (int index = _window->_spriteWindow.sprites()->spriteCount() - 1; index > 0; --index) {
            deleteSprite(index);
            if (QTest::currentTestFailed())
                return;
        }
    } else if (change == "last sprite deleted") {
        QCOMPARE(_window->_spriteWindow.sprites()->spriteCount(), 1);
        deleteSprite(0);
    } else if (change == "undone") {
        QVERIFY(edit.undoAction()->isEnabled());
        edit.undoAction()->trigger();
    } else if (change == "redone") {
        QVERIFY(edit.redoAction()->isEnabled());
        edit.redoAction()->trigger();
    } else {
        QFAIL(qPrintable("no such change: " + change));
    }
    leaveViews();
}

void EveryViewFixture::leaveViews()
{
    // The pointer leaves the views, so that no hover mark stays on one, and
    // so does the keyboard focus: a view repaints as it loses the focus,
    // which would hide that it missed a later change. The status bar takes
    // no edit role, so Edit > Undo still undoes in the editor last used.
    QTest::mouseMove(_window->statusBar(), QPoint(2, 2));
    _window->statusBar()->setFocus();
    QCOMPARE(QApplication::focusWidget(), _window->statusBar());
}

QByteArray EveryViewFixture::Choices::key() const
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << docks << tab << palette << entry << tileNumber << pickedTile << sprite;
    for (const QPair<QString, QUuid>& list : animations)
        out << list.first << list.second;
    out << qint32(-1);
    for (const QPair<QString, QPoint>& cell : cells)
        out << cell.first << cell.second;
    return key;
}

EveryViewFixture::Choices EveryViewFixture::choicesOfFirst() const
{
    MainWindow& first = *_window;
    Choices choices;
    choices.docks = first.saveState();
    choices.tab = first._tabs.currentWidget()->property(DocumentProperty::Id).toUuid();
    if (const QPointer<Palette> shown = first._paletteWindow.palette())
        choices.palette = shown->id();
    if (first._paletteWindow._lightenButton.isEnabled())
        choices.entry = first._paletteWindow._grid.first();
    choices.tileNumber = first._tileWindow.currentNumber();
    choices.pickedTile = first._tilePicker.grid().selectedIndex();
    choices.sprite = first._spriteWindow.currentIndex();
    for (AnimationEditor::AnimationListWidget* list :
         first.findChildren<AnimationEditor::AnimationListWidget*>()) {
        const Animation* current = list->currentAnimation();
        choices.animations.append({ ownerOf(list), current ? current->id() : QUuid() });
    }
    for (AnimationEditor::FrameEditorWidget* frame :
         first.findChildren<AnimationEditor::FrameEditorWidget*>()) {
        const QPoint chosen = frame->selectedPosition();
        if (chosen.x() >= 0)
            choices.cells.append({ ownerOf(frame), chosen });
    }
    return choices;
}

void EveryViewFixture::showAsInFirst(MainWindow& second, const Choices& choices)
{
    second.restoreState(choices.docks);
    second._tabs.setCurrentIndex(second._tabs.findTab(choices.tab));
    if (!choices.palette.isNull())
        second._documents.setActivePalette(choices.palette);
    // The entry chosen in the palette dock, if any, chosen there too.
    if (choices.entry >= 0) {
        PaletteGrid& grid = second._paletteWindow._grid;
        grid.selectIndex(choices.entry);
        emit grid.selectionChanged(choices.entry, choices.entry);
    }
    second._tileWindow.setTileIndex(choices.tileNumber);
    second._tilePicker.grid().setSelectedIndex(choices.pickedTile);
    second._spriteWindow.spriteList().setSelectedIndex(choices.sprite);
    emit second._spriteWindow.spriteList().indexChanged(choices.sprite);

    // Every animation list on the same animation as its twin, the list of
    // the same dock or document.
    const auto secondLists = second.findChildren<AnimationEditor::AnimationListWidget*>();
    for (const QPair<QString, QUuid>& shown : choices.animations) {
        AnimationEditor::AnimationListWidget* twin = nullptr;
        for (AnimationEditor::AnimationListWidget* candidate : secondLists) {
            if (ownerOf(candidate) == shown.first)
                twin = candidate;
        }
        QVERIFY2(twin, qPrintable(shown.first));
        twin->list()->setCurrentItem(shown.second.isNull() ? nullptr : twin->itemFor(shown.second));
    }
    // Every frame editor with the same cell chosen, clicked as in the first.
    const auto secondFrames = second.findChildren<AnimationEditor::FrameEditorWidget*>();
    for (const QPair<QString, QPoint>& chosen : choices.cells) {
        for (AnimationEditor::FrameEditorWidget* twin : secondFrames) {
            if (ownerOf(twin) != chosen.first)
                continue;
            const int cell = twin->cellSize();
            QTest::mouseClick(twin, Qt::LeftButton, {}, chosen.second * cell + QPoint(cell / 2, cell / 2));
            QCOMPARE(twin->selectedPosition(), chosen.second);
        }
    }
    // Pending layouts of the new window's views are done before its pictures
    // are taken.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void EveryViewFixture::reopen(const QString& path, const Choices& choices, Reopened& reopened)
{
    MainWindow& second = *_reopened;
    emit second._menuBar.fileMenu().openProject(path);
    QVERIFY(second._projects.project());
    showAsInFirst(second, choices);
    if (QTest::currentTestFailed())
        return;
    for (const Shown& twin : shownViews(second)) {
        QImage picture = ShownPicture::painted(twin.view, twin.view->rect());
        blankTransient(picture, twin.view);
        reopened.names << twin.name;
        reopened.sizes << twin.view->size();
        reopened.pictures << picture;
    }
}

void EveryViewFixture::compareWithReopened(const QString& step)
{
    MainWindow& first = *_window;
    first._menuBar.fileMenu().saveAction()->trigger();
    QVERIFY(!first._projects.isModified());

    const QList<Shown> views = shownViews(first);
    // Every dock and the tab in front.
    QCOMPARE(views.size(), 8);
    // The second window opens what the first one saved, unless it has shown
    // that file with these choices before.
    const QString path = first._projects._store.filePath();
    const Choices choices = choicesOfFirst();
    const QByteArray saved = archiveContent(path);
    QVERIFY(!saved.isNull());
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << withIdsNumbered(saved, _fixtureIds) << choices.key();
    auto twin = _pictures.constFind(key);
    if (twin == _pictures.cend()) {
        Reopened reopened;
        reopen(path, choices, reopened);
        if (QTest::currentTestFailed())
            return;
        twin = _pictures.insert(key, reopened);
    }
    QStringList names;
    for (const Shown& view : views)
        names << view.name;
    QCOMPARE(twin->names, names);
    for (qsizetype i = 0; i < views.size(); ++i)
        QCOMPARE(twin->sizes.at(i), views.at(i).view->size());
    const QList<QImage>& expected = twin->pictures;
    QVERIFY(first.isActiveWindow());

    // Repaints come from the event loop, as events the change posted: the
    // row is decided once the loop has delivered them all, so that a view
    // that missed the change fails at once and a break shows every row it
    // fails within the test's time.
    QStringList differing;
    const bool same = SettledWait::until([&] {
        differing.clear();
        for (qsizetype i = 0; i < views.size(); ++i) {
            QWidget* view = views.at(i).view;
            QImage shown = ShownPicture::of(view, view->rect());
            blankTransient(shown, view);
            if (shown != expected.at(i))
                differing << views.at(i).name;
        }
        return differing.isEmpty();
    });
    QVERIFY2(
        same && differing.isEmpty(),
        qPrintable(QStringLiteral("after \"%1\" these views show another picture than a fresh window: %2")
                       .arg(step, differing.join(", "))));
}

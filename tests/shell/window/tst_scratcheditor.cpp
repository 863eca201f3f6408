// The scratch image editor of a new project, opened with View > Window >
// Scratch Image Editor: it shows its own picture and nothing of the tab shown
// before, follows the project's first palette (one made before it was opened
// or after), and with no palette in the project says so and takes no stroke.
#include "editors/canvas/canvas.h"
#include "editors/image/view.h"
#include "mapeditor/view.h"
#include "model/palette.h"
#include "model/project.h"
#include "model/tileset.h"
#include "shell/mainwindow.h"
#include "shell/support/maptoolkeys.h"
#include "shell/support/shelltestsupport.h"
#include "shell/support/windowtexts.h"
#include "widgets/dialogs/palettedialog.h"
#include "widgets/dialogs/tilesetdialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QUndoStack>

#include "common/hangdeadline.h"
#include "common/shownpicture.h"
#include "shell/support/newprojectwindow.h"
#include "shell/support/windowinput.h"

using WindowInput::button;
using WindowInput::pixelCentre;

namespace {

const QString NoPaletteNotice
    = QStringLiteral("The scratch image has no palette to draw in: the project has none yet.\n"
                     "Create one with Palette > New Palette, and the scratch image takes it.");

// The pixels drawn on, as image pixels.
const QList<QPoint> Stroke { { 1, 1 }, { 2, 1 }, { 6, 5 } };

// 256 different colours, none of them black below entry 255.
Palette::Entries distinctEntries()
{
    Palette::Entries entries;
    for (int i = 0; i < Palette::EntryCount; ++i)
        entries[size_t(i)] = Palette::defaultEntry(255 - i);
    return entries;
}

// The pointer as the window system reports it: to the window, which hands
// it to whatever widget lies on top at that point.
void clickInWindow(QWidget* window, QPoint at)
{
    QWindow* handle = window->windowHandle();
    QTest::mouseMove(handle, at);
    QTest::mouseClick(handle, Qt::LeftButton, {}, at);
}

// The colour indices alike: QImage's own comparison looks at the colours,
// and the scratch image of a new project has none.
bool sameIndices(const QImage& one, const QImage& other)
{
    if (one.size() != other.size())
        return false;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            if (one.pixelIndex(x, y) != other.pixelIndex(x, y))
                return false;
    return true;
}

QRgb opaque(QRgb colour)
{
    return colour | 0xFF000000u;
}

} // namespace

class TestScratchEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsItsOwnPicture_data();
    void showsItsOwnPicture();

private:
    Project* project() const { return _window->_projects.project(); }
    ImageEditor::View* scratch() const { return _window->_tabs.scratchEditor(); }
    // Tiles > New Tile Set through its dialog, on a new palette of its own
    // whose colours are then made distinct.
    void newTileSet(const QString& name);
    // Palette > New Palette through its dialog, with the default colours.
    void newPalette(const QString& name);
    void openScratchEditor();
    // Clicks given to the window at these points of the scratch editor,
    // then the pointer off it.
    void clickInScratchEditor(const QList<QPoint>& points);
    // Waits until the canvas, with the tool column beside it, is laid out in
    // its place: the pointer over each stroke pixel reaches the canvas.
    void waitForTheCanvas();
    // The canvas against one built afresh on the project's scratch image and
    // palette: the screen shows that picture, in the palette's colours.
    void compareWithFreshCanvas(const QPointer<Palette>& palette, bool drawn);

    std::unique_ptr<MainWindow> _window;
};

void TestScratchEditor::init()
{
    _window = ShellTest::newProjectWindow("Game");
    QVERIFY(_window);
    QVERIFY(project());
    QVERIFY(project()->palettes().isEmpty());
}

void TestScratchEditor::cleanup()
{
    _window.reset();
}

void TestScratchEditor::newTileSet(const QString& name)
{
    TileMenu& menu = _window->_menuBar.tileMenu();
    menu.newTileSetAction()->trigger();
    TileSetDialog& dialog = menu.tileSetDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(dialog._name, name);
    QTest::mouseClick(button(&dialog, "Ok"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), HangDeadline::Milliseconds);
    const QPointer<TileSet> made = _window->_tileWindow.tileSet();
    QVERIFY(made && made->name() == name && made->palette());
    made->palette()->setEntries(distinctEntries());
    _window->_documents.setActiveTileSet(made->id());
}

void TestScratchEditor::newPalette(const QString& name)
{
    PaletteMenu& menu = _window->_menuBar.paletteMenu();
    const QList<QAction*> entries = menu.actions();
    QAction* create = nullptr;
    for (QAction* entry : entries)
        create = entry->text() == QStringLiteral("New Palette") ? entry : create;
    QVERIFY(create);
    create->trigger();
    PaletteDialog& dialog = menu.paletteDialog();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(dialog.findChild<QLineEdit*>(), name);
    for (QRadioButton* choice : dialog.findChildren<QRadioButton*>()) {
        if (choice->text() == QStringLiteral("Use the default Next palette"))
            QTest::mouseClick(choice, Qt::LeftButton);
    }
    QTest::mouseClick(button(&dialog, "Ok"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), HangDeadline::Milliseconds);
    QCOMPARE(project()->palettes().size(), 1);
}

void TestScratchEditor::openScratchEditor()
{
    QAction* entry = _window->_menuBar.viewMenu().scratchAction();
    QVERIFY(entry->isEnabled());
    QVERIFY(_window->_menuBar.viewMenu().windowMenu()->actions().contains(entry));
    entry->trigger();
    QCOMPARE(_window->_tabs.currentWidget(), scratch());
    QCOMPARE(_window->_tabs.tabText(_window->_tabs.currentIndex()), QStringLiteral("Scratch Image Editor"));
    QTRY_VERIFY_WITH_TIMEOUT(scratch()->isVisible(), HangDeadline::Milliseconds);
}

void TestScratchEditor::clickInScratchEditor(const QList<QPoint>& points)
{
    for (const QPoint& point : points)
        clickInWindow(_window.get(), scratch()->mapTo(_window.get(), point));
    QTest::mouseMove(_window->windowHandle(), _window->statusBar()->geometry().center());
}

void TestScratchEditor::waitForTheCanvas()
{
    Canvas* canvas = scratch()->canvas();
    QTRY_VERIFY_WITH_TIMEOUT(canvas->isVisible(), HangDeadline::Milliseconds);
    const auto inPlace = [this, canvas] {
        for (const QPoint& pixel : Stroke) {
            if (_window->childAt(canvas->mapTo(_window.get(), pixelCentre(canvas, pixel))) != canvas)
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(inPlace(), HangDeadline::Milliseconds);
}

void TestScratchEditor::compareWithFreshCanvas(const QPointer<Palette>& palette, bool drawn)
{
    Canvas* canvas = scratch()->canvas();
    waitForTheCanvas();
    if (QTest::currentTestFailed())
        return;
    // The editor's layout may still settle after the canvas is in place: the
    // fresh canvas takes the shown one's size, zoom and scroll each time it
    // is compared.
    QImage expected;
    QImage shown;
    bool sameView = false;
    const bool matched = QTest::qWaitFor(
        [&] {
            Canvas fresh(QSize(256, 192));
            fresh.setImage(project()->scratchImage());
            fresh.setPalette(palette);
            fresh.setZoomLevel(canvas->zoom());
            fresh.resize(canvas->size());
            fresh.setAttribute(Qt::WA_DontShowOnScreen);
            fresh.show();
            sameView = fresh.area() == canvas->area() && fresh.scroll() == canvas->scroll();
            expected = ShownPicture::painted(&fresh, fresh.rect());
            shown = ShownPicture::of(canvas, canvas->rect());
            return sameView && shown == expected;
        },
        HangDeadline::Milliseconds);
    QVERIFY2(sameView, "a fresh canvas of the same size lays the picture out elsewhere");
    // Drawn pixels in the ink's colour, the others in the paper's.
    const QRgb ink = opaque(palette->colourTable().at(1));
    const QRgb blank = opaque(palette->colourTable().at(0));
    QVERIFY(ink != blank);
    for (const QPoint& pixel : Stroke)
        QCOMPARE(QColor(expected.pixel(pixelCentre(canvas, pixel))), QColor(drawn ? ink : blank));
    QCOMPARE(QColor(expected.pixel(pixelCentre(canvas, QPoint(4, 3)))), QColor(blank));
    for (const QPoint& pixel : Stroke)
        QCOMPARE(QColor(shown.pixel(pixelCentre(canvas, pixel))), QColor(drawn ? ink : blank));
    QVERIFY2(matched, "the scratch canvas shows another picture than its own");
}

void TestScratchEditor::showsItsOwnPicture_data()
{
    QTest::addColumn<QString>("setUp");
    // A tile set's palette, the tile set's map shown before the editor.
    QTest::newRow("palette made before, map shown") << "palette made before";
    // The editor opened first, a palette made while it shows.
    QTest::newRow("palette made after") << "palette made after";
    QTest::newRow("no palette") << "no palette";
}

void TestScratchEditor::showsItsOwnPicture()
{
    QFETCH(QString, setUp);
    if (setUp == "palette made before") {
        newTileSet("TilesA");
        if (QTest::currentTestFailed())
            return;
        MapEditor::View* map = nullptr;
        newMapThroughTheDialog(*_window, "Level", &map);
        if (QTest::currentTestFailed())
            return;
    }
    openScratchEditor();
    if (QTest::currentTestFailed())
        return;
    if (setUp == "palette made after") {
        QVERIFY(scratch()->noticeShown());
        newPalette("Colours");
    }
    if (QTest::currentTestFailed())
        return;

    QUndoStack* stack = _window->_documents.undoStackFor(QUuid());
    if (setUp == "no palette") {
        // The editor says why it takes no strokes, in place of its canvas
        // and tools; what the screen shows there is that, nothing older.
        QLabel* notice = scratch()->noticeLabel();
        QVERIFY(notice);
        QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), HangDeadline::Milliseconds);
        QCOMPARE(notice->text(), NoPaletteNotice);
        QVERIFY(windowTexts(_window.get()).contains(NoPaletteNotice));
        QVERIFY(!scratch()->canvas()->isVisible());
        QVERIFY(!scratch()->colourPalette()->isVisible());
        QVERIFY(!scratch()->toolPalette()->isVisible());
        const QImage before = project()->scratchImage();
        // Where the canvas would lie: the middle of the editor.
        const QPoint middle = scratch()->rect().center();
        clickInScratchEditor({ middle, middle + QPoint(40, 0), middle + QPoint(0, 40) });
        QVERIFY2(sameIndices(project()->scratchImage(), before), "a stroke reached the scratch image");
        QCOMPARE(stack->count(), 0);
        QVERIFY(notice->isVisible());
        const QImage own = ShownPicture::painted(scratch(), scratch()->rect());
        QVERIFY2(ShownPicture::awaited(scratch(), scratch()->rect(), own) == own,
                 "the scratch editor shows another picture than its own");
        return;
    }

    // The project's first palette became the scratch palette, which the
    // canvas, the colour column and the palette dock show.
    QCOMPARE(project()->palettes().size(), 1);
    const QPointer<Palette> first = *project()->palettes().cbegin();
    QCOMPARE(project()->scratchPalette(), first);
    QCOMPARE(scratch()->canvas()->imagePalette(), first);
    QCOMPARE(scratch()->colourPalette()->palette(), first);
    QCOMPARE(_window->_paletteWindow.palette(), first);
    QVERIFY(!scratch()->noticeShown());
    QVERIFY(!windowTexts(_window.get()).contains(NoPaletteNotice));

    compareWithFreshCanvas(first, false);
    if (QTest::currentTestFailed())
        return;
    waitForTheCanvas();
    if (QTest::currentTestFailed())
        return;
    Canvas* canvas = scratch()->canvas();
    QList<QPoint> points;
    for (const QPoint& pixel : Stroke)
        points << canvas->mapTo(scratch(), pixelCentre(canvas, pixel));
    clickInScratchEditor(points);
    for (const QPoint& pixel : Stroke)
        QCOMPARE(project()->scratchImage().pixelIndex(pixel), 1);
    QCOMPARE(stack->count(), int(Stroke.size()));
    compareWithFreshCanvas(first, true);
}

QUORVANE_SHELL_TEST_MAIN(TestScratchEditor)
#include "tst_scratcheditor.moc"

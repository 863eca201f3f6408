/*
 * Exercises copying, cutting and pasting indexed pictures through the system clipboard, from the
 * raw bytes of a record up to the mouse clicks that write pasted pixels. A record is a 24-byte
 * header followed by a PNG; header(), pngOf() and putOnClipboard() build one by hand, so the
 * reader is also tested apart from the writer. The pictures number their pixels by position, so a
 * single index read back tells which source pixel it came from. The clipboard is shared by the
 * whole process, which is why init() empties it before each test and each data row.
 */
#include "editors/canvas/canvasclipboard.h"

#include "editors/canvas/canvas.h"
#include "editors/canvas/payloads.h"
#include "editors/support/editortestsupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A shown 16x16 canvas whose pixel (x, y) holds index 16 * y + x.
struct Fixture
{
    // Declared before the canvas because members are destroyed in reverse order: the canvas, which
    // was given this raw pointer, goes first.
    std::unique_ptr<Palette> palette = EditorTest::distinctPalette();
    Canvas canvas { QSize(16, 16) };

    Fixture()
    {
        QImage image = EditorTest::indexedImage(QSize(16, 16), 0, palette.get());
        // The 256 pixels use each index once, so no two places can be confused: (5, 3) holds 53
        // and (15, 15) holds 255.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.setPixel(x, y, uint(16 * y + x));
        canvas.setImage(image);
        canvas.setPalette(palette.get());
        canvas.setPaper(0);
        canvas.resize(300, 300);
        canvas.show();
        // QVERIFY would only return from this constructor and let the test run on, so a window
        // that does not appear ends the program instead.
        if (!QTest::qWaitForWindowExposed(&canvas))
            qFatal("not exposed");
    }

    // A widget has no window handle until it gets a native window, so this is usable only once the
    // constructor has shown the canvas.
    QWindow* window() const { return canvas.windowHandle(); }
    // Gives the middle of a pixel's cell in widget coordinates, so that rounding at a cell border
    // cannot pick the neighbour. With cells of 16 by 16, pixel (2, 3) lies 2 * 16 + 8 = 40 right
    // of and 3 * 16 + 8 = 56 below the area's corner.
    QPoint at(QPoint pixel) const
    {
        return canvas.area().topLeft() + QPoint(pixel.x() * canvas.zoom(), pixel.y() * canvas.pixelHeight())
            + QPoint(canvas.zoom() / 2, canvas.pixelHeight() / 2);
    }
    // Both pixels are inclusive. The band runs from the middle of the first cell to the middle of
    // the cell after the last, so it spans as many cells as pixels are wanted: columns 2 to 5 at
    // zoom 16 give 40 to 104, which is 64 or four cells.
    void select(QPoint from, QPoint to) { canvas.setRubberBand(at(from), at(to + QPoint(1, 1))); }
    // The move comes first so that the canvas is hovered at this pixel before the button goes
    // down, as with a real mouse.
    void click(QPoint pixel)
    {
        QTest::mouseMove(window(), at(pixel));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, at(pixel));
    }
    // Looks through the actions owned by the canvas and those listed in its context menu, and
    // takes the first whose text matches exactly. The const_cast is there because this method is
    // const while the menu is asked of a non-const canvas.
    QAction* menuAction(const QString& text) const
    {
        for (QAction* action :
             canvas.findChildren<QAction*>() + const_cast<Canvas&>(canvas).contextMenu().actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

// Encodes in memory through a buffer that writes straight into the returned array. PNG can store
// palette indices, so an indexed image keeps its pixel numbers and not just its colours.
QByteArray pngOf(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return data;
}

// Builds the 24 bytes before the PNG: four zero bytes, the type as four big-endian bytes, then the
// 16 bytes of the id. Type 3 becomes the hex text "3", is padded to "00000003" and so gives the
// bytes 0, 0, 0, 3.
QByteArray header(int type, const QUuid& id = QUuid())
{
    return QByteArray::fromHex("00000000")
        + QByteArray::fromHex(QByteArray::number(type, 16).rightJustified(8, '0'))
        + (id.isNull() ? QByteArray(16, '\0') : id.toRfc4122());
}

// The record is the sole format offered here, with no ordinary picture beside it. The clipboard
// takes ownership of the mime object, so it must not be deleted here.
void putOnClipboard(const QByteArray& record)
{
    auto* mime = new QMimeData;
    mime->setData(Payloads::CanvasMimeType, record);
    QGuiApplication::clipboard()->setMimeData(mime);
}

// An indexed image whose pixel (x, y) holds base + 16 * y + x.
QImage numbered(QSize size, int base = 0)
{
    QImage image = EditorTest::indexedImage(size, 0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, uint((base + 16 * y + x) % 256));
    return image;
}

// A Qt message handler is a plain function without a context pointer, so what it collects has to
// live outside any test object.
QList<QString> infoLines;
// While this is installed it replaces Qt's own output, so messages of other types are dropped
// silently.
void collectInfo(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtInfoMsg)
        infoLines << message;
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name, and init() runs before each row.
class TestCanvasClipboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void recordBytes_data();
    void recordBytes();
    void copiedRegion_data();
    void copiedRegion();
    void sharedFunctionsRoundTrip();
    void plainPictureIsNotPasted();
    void refusedRecordsKeepThePreviousImage_data();
    void refusedRecordsKeepThePreviousImage();
    void acceptedImages_data();
    void acceptedImages();
    void menuCopyAndCutSignals();
    void cutErasesOnceOnEveryPath_data();
    void cutErasesOnceOnEveryPath();
    void editMenuCopyKeepsTheSelection();
    void pastePlacement_data();
    void pastePlacement();
    void pasteOverlay();
    void pasteModeLogsOtherPalettesAndKeepsTheCursor();
};

void TestCanvasClipboard::init()
{
    // A row that expects a failed read must not find a record left by an earlier one.
    QGuiApplication::clipboard()->clear();
}

void TestCanvasClipboard::recordBytes_data()
{
    QTest::addColumn<bool>("offset16");
    QTest::addColumn<bool>("withPalette");
    QTest::newRow("tile editor: Offset16 with its palette") << true << true;
    QTest::newRow("no palette: a null id") << false << false;
    QTest::newRow("Full256 with a palette") << false << true;
}

void TestCanvasClipboard::recordBytes()
{
    QFETCH(bool, offset16);
    QFETCH(bool, withPalette);
    Canvas canvas(QSize(8, 8));
    auto palette = EditorTest::distinctPalette();
    canvas.setImage(numbered(QSize(8, 8)));
    if (withPalette)
        canvas.setPalette(palette.get());
    if (offset16)
        canvas.setImageType(Quorvane::Ui::Offset16);
    canvas.copy();
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // The canvas puts an ordinary picture beside the record, which putOnClipboard() does not.
    QVERIFY(mime->hasImage());
    const QByteArray record = mime->data("quorvane/canvas-anim");
    // The first four bytes are zero and the next four are the type, 2 for Offset16 and 3
    // otherwise. The bytes are compared literally so that a change of layout or byte order is
    // noticed even if writer and reader change together.
    QCOMPARE(record.left(8), QByteArray::fromHex(offset16 ? "0000000000000002" : "0000000000000003"));
    QCOMPARE(record.mid(8, 16), withPalette ? palette->id().toRfc4122() : QByteArray(16, '\0'));
    QCOMPARE(record.mid(24, 8), QByteArray::fromHex("89504e470d0a1a0a"));
    // The PNG starts at byte 24 and must decode by itself. Finding 53 at (5, 3) in an indexed
    // image shows that the numbers survive, not only the colours.
    const QImage back = QImage::fromData(record.mid(24), "png");
    QCOMPARE(back.format(), QImage::Format_Indexed8);
    QCOMPARE(back.pixelIndex(5, 3), 16 * 3 + 5);
}

void TestCanvasClipboard::copiedRegion_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QRect>("selection"); // null: none
    QTest::addColumn<QRect>("copied");
    QTest::newRow("no selection: the whole image") << 16 << QRect() << QRect(0, 0, 16, 16);
    QTest::newRow("the selected pixels") << 16 << QRect(QPoint(2, 3), QPoint(5, 4)) << QRect(2, 3, 4, 2);
    QTest::newRow("a band over no pixel: the whole image") << 4 << QRect(3, 3, 0, 0) << QRect(0, 0, 16, 16);
}

void TestCanvasClipboard::copiedRegion()
{
    QFETCH(int, zoom);
    QFETCH(QRect, selection);
    QFETCH(QRect, copied);
    Fixture f;
    f.canvas.setZoomLevel(zoom);
    if (selection.isValid()) {
        f.select(selection.topLeft(), selection.bottomRight());
    } else if (!selection.isNull()) {
        f.canvas.setMode(Quorvane::Ui::Select);
        f.click(selection.topLeft()); // a click of the Select tool
        QVERIFY(f.canvas.hasSelection());
    }
    f.canvas.copy();
    CanvasClipboard::Content content;
    QVERIFY(CanvasClipboard::readClipboard(content));
    QCOMPARE(content.image.size(), copied.size());
    // The first and last index fix the region's position as well as its size: for the 4x2
    // selection at (2, 3) they are 16 * 3 + 2 = 50 and 16 * 4 + 5 = 69.
    QCOMPARE(content.image.pixelIndex(0, 0), 16 * copied.top() + copied.left());
    QCOMPARE(content.image.pixelIndex(copied.width() - 1, copied.height() - 1),
             16 * copied.bottom() + copied.right());
}

// Writes and reads without a canvas. The fields get recognisable values, so one that is lost on
// the way shows up in the comparison.
void TestCanvasClipboard::sharedFunctionsRoundTrip()
{
    CanvasClipboard::Content written;
    written.image = numbered(QSize(16, 16), 3);
    written.reserved = 7;
    written.imageType = Quorvane::Ui::Offset16;
    written.paletteId = QUuid::createUuid();
    CanvasClipboard::writeClipboard(written);
    CanvasClipboard::Content read;
    QVERIFY(CanvasClipboard::readClipboard(read));
    QCOMPARE(read.reserved, 7);
    QCOMPARE(read.imageType, Quorvane::Ui::Offset16);
    QCOMPARE(read.paletteId, written.paletteId);
    QVERIFY(EditorTest::sameIndexedImage(read.image, written.image));
}

void TestCanvasClipboard::plainPictureIsNotPasted()
{
    Fixture f;
    QGuiApplication::clipboard()->setImage(numbered(QSize(4, 4)));
    QSignalSpy pasted(f.canvas.clipboard(), &CanvasClipboard::pasted);
    // Paste mode needs a readable record. The clipboard holds a picture but no record, so the
    // canvas ends up in Draw and the board's type stays Undefined.
    f.canvas.setMode(Quorvane::Ui::Paste);
    QVERIFY(!f.canvas.clipboard()->pasteFromClipboard());
    QCOMPARE(pasted.size(), 0);
    QCOMPARE(f.canvas.mode(), Quorvane::Ui::Draw);
    QCOMPARE(f.canvas.clipboard()->imageType(), Quorvane::Ui::Undefined);
}

void TestCanvasClipboard::refusedRecordsKeepThePreviousImage_data()
{
    QTest::addColumn<QByteArray>("record");
    const QByteArray good = pngOf(numbered(QSize(3, 3)));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("shorter than its header") << header(3).left(10);
    // The header is 24 bytes long, so 23 is the longest record that still lacks part of it.
    QTest::newRow("one byte short of the header") << header(3).left(23);
    QTest::newRow("header without image") << header(3);
    // The first 40 bytes hold the PNG signature and the whole leading header chunk (8 + 25 = 33),
    // so decoding gets under way before it meets the filler.
    QTest::newRow("damaged PNG") << header(3) + good.left(40) + QByteArray(20, 'x');
    QTest::newRow("not a PNG") << header(3) + QByteArray("GIF89a and more bytes");
    // 4096 is the longest side accepted, as acceptedImages_data() shows, so 4097 is the first
    // length refused. The other side is a single pixel, which tests each limit separately.
    QTest::newRow("wider than 4096") << header(3) + pngOf(EditorTest::indexedImage(QSize(4097, 1), 1));
    QTest::newRow("taller than 4096") << header(3) + pngOf(EditorTest::indexedImage(QSize(1, 4097), 1));
    // This PNG and the grey one are well formed, but their pixels are colours or grey levels and
    // not palette indices.
    QImage rgb(4, 4, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    QTest::newRow("colour picture") << header(3) + pngOf(rgb);
    QImage grey(4, 4, QImage::Format_Grayscale8);
    grey.fill(9);
    QTest::newRow("grey picture") << header(3) + pngOf(grey);
    // The picture is the good one, so only the type in the header can cause the refusal.
    QTest::newRow("unknown image type") << header(9) + good;
}

// A record any program could have put there: refused without a signal,
// keeping what the last good paste left.
void TestCanvasClipboard::refusedRecordsKeepThePreviousImage()
{
    QFETCH(QByteArray, record);
    Fixture f;
    CanvasClipboard* board = f.canvas.clipboard();
    // A good paste comes first so that there is something to keep: type 2 and the indices 40, 41,
    // 56 and 57.
    putOnClipboard(header(2) + pngOf(numbered(QSize(2, 2), 40)));
    QVERIFY(board->pasteFromClipboard());
    // Created after the good paste, so its own signal is not counted.
    QSignalSpy pasted(board, &CanvasClipboard::pasted);
    putOnClipboard(record);
    QVERIFY(!board->pasteFromClipboard());
    CanvasClipboard::Content content;
    // The marker shows that a failed read leaves the caller's content as it was instead of filling
    // in part of it.
    content.reserved = 99;
    QVERIFY(!CanvasClipboard::readClipboard(content));
    QCOMPARE(content.reserved, 99);
    QVERIFY(content.image.isNull());
    QCOMPARE(pasted.size(), 0);
    // Still the type of the first record. A refused record of type 3 would show here if its header
    // were taken over before its picture had been checked.
    QCOMPARE(board->imageType(), Quorvane::Ui::Offset16);
    QVERIFY(EditorTest::sameIndexedImage(board->image(), numbered(QSize(2, 2), 40)));
}

void TestCanvasClipboard::acceptedImages_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QSize>("size");
    QTest::newRow("4096 wide") << EditorTest::indexedImage(QSize(4096, 1), 3) << QSize(4096, 1);
    // Nine pixels need a second byte in each 1-bit row, so the widening to one byte per pixel has
    // to cross a byte border.
    QImage mono(9, 2, QImage::Format_Mono);
    mono.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    mono.fill(0);
    mono.setPixel(3, 1, 1);
    QTest::newRow("1-bit, widened") << mono << QSize(9, 2);
}

void TestCanvasClipboard::acceptedImages()
{
    QFETCH(QImage, image);
    QFETCH(QSize, size);
    putOnClipboard(header(3) + pngOf(image));
    CanvasClipboard::Content content;
    QVERIFY(CanvasClipboard::readClipboard(content));
    QCOMPARE(content.image.size(), size);
    QCOMPARE(content.image.format(), QImage::Format_Indexed8);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(content.image.pixelIndex(x, y), image.pixelIndex(x, y));
}

// The signal's argument tells a cut from a copy. The menu and the direct call must each report
// once, in the order they were made.
void TestCanvasClipboard::menuCopyAndCutSignals()
{
    Fixture f;
    QSignalSpy copied(f.canvas.clipboard(), &CanvasClipboard::copied);
    f.menuAction("Copy")->trigger();
    f.menuAction("Cut")->trigger();
    f.canvas.copy();
    QCOMPARE(copied.size(), 3);
    QCOMPARE(copied.at(0).first().toBool(), false);
    QCOMPARE(copied.at(1).first().toBool(), true);
    QCOMPARE(copied.at(2).first().toBool(), false);
}

void TestCanvasClipboard::cutErasesOnceOnEveryPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("context menu") << "menu";
    QTest::newRow("tool button") << "button";
    QTest::newRow("cut slot") << "slot";
    QTest::newRow("edit menu") << "edit";
}

// Each way to cut must copy first and then erase exactly once. An action connected twice, or one
// path running through another, would give a second edit.
void TestCanvasClipboard::cutErasesOnceOnEveryPath()
{
    QFETCH(QString, path);
    EditorTest::CanvasEditorDouble editor(QSize(16, 16), nullptr);
    Canvas* canvas = editor.canvas();
    auto palette = EditorTest::distinctPalette();
    canvas->setImage(numbered(QSize(16, 16)));
    canvas->setPalette(palette.get());
    canvas->setPaper(0);
    editor.resize(300, 300);
    canvas->resize(300, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QPoint corner = canvas->area().topLeft();
    canvas->setRubberBand(corner + QPoint(16, 16), corner + QPoint(48, 48)); // pixels 1..2
    QSignalSpy edited(canvas, &Canvas::edited);
    if (path == "menu") {
        for (QAction* action : canvas->contextMenu().actions())
            if (action->text() == "Cut")
                action->trigger();
    } else if (path == "button") {
        canvas->setMode(Quorvane::Ui::Cut);
    } else if (path == "slot") {
        canvas->cut();
    } else {
        // The longest way round: the menu calls its target, the editor, and the cut must still
        // reach the canvas.
        EditorTest::EditMenuDouble menu;
        menu.target = &editor;
        menu.cut();
    }
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.first().first().toString(), QString("Erase"));
    // Pixel (2, 2) is the band's last and takes paper 0, while (3, 2) lies just outside and keeps
    // 35.
    QCOMPARE(canvas->image().pixelIndex(2, 2), 0);
    QCOMPARE(canvas->image().pixelIndex(3, 2), 16 * 2 + 3);
    CanvasClipboard::Content content;
    QVERIFY(CanvasClipboard::readClipboard(content));
    QCOMPARE(content.image.pixelIndex(1, 1), 16 * 2 + 2); // copied before the erase
}

// Copying from the edit menu leaves the band alone, while the Copy tool button hides it. Pasting
// then drops the band, and it can enter Paste mode because the copy has just put a record on the
// clipboard.
void TestCanvasClipboard::editMenuCopyKeepsTheSelection()
{
    EditorTest::CanvasEditorDouble editor(QSize(16, 16), nullptr);
    editor.resize(300, 300);
    editor.canvas()->resize(300, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    EditorTest::EditMenuDouble menu;
    menu.target = &editor;
    menu.selectAll();
    menu.copy();
    QVERIFY(editor.canvas()->hasSelection());
    menu.paste();
    QCOMPARE(editor.canvas()->mode(), Quorvane::Ui::Paste);
    QVERIFY(!editor.canvas()->hasSelection());
    QCOMPARE(editor.calls, QStringList({ "selectAll", "copy", "paste" }));
}

void TestCanvasClipboard::pastePlacement_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("hover");
    QTest::addColumn<QPoint>("firstTarget"); // where the pasted image's top-left lands
    // The image is centred on the hovered pixel with halves rounded down: 10 - 5 / 2 = 8 and 10 -
    // 3 / 2 = 9. A 16x16 image at (0, 0) starts at -8, so only its columns and rows 8 to 15 land
    // on the canvas.
    QTest::newRow("5x3 at (10, 10)") << QSize(5, 3) << QPoint(10, 10) << QPoint(8, 9);
    QTest::newRow("16x16 at the corner: its bottom-right quarter")
        << QSize(16, 16) << QPoint(0, 0) << QPoint(-8, -8);
}

void TestCanvasClipboard::pastePlacement()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, hover);
    QFETCH(QPoint, firstTarget);
    Fixture f;
    // QImage shares its data until one side writes, so this keeps the old pixels when the canvas
    // changes its own.
    const QImage before = f.canvas.image();
    const QImage pasted = numbered(size, 100);
    putOnClipboard(header(3) + pngOf(pasted));
    // Choosing the mode reads the clipboard, so the record has to be there already.
    f.canvas.setMode(Quorvane::Ui::Paste);
    QCOMPARE(f.canvas.mode(), Quorvane::Ui::Paste);
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    f.click(hover);
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.first().first().toString(), QString("Paste"));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Maps a canvas pixel back into the pasted image; whatever falls outside must be
            // untouched. In the 16x16 row, canvas (0, 0) maps to (8, 8), which holds 100 + 16 * 8
            // + 8 = 236.
            const QPoint source = QPoint(x, y) - firstTarget;
            const int expected = QRect(QPoint(), size).contains(source) ? pasted.pixelIndex(source)
                                                                        : before.pixelIndex(x, y);
            QCOMPARE(f.canvas.image().pixelIndex(x, y), expected);
        }
    }
    f.click(QPoint(15, 15)); // the Paste tool stays: each release pastes again
    QCOMPARE(edited.size(), 2);
}

void TestCanvasClipboard::pasteOverlay()
{
    Fixture f;
    QImage pasted = numbered(QSize(5, 3), 100);
    pasted.setColorTable(QList<QRgb>(256, qRgb(1, 2, 3))); // shown in the canvas's colours instead
    putOnClipboard(header(3) + pngOf(pasted));
    f.canvas.setMode(Quorvane::Ui::Paste);
    // Hovering without a click is enough to draw the preview. The 5x3 image again starts at (8,
    // 9).
    QTest::mouseMove(f.window(), f.at(QPoint(10, 10)));
    const QImage shown = f.canvas.grab().toImage();
    const QList<QRgb> colours = f.palette->colourTable();
    const int zoom = f.canvas.zoom();
    // Sampling the middle of each cell keeps clear of the frame.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i)
            QCOMPARE(shown.pixel(f.at(QPoint(8 + i, 9 + j))), colours.at(100 + 16 * j + i));
    // The frame: black just inside the left edge, the image beyond it.
    const QPoint corner = f.canvas.area().topLeft() + QPoint(8 * zoom, 9 * zoom);
    // Two widget pixels are left out at each end so that the frame's corners are not sampled.
    for (int y = corner.y() + 2; y < corner.y() + 3 * zoom - 2; ++y)
        QCOMPARE(shown.pixel(corner.x() + 1, y), qRgb(0, 0, 0));
    QCOMPARE(shown.pixel(f.at(QPoint(7, 9))), colours.at(16 * 9 + 7)); // outside: the canvas image
    QCOMPARE(f.canvas.image().pixelIndex(8, 9), 16 * 9 + 8); // nothing written yet
}

void TestCanvasClipboard::pasteModeLogsOtherPalettesAndKeepsTheCursor()
{
    Fixture f;
    // Starts in another mode with a selection, so that both changes made by setPasteMode() can be
    // seen.
    f.canvas.setMode(Quorvane::Ui::Fill);
    f.select(QPoint(1, 1), QPoint(2, 2));
    infoLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectInfo);
    f.canvas.setPasteMode(f.palette->id());
    // Taken before the second call, so each id's messages can be judged separately.
    const QStringList own = infoLines;
    f.canvas.setPasteMode(QUuid::createUuid());
    // The handler applies to the whole process. It is put back before the checks, because a failed
    // one returns at once and would leave it installed.
    qInstallMessageHandler(previous);
    QCOMPARE(own, QStringList());
    QCOMPARE(infoLines, QStringList({ "Pasting to image with different palette" }));
    QCOMPARE(f.canvas.mode(), Quorvane::Ui::Paste);
    QVERIFY(!f.canvas.hasSelection());
    QCOMPARE(f.canvas.cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(f.canvas.cursor().hotSpot(), QPoint(29, 26));
}

// Supplies a main() with the QApplication that widgets need.
QTEST_MAIN(TestCanvasClipboard)
#include "tst_canvasclipboard.moc"
#include "widgets/quorvaneui.h"

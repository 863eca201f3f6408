/*
 * Drives a canvas through its tool buttons, selection calls and mouse strokes, and checks the
 * resulting pixels together with the edits reported. Two signals are watched: imageChanged, which
 * also follows a fill that alters nothing, and edited, which comes only when an index really
 * changed and carries a name, the image before the edit and a merge kind. The image numbers its
 * pixels by position, so a rotated, moved or flipped pixel can be recognised where it lands. One
 * test connects an editor to an undo stack to see how the reported edits combine into steps.
 */
#include "editors/canvas/canvas.h"

#include "editors/support/editortestsupport.h"

#include <QClipboard>
#include <QSignalSpy>
#include <QtTest>

using Quorvane::Ui::ToolButton;

namespace {

// A shown 8x8 canvas whose pixel (x, y) holds index 16 * y + x, in a palette
// of distinct colours, ink 5 and paper 7.
struct Fixture
{
    // Must outlive the canvas, which holds it by raw pointer; being declared first, it is
    // destroyed last.
    std::unique_ptr<Palette> palette = EditorTest::distinctPalette();
    Canvas canvas { QSize(8, 8) };
    // Kept as the reference for tests that expect the image to be unchanged or restored.
    QImage start;

    Fixture()
    {
        start = EditorTest::indexedImage(QSize(8, 8), 0, palette.get());
        // Rows step by 16 although only eight pixels are used, so no index repeats and (7, 7)
        // holds 119. Ink 5 and paper 7 also occur at (5, 0) and (7, 0), so a test looking for
        // drawn or erased pixels has to look below row 0.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                start.setPixel(x, y, uint(16 * y + x));
        canvas.setImage(start);
        canvas.setPalette(palette.get());
        canvas.setInk(5);
        canvas.setPaper(7);
        canvas.resize(300, 300);
        canvas.show();
        if (!QTest::qWaitForWindowExposed(&canvas))
            qFatal("not exposed");
    }

    // Counts 16 widget pixels to each image pixel, so it holds only while the canvas is at that
    // zoom. Pixel (2, 3) gives 40 and 56 from the area's corner.
    QPoint at(QPoint pixel) const { return canvas.area().topLeft() + pixel * 16 + QPoint(8, 8); }

    // Selects the pixels from..to (inclusive) as a drag does.
    void select(QPoint from, QPoint to) { canvas.setRubberBand(at(from), at(to + QPoint(1, 1))); }
};

} // namespace

class TestCanvasEdits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void transactionEmitsOnlyOnChange_data();
    void transactionEmitsOnlyOnChange();
    void buttonsDropTheSelection_data();
    void buttonsDropTheSelection();
    void rotations();
    void movesWrapAndMerge();
    void moveUpKeepsHighIndices();
    void flipAndMirror();
    void unhandledButtonsOnlyLog_data();
    void unhandledButtonsOnlyLog();
    void eraseAndFillTheSelection();
    void eraseWithoutSelectionDoesNothing();
    void nullImageRefusesEveryWrite();
    void replacingTheImageEndsADrag_data();
    void replacingTheImageEndsADrag();
};

void TestCanvasEdits::init()
{
    // The copy and cut checks read the clipboard back, so a record from an earlier row must not
    // pass for theirs.
    QGuiApplication::clipboard()->clear();
}

void TestCanvasEdits::transactionEmitsOnlyOnChange_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("blackPalette");
    QTest::addColumn<int>("edits");
    QTest::newRow("a real change") << 9 << false << 1;
    QTest::newRow("the index already there") << 0 << false << 0;
    // Edits are judged by index and not by colour. With an all-black palette 0 and 9 look the
    // same, and a comparison of colours would miss the change.
    QTest::newRow("another index of the same colour") << 9 << true << 1;
}

void TestCanvasEdits::transactionEmitsOnlyOnChange()
{
    QFETCH(int, index);
    QFETCH(bool, blackPalette);
    Fixture f;
    Palette black;
    black.setEntries(Palette::Entries {});
    if (blackPalette) {
        f.canvas.setPalette(&black);
        // Without this the row would not show what its name says.
        QCOMPARE(f.canvas.image().color(0), f.canvas.image().color(9));
    }
    f.select(QPoint(0, 0), QPoint(0, 0)); // pixel (0, 0) holds index 0
    f.canvas.setInk(index);
    QSignalSpy changed(&f.canvas, &Canvas::imageChanged);
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    f.canvas.fillSelected();
    // The image signal comes in all three rows, even when the fill writes the index that was
    // already there. Only the edit depends on a real difference.
    QCOMPARE(changed.size(), 1);
    QTEST(int(edited.size()), "edits");
    f.canvas.commitEdit("Again", PixelEditCommand::NoMerge); // nothing open: nothing happens
    QTEST(int(edited.size()), "edits");
}

void TestCanvasEdits::buttonsDropTheSelection_data()
{
    QTest::addColumn<int>("button");
    // Says whether the button still finds the selection when it does its work; the next column
    // says whether the band is there afterwards.
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("keptAfter");
    QTest::newRow("line") << int(Quorvane::Ui::Line) << false << false;
    QTest::newRow("select") << int(Quorvane::Ui::Select) << false << false;
    QTest::newRow("grid") << int(Quorvane::Ui::Grid) << false << false;
    QTest::newRow("zoom in") << int(Quorvane::Ui::ZoomIn) << false << false;
    QTest::newRow("rotate") << int(Quorvane::Ui::RotateCW) << false << false;
    QTest::newRow("copy copies it, then hides it") << int(Quorvane::Ui::Copy) << true << false;
    QTest::newRow("cut erases it, then hides it") << int(Quorvane::Ui::Cut) << true << false;
}

void TestCanvasEdits::buttonsDropTheSelection()
{
    QFETCH(int, button);
    QFETCH(bool, kept);
    Fixture f;
    f.select(QPoint(1, 1), QPoint(2, 3));
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    f.canvas.setMode(ToolButton(button), true);
    QTEST(f.canvas.hasSelection(), "keptAfter");
    // The other buttons put nothing on the clipboard, so there is no record to read for them.
    if (!kept)
        return;
    // The clipboard holds the selected pixels, so the band was still there.
    CanvasClipboard::Content content;
    QVERIFY(CanvasClipboard::readClipboard(content));
    // The band covers (1, 1) to (2, 3), which is two wide and three high, and its first pixel
    // holds 17.
    QCOMPARE(content.image.size(), QSize(2, 3));
    QCOMPARE(content.image.pixelIndex(0, 0), 16 + 1);
    if (button == Quorvane::Ui::Cut) {
        QCOMPARE(edited.size(), 1);
        QCOMPARE(edited.first().first().toString(), QString("Erase"));
        // The band's last pixel now holds the paper.
        QCOMPARE(f.canvas.image().pixelIndex(2, 3), 7);
    }
}

void TestCanvasEdits::rotations()
{
    Fixture f;
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    f.canvas.setMode(Quorvane::Ui::RotateCW);
    QCOMPARE(f.canvas.image().pixelIndex(7, 0), 0); // the top-left pixel goes to the top-right
    // The bottom-left pixel, index 112, has moved to the top-left.
    QCOMPARE(f.canvas.image().pixelIndex(0, 0), 16 * 7);
    // With the first turn these make a full circle, so the image must equal the start. The edits
    // are marked NoMerge, which keeps each turn a separate edit.
    for (int turn = 0; turn < 3; ++turn)
        f.canvas.setMode(Quorvane::Ui::RotateCW);
    QVERIFY(EditorTest::sameIndexedImage(f.canvas.image(), f.start));
    QCOMPARE(edited.size(), 4);
    for (const QList<QVariant>& edit : edited) {
        QCOMPARE(edit.at(0).toString(), QString("Rotate"));
        QCOMPARE(edit.at(3).value<PixelEditCommand::Kind>(), PixelEditCommand::NoMerge);
    }
    f.canvas.setMode(Quorvane::Ui::RotateCCW);
    QCOMPARE(edited.size(), 5);
    QCOMPARE(f.canvas.image().pixelIndex(0, 7), 0); // the top-left pixel goes to the bottom-left
}

// Three moves left are three Scroll edits, which an editor's stack merges
// into one step; undoing it brings the image back.
void TestCanvasEdits::movesWrapAndMerge()
{
    EditorTest::ShellDouble shell;
    shell.projectOpen = true;
    EditorTest::CanvasEditorDouble editor(QSize(8, 8), shell.undoStackProvider());
    Canvas* canvas = editor.canvas();
    auto palette = EditorTest::distinctPalette();
    QImage start = EditorTest::indexedImage(QSize(8, 8), 0, palette.get());
    // Row 2 holds 1 to 8 and all else is 0, so a shift along the row and its wrap can be read
    // directly.
    for (int x = 0; x < 8; ++x)
        start.setPixel(x, 2, uint(x + 1));
    canvas->setImage(start);
    canvas->setPalette(palette.get());
    QSignalSpy edited(canvas, &Canvas::edited);
    for (int i = 0; i < 3; ++i)
        canvas->setMode(Quorvane::Ui::MoveLeft);
    QCOMPARE(edited.size(), 3);
    for (const QList<QVariant>& edit : edited) {
        QCOMPARE(edit.at(0).toString(), QString("Scroll"));
        QCOMPARE(edit.at(3).value<PixelEditCommand::Kind>(), PixelEditCommand::Scroll);
    }
    // Three moves turn 1 2 3 4 5 6 7 8 into 4 5 6 7 8 1 2 3: what leaves on the left comes back on
    // the right.
    QCOMPARE(canvas->image().pixelIndex(0, 2), 4);
    QCOMPARE(canvas->image().pixelIndex(7, 2), 3);
    // The provider returns the stack that belongs to this editor's item id.
    QUndoStack* stack = shell.undoStackProvider()(editor.itemId());
    QCOMPARE(stack->count(), 1);
    stack->undo();
    QVERIFY(EditorTest::sameIndexedImage(canvas->image(), start));
    // Starts from the undone image: the move right wraps the 8 round to the front of row 2, and
    // the move down carries it to row 3.
    canvas->setMode(Quorvane::Ui::MoveRight);
    canvas->setMode(Quorvane::Ui::MoveDown);
    QCOMPARE(canvas->image().pixelIndex(0, 3), 8);
}

void TestCanvasEdits::moveUpKeepsHighIndices()
{
    Fixture f;
    QImage image = f.start;
    // 200 does not fit in a signed byte, so the row that wraps from top to bottom would show a
    // wrong conversion.
    for (int x = 0; x < 8; ++x)
        image.setPixel(x, 0, 200);
    f.canvas.setImage(image);
    f.canvas.setMode(Quorvane::Ui::MoveUp);
    for (int x = 0; x < 8; ++x)
        QCOMPARE(f.canvas.image().pixelIndex(x, 7), 200);
    // Row 1 has moved up into row 0, bringing 19 with it.
    QCOMPARE(f.canvas.image().pixelIndex(3, 0), 16 + 3);
}

void TestCanvasEdits::flipAndMirror()
{
    Fixture f;
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    f.canvas.setMode(Quorvane::Ui::Flip);
    // The flip swaps top and bottom, so (2, 0) receives 114 from (2, 7).
    QCOMPARE(f.canvas.image().pixelIndex(2, 0), 16 * 7 + 2);
    f.canvas.setMode(Quorvane::Ui::Mirror);
    // The mirror works on the flipped image, so the two together bring 119 from the opposite
    // corner, (7, 7).
    QCOMPARE(f.canvas.image().pixelIndex(0, 0), 16 * 7 + 7);
    // Neither step may leave the image in another format or with another colour table, since the
    // indices have meaning only in this palette.
    QCOMPARE(f.canvas.image().format(), QImage::Format_Indexed8);
    QCOMPARE(f.canvas.image().colorTable(), f.palette->colourTable());
    QCOMPARE(edited.size(), 2);
    QCOMPARE(edited.at(0).at(0).toString(), QString("Flip"));
    QCOMPARE(edited.at(1).at(0).toString(), QString("Mirror"));
}

void TestCanvasEdits::unhandledButtonsOnlyLog_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("name");
    for (ToolButton button :
         { Quorvane::Ui::CircleFill, Quorvane::Ui::_end_toggles, Quorvane::Ui::Resize, Quorvane::Ui::Crop,
           Quorvane::Ui::Erase, Quorvane::Ui::PaintPalette, Quorvane::Ui::ToggleViewport }) {
        // The log line is expected to contain the enum key, so it is taken from the meta-object
        // and not written out again.
        const QString name = QMetaEnum::fromType<ToolButton>().valueToKey(button);
        QTest::newRow(qPrintable(name)) << int(button) << name;
    }
}

void TestCanvasEdits::unhandledButtonsOnlyLog()
{
    QFETCH(int, button);
    QFETCH(QString, name);
    Fixture f;
    // A mode set beforehand makes it visible that the button leaves both the mode and the tool
    // object in place.
    f.canvas.setMode(Quorvane::Ui::Line);
    CanvasTool* tool = f.canvas.currentTool();
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    // Has to be announced before the call, and it also fails the test if the message does not
    // come.
    QTest::ignoreMessage(QtInfoMsg, qPrintable(QStringLiteral("PaintCanvas::setMode( %1 )").arg(name)));
    f.canvas.setMode(ToolButton(button), true);
    QCOMPARE(f.canvas.mode(), Quorvane::Ui::Line);
    QCOMPARE(f.canvas.currentTool(), tool);
    QCOMPARE(edited.size(), 0);
    QVERIFY(EditorTest::sameIndexedImage(f.canvas.image(), f.start));
    QCOMPARE(f.canvas.zoom(), 16);
}

void TestCanvasEdits::eraseAndFillTheSelection()
{
    Fixture f;
    f.select(QPoint(1, 2), QPoint(3, 2));
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    QSignalSpy changed(&f.canvas, &Canvas::imageChanged);
    // Erasing directly keeps the band, unlike the Cut button, so the fills below work on the same
    // three pixels.
    f.canvas.eraseSelected();
    for (int x = 1; x <= 3; ++x)
        QCOMPARE(f.canvas.image().pixelIndex(x, 2), 7);
    QCOMPARE(f.canvas.image().pixelIndex(4, 2), 16 * 2 + 4);
    QVERIFY(f.canvas.hasSelection());
    f.canvas.fillSelected();
    QCOMPARE(f.canvas.image().pixelIndex(2, 2), 5);
    f.canvas.fillSelected(); // already the ink everywhere
    // All three calls send imageChanged, but the last one writes 5 over 5 and so adds no edit.
    QCOMPARE(changed.size(), 3);
    QCOMPARE(edited.size(), 2);
    QCOMPARE(edited.at(0).at(0).toString(), QString("Erase"));
    QCOMPARE(edited.at(1).at(0).toString(), QString("Fill"));
}

void TestCanvasEdits::eraseWithoutSelectionDoesNothing()
{
    Fixture f;
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    QSignalSpy changed(&f.canvas, &Canvas::imageChanged);
    f.canvas.eraseSelected();
    f.canvas.fillSelected();
    f.canvas.cut(); // still copies the whole image
    QCOMPARE(edited.size(), 0);
    // Without a selection not even imageChanged is sent, unlike a fill that has a selection but
    // changes nothing.
    QCOMPARE(changed.size(), 0);
    CanvasClipboard::Content content;
    QVERIFY(CanvasClipboard::readClipboard(content));
    QCOMPARE(content.image.size(), QSize(8, 8));
}

// Without an image every button and every stroke is harmless and no edit.
void TestCanvasEdits::nullImageRefusesEveryWrite()
{
    Fixture f;
    // Replaces the fixture's image with a null one while palette, ink and paper stay set.
    f.canvas.setImage(QImage());
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    for (ToolButton button :
         { Quorvane::Ui::RotateCW, Quorvane::Ui::RotateCCW, Quorvane::Ui::MoveUp, Quorvane::Ui::MoveDown,
           Quorvane::Ui::MoveLeft, Quorvane::Ui::MoveRight, Quorvane::Ui::Flip, Quorvane::Ui::Mirror,
           Quorvane::Ui::Copy, Quorvane::Ui::Cut })
        f.canvas.setMode(button);
    // The drawing tools act only on mouse events, so each gets a move and a click. A fixed point
    // in the middle of the widget is used because there is no image pixel to aim at.
    for (ToolButton tool :
         { Quorvane::Ui::Draw, Quorvane::Ui::Line, Quorvane::Ui::Rectangle, Quorvane::Ui::RectangleFill,
           Quorvane::Ui::Circle, Quorvane::Ui::Fill, Quorvane::Ui::Pick, Quorvane::Ui::Select }) {
        f.canvas.setMode(tool);
        QTest::mouseMove(f.canvas.windowHandle(), QPoint(150, 150));
        QTest::mouseClick(f.canvas.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 150));
    }
    f.canvas.selectAll();
    f.canvas.eraseSelected();
    f.canvas.paste();
    QCOMPARE(edited.size(), 0);
    QVERIFY(f.canvas.image().isNull());
}

// The last test's definitions may follow main(), because QtTest finds the slots through the
// meta-object and the class already declares them.
QTEST_MAIN(TestCanvasEdits)
#include "tst_canvasedits.moc"
#include "widgets/quorvaneui.h"

void TestCanvasEdits::replacingTheImageEndsADrag_data()
{
    QTest::addColumn<bool>("samePicture");
    QTest::newRow("another picture ends the stroke") << false;
    QTest::newRow("the same picture again keeps it") << true;
}

// Swaps the image between press and release. The stroke may go on only if the new image has the
// same pixels as the one being drawn on.
void TestCanvasEdits::replacingTheImageEndsADrag()
{
    QFETCH(bool, samePicture);
    Fixture f;
    f.canvas.setMode(ToolButton::Draw);
    QSignalSpy edited(&f.canvas, &Canvas::edited);
    QTest::mouseMove(&f.canvas, f.at(QPoint(1, 1)));
    QTest::mousePress(&f.canvas, Qt::LeftButton, {}, f.at(QPoint(1, 1)));
    QTest::mouseMove(&f.canvas, f.at(QPoint(2, 1)));
    QImage other = f.start.copy();
    // Index 3 is neither ink nor paper, so a pixel written by the old stroke would stand out.
    other.fill(3);
    // copy() makes a deep copy that includes what the stroke has drawn so far, so the canvas
    // cannot recognise it by shared data and has to compare contents.
    const QImage replacement = samePicture ? f.canvas.image().copy() : other;
    f.canvas.setImage(replacement);
    QTest::mouseMove(&f.canvas, f.at(QPoint(3, 1)));
    QTest::mouseRelease(&f.canvas, Qt::LeftButton, {}, f.at(QPoint(3, 1)));
    if (samePicture) {
        QCOMPARE(edited.count(), 1);
        // The edit's second argument is the image before the stroke. It still holds 17 at (1, 1),
        // so setting the equal image did not move the stroke's starting point.
        QCOMPARE(edited.at(0).at(1).value<QImage>().pixelIndex(1, 1), f.start.pixelIndex(1, 1));
        // The stroke covers the pixels drawn before the swap as well as the one reached after it.
        for (int x = 1; x <= 3; ++x)
            QCOMPARE(f.canvas.image().pixelIndex(x, 1), 5);
    } else {
        // The move and the release that follow the swap draw nothing and report nothing, so the
        // new picture stays exactly as it was set.
        QCOMPARE(edited.count(), 0);
        QVERIFY(EditorTest::sameIndexedImage(f.canvas.image(), other));
    }
}

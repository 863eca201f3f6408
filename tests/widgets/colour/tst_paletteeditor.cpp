/*
 * Tests PaletteEditor, which joins a grid for selecting a run of entries with a colour editor that
 * changes them. A selection loads its first entry into the editor, and confirming writes one word
 * to the whole run in the palette and emits paletteChanged with the first index, the last index
 * and the colour. Fixture shows an editor with a default palette and selects by dragging over the
 * grid.
 */
#include "widgets/colour/paletteeditor.h"
#include "widgets/colour/paletteselection.h"

#include <QtTest>

#include "model/palette.h"
#include "widgets/support/colourtestsupport.h"

using ColourTest::Blue;
using ColourTest::Green;
using ColourTest::Red;

Q_DECLARE_METATYPE(ColourTest::Channel)

namespace {

// Cells are 16 pixels a side, so (8, 8) from the corner is well inside.
QPoint cellCentre(int index)
{
    return PaletteSelection::cellPoint(index) + QPoint(8, 8);
}

struct Fixture
{
    Fixture()
    {
        palette.setEntries(Palette::defaultEntries());
        editor.setPalette(&palette);
        shown = ColourTest::showAt(editor, QPoint(10, 10));
    }

    // Drags over the grid as a user would; from may be greater than to, and equal values select
    // one cell.
    void select(int from, int to)
    {
        QTest::mousePress(&editor._grid, Qt::LeftButton, Qt::NoModifier, cellCentre(from));
        QTest::mouseMove(&editor._grid, cellCentre(to));
        QTest::mouseRelease(&editor._grid, Qt::LeftButton, Qt::NoModifier, cellCentre(to));
    }

    Palette palette;
    PaletteEditor editor;
    bool shown = false;
};

} // namespace

class TestPaletteEditor : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void paletteEnablesGridAndEditor();
    void selectionLoadsTheFirstEntry();
    void setSelectedIndexSelectsOneCellSilently();
    void confirmWritesTheWholeRun();
    void confirmedEditStoresTheLevelsShown_data();
    void confirmedEditStoresTheLevelsShown();
    void withoutPaletteLoadsTransparentBlackAndWritesNothing();
};

// Without a palette both children are disabled. Their focus proxy is the editor, so focus given to
// a child goes to the editor itself.
void TestPaletteEditor::construction()
{
    PaletteEditor editor;
    QVERIFY(editor.parent() == nullptr);
    QVERIFY(!editor._grid.isEnabled());
    QVERIFY(!editor._editor.isEnabled());
    QCOMPARE(editor._grid.focusProxy(), &editor);
    QCOMPARE(editor._editor.focusProxy(), &editor);
    QCOMPARE(editor.first(), 0);
    QCOMPARE(editor.last(), 0);
    QCOMPARE(editor.contentsMargins(), QMargins());
}

void TestPaletteEditor::paletteEnablesGridAndEditor()
{
    Palette palette;
    PaletteEditor editor;
    editor.setPalette(&palette);
    QVERIFY(editor._grid.isEnabled());
    QVERIFY(editor._editor.isEnabled());
    QCOMPARE(editor._grid.palette(), QPointer<Palette>(&palette));
    editor.setPalette(nullptr);
    QVERIFY(!editor._grid.isEnabled());
    QVERIFY(!editor._editor.isEnabled());
    QVERIFY(editor._grid.palette().isNull());
}

// Drags backwards, so first and last must come out in ascending order and entry 40, not the
// pressed 45, is loaded. The colour lies on the eight-level steps, 4 * 255 / 7 = 146 and 2 * 255 /
// 7 = 73 when rounded, so it reads back unchanged. Nothing is edited yet, so confirming is
// disabled.
void TestPaletteEditor::selectionLoadsTheFirstEntry()
{
    Fixture f;
    QVERIFY(f.shown);
    f.palette.setColour(40, QColor(146, 73, 255), true);
    f.select(45, 40);
    QCOMPARE(f.editor.first(), 40);
    QCOMPARE(f.editor.last(), 45);
    QCOMPARE(f.editor._editor._newSwatch._colour, QColor(146, 73, 255));
    QCOMPARE(f.editor._editor._oldSwatch._colour, QColor(146, 73, 255));
    QVERIFY(f.editor._editor._priorityBox.isChecked());
    QVERIFY(!f.editor._editor._confirmButton.isEnabled());
}

// Entry 37 is column 5, row 2 of a grid 16 wide. Press and current point both move to that cell's
// corner, and no signal is emitted.
void TestPaletteEditor::setSelectedIndexSelectsOneCellSilently()
{
    Fixture f;
    QVERIFY(f.shown);
    QSignalSpy selection(&f.editor._grid, &PaletteGrid::selectionChanged);
    QSignalSpy changed(&f.editor, &PaletteEditor::paletteChanged);
    f.editor.setSelectedIndex(37);
    QCOMPARE(f.editor.first(), 37);
    QCOMPARE(f.editor.last(), 37);
    QCOMPARE(f.editor._grid.pressPoint(), QPoint(5 * 16, 2 * 16));
    QCOMPARE(f.editor._grid.currentPoint(), QPoint(5 * 16, 2 * 16));
    QCOMPARE(f.editor._grid.first(), 37);
    QCOMPARE(f.editor._grid.last(), 37);
    QCOMPARE(f.editor._editor._newSwatch._colour, f.palette.colour(37));
    QCOMPARE(selection.count() + changed.count(), 0);
}

// The run from 19 to 33 goes on past the end of a row at 31, so it is a range of indices and not a
// rectangle. Entries outside it are compared with the copy taken before the edit.
void TestPaletteEditor::confirmWritesTheWholeRun()
{
    Fixture f;
    QVERIFY(f.shown);
    const Palette::Entries before = f.palette.entries();
    f.select(19, 33);
    QSignalSpy changed(&f.editor, &PaletteEditor::paletteChanged);
    ColourEditor& editor = f.editor._editor;
    ColourTest::moveSlider(editor, Red, 6);
    ColourTest::moveSlider(editor, Green, 1);
    ColourTest::moveSlider(editor, Blue, 5);
    ColourTest::click(&editor._confirmButton);

    const ushort word = ColourTest::word({ 6, 1, 5 }, false);
    for (int i = 0; i < Palette::EntryCount; ++i)
        QCOMPARE(f.palette.entry(i), i >= 19 && i <= 33 ? word : before[i]);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 19);
    QCOMPARE(changed.at(0).at(1).toInt(), 33);
    // The colour as the palette reads it back.
    QCOMPARE(changed.at(0).at(2).value<QColor>(), f.palette.colour(25));
}

void TestPaletteEditor::confirmedEditStoresTheLevelsShown_data()
{
    QTest::addColumn<ColourTest::Channel>("channel");
    QTest::addColumn<int>("level");
    const char* names[] = { "red", "green", "blue" };
    for (ColourTest::Channel channel : { Red, Green, Blue }) {
        for (int level = 0; level < 8; ++level)
            QTest::addRow("%s %d", names[channel], level) << channel << level;
    }
}

// The entry is written before it is selected, because selecting loads it. Red at level 0 starts
// from { 7, 1, 4 } and is stored as { 0, 1, 4 } with priority, which even levels switch on here.
void TestPaletteEditor::confirmedEditStoresTheLevelsShown()
{
    QFETCH(ColourTest::Channel, channel);
    QFETCH(int, level);
    Fixture f;
    QVERIFY(f.shown);
    const ColourTest::Levels start = ColourTest::withLevel({ 6, 1, 4 }, channel, 7 - level);
    const bool priority = level % 2 == 0;
    f.palette.setEntry(90, ColourTest::word(start, false));
    f.select(90, 90);
    ColourEditor& editor = f.editor._editor;
    ColourTest::moveSlider(editor, channel, level);
    if (priority)
        ColourTest::click(&editor._priorityBox);
    ColourTest::click(&editor._confirmButton);
    QCOMPARE(f.palette.entry(90), ColourTest::word(ColourTest::withLevel(start, channel, level), priority));
}

void TestPaletteEditor::withoutPaletteLoadsTransparentBlackAndWritesNothing()
{
    Palette palette;
    palette.setEntries(Palette::defaultEntries());
    PaletteEditor editor;
    editor.setSelectedIndex(200);
    QCOMPARE(editor._editor._newSwatch._colour, QColor(0, 0, 0));
    QVERIFY(!editor._editor._priorityBox.isChecked());

    // A palette that goes away leaves the editor with nothing to write to.
    auto* doomed = new Palette;
    editor.setPalette(doomed);
    editor.setSelectedIndex(3);
    // The editor's palette pointer becomes null when the object is deleted, so the confirmation
    // below has no palette to reach.
    delete doomed;
    QSignalSpy changed(&editor, &PaletteEditor::paletteChanged);
    editor._editor.setCurrentColour(QColor(255, 0, 0));
    // Calls the slot by name, without going through the button. The signal is still emitted once,
    // so a listener must not take it as proof that a palette exists.
    QMetaObject::invokeMethod(&editor._editor, "okClick");
    QCOMPARE(changed.count(), 1);
    QVERIFY(editor.palette().isNull());
}

QTEST_MAIN(TestPaletteEditor)
#include "tst_paletteeditor.moc"

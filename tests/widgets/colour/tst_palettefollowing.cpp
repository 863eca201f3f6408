// The colour widgets follow every change of the palette they show: one entry,
// all entries written at once (a palette file read into it), or another
// palette handed to them. What the screen shows of each is what the same
// widget built afresh on the palette shows, and an entry editor shows the
// entry of the palette it writes into.
#include "widgets/colour/colourpalette.h"
#include "widgets/colour/colourselector.h"
#include "widgets/colour/paletteeditor.h"
#include "widgets/colour/palettegrid.h"
#include "widgets/colour/paletteselection.h"
#include "widgets/colour/palettewindow.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "common/shownpicture.h"
#include "model/palette.h"
#include "widgets/support/colourtestsupport.h"

namespace {

constexpr int Entry = 37;

QPoint cellCentre(int index)
{
    return PaletteSelection::cellPoint(index) + QPoint(8, 8);
}

// The entry editor of a widget that has one.
ColourEditor* editorOf(QWidget* widget)
{
    if (auto* editor = qobject_cast<PaletteEditor*>(widget))
        return &editor->_editor;
    if (auto* window = qobject_cast<PaletteWindow*>(widget))
        return &window->_editor;
    return nullptr;
}

PaletteGrid* gridOf(QWidget* widget)
{
    if (auto* editor = qobject_cast<PaletteEditor*>(widget))
        return &editor->_grid;
    if (auto* window = qobject_cast<PaletteWindow*>(widget))
        return &window->_grid;
    return qobject_cast<PaletteGrid*>(widget);
}

// What shows the palette: of an entry editor its grid, as the editor part
// holds a blinking text cursor where it has the focus.
QWidget* palettePart(QWidget* widget)
{
    return editorOf(widget) ? gridOf(widget) : widget;
}

void setPaletteOf(QWidget* widget, Palette* palette)
{
    if (auto* editor = qobject_cast<PaletteEditor*>(widget))
        editor->setPalette(palette);
    else if (auto* window = qobject_cast<PaletteWindow*>(widget))
        window->setPalette(palette);
    else if (auto* picker = qobject_cast<ColourPalette*>(widget))
        picker->setPalette(palette);
    else if (auto* selector = qobject_cast<ColourSelector*>(widget))
        selector->setPalette(palette);
    else if (auto* grid = qobject_cast<PaletteGrid*>(widget))
        grid->setPalette(palette);
}

// The widget shown on the palette, with Entry chosen by a click where there
// is a grid to choose it in.
std::unique_ptr<QWidget> shownWidget(const QString& kind, Palette* palette)
{
    std::unique_ptr<QWidget> widget;
    if (kind == "palette editor")
        widget = std::make_unique<PaletteEditor>();
    else if (kind == "palette window")
        widget = std::make_unique<PaletteWindow>(nullptr);
    else if (kind == "colour palette")
        widget = std::make_unique<ColourPalette>(Qt::Horizontal, nullptr);
    else if (kind == "colour selector")
        widget = std::make_unique<ColourSelector>(nullptr);
    else
        widget = std::make_unique<PaletteGrid>(nullptr);
    setPaletteOf(widget.get(), palette);
    widget->resize(320, kind == "palette editor" || kind == "palette window" ? 480 : 260);
    if (!ColourTest::showAt(*widget, QPoint(10, 10)))
        return nullptr;
    if (PaletteGrid* grid = gridOf(widget.get()))
        QTest::mouseClick(grid, Qt::LeftButton, {}, cellCentre(Entry));
    // Every repaint asked for so far is on the screen: a later change shows
    // only through a repaint of its own.
    QWidget* part = palettePart(widget.get());
    const QImage painted = ShownPicture::painted(part, part->rect());
    if (ShownPicture::awaited(part, part->rect(), painted) != painted)
        return nullptr;
    return widget;
}

Palette::Entries reversedEntries()
{
    Palette::Entries entries;
    for (int i = 0; i < Palette::EntryCount; ++i)
        entries[size_t(i)] = Palette::defaultEntry(255 - i);
    return entries;
}

// The palette a widget starts on and another one, every entry of the two
// different.
struct Palettes
{
    Palettes()
    {
        first.setEntries(Palette::defaultEntries());
        second.setEntries(reversedEntries());
    }

    Palette first;
    Palette second;
};

} // namespace

class TestPaletteFollowing : public QObject
{
    Q_OBJECT

private slots:
    void widgetsFollowThePalette_data();
    void widgetsFollowThePalette();
    void pendingEditSurvivesOtherEntries_data();
    void pendingEditSurvivesOtherEntries();
};

void TestPaletteFollowing::widgetsFollowThePalette_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("change");
    for (const char* kind :
         { "palette grid", "colour palette", "colour selector", "palette editor", "palette window" }) {
        for (const char* change : { "one entry", "entries at once", "palette file read", "another palette" })
            QTest::addRow("%s, %s", kind, change) << QString(kind) << QString(change);
    }
}

void TestPaletteFollowing::widgetsFollowThePalette()
{
    QFETCH(QString, kind);
    QFETCH(QString, change);
    Palettes palettes;
    Palette& first = palettes.first;
    Palette& second = palettes.second;
    const std::unique_ptr<QWidget> widget = shownWidget(kind, &first);
    QVERIFY(widget);

    QTemporaryDir folder;
    const QString file = folder.filePath("second.pal");
    QVERIFY(second.exportData(file));
    Palette* followed = &first;
    if (change == "one entry") {
        first.setColour(Entry, QColor(255, 0, 0));
    } else if (change == "entries at once") {
        first.setEntries(second.entries());
    } else if (change == "palette file read") {
        QVERIFY(first.importData(file));
    } else {
        setPaletteOf(widget.get(), &second);
        followed = &second;
    }

    if (ColourEditor* editor = editorOf(widget.get())) {
        QCOMPARE(editor->_oldSwatch._colour, followed->colour(Entry));
        QCOMPARE(editor->_newSwatch._colour, followed->colour(Entry));
    }
    const std::unique_ptr<QWidget> fresh = shownWidget(kind, followed);
    QVERIFY(fresh);
    QWidget* shown = palettePart(widget.get());
    QWidget* freshShown = palettePart(fresh.get());
    const QImage expected = ShownPicture::painted(freshShown, freshShown->rect());
    QVERIFY(ShownPicture::awaited(shown, shown->rect(), expected) == expected);
}

void TestPaletteFollowing::pendingEditSurvivesOtherEntries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("palette editor") << "palette editor";
    QTest::newRow("palette window") << "palette window";
}

// An edit not yet confirmed stays in the editor while other entries change,
// and goes when another palette comes: it was an edit of the old one.
void TestPaletteFollowing::pendingEditSurvivesOtherEntries()
{
    QFETCH(QString, kind);
    Palettes palettes;
    Palette& first = palettes.first;
    const std::unique_ptr<QWidget> widget = shownWidget(kind, &first);
    QVERIFY(widget);
    ColourEditor* editor = editorOf(widget.get());
    ColourTest::moveSlider(*editor, ColourTest::Red, 7);
    const QColor pending = editor->_newSwatch._colour;
    QVERIFY(editor->isChanged());

    first.setColour(Entry + 1, QColor(0, 255, 0));
    first.setEntries(reversedEntries());
    QCOMPARE(editor->_newSwatch._colour, pending);
    QVERIFY(editor->isChanged());

    setPaletteOf(widget.get(), &palettes.second);
    QVERIFY(!editor->isChanged());
    QCOMPARE(editor->_newSwatch._colour, palettes.second.colour(Entry));
}

QTEST_MAIN(TestPaletteFollowing)
#include "tst_palettefollowing.moc"

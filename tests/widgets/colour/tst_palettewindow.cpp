/*
 * Drives a PaletteWindow as a user would: a drag in the grid picks a run of entries, the editor or
 * a button changes colours, and the palette is read back entry by entry. The editor shows the
 * first entry of the run. Slider, priority, darken and lighten changes stay in it until the
 * confirm button writes them to the whole run, while the gradient button writes to the palette
 * directly. Expected entries are built with the ColourTest level helpers or a reference Palette,
 * so they are compared in the form the palette stores. The last test adds a Project and an
 * EditRecorder to check undo.
 */
#include "widgets/colour/paletteselection.h"
#include "widgets/colour/palettewindow.h"

#include <QUndoStack>
#include <QtTest>

#include "model/palette.h"
#include "model/project.h"
#include "undo/editrecorder.h"
#include "undo/undoclock.h"
#include "undo/undostackprovider.h"
#include "widgets/support/colourtestsupport.h"

using ColourTest::Blue;
using ColourTest::Green;
using ColourTest::Red;

// addColumn() and QFETCH pass test data through the meta-type system, so both types have to be
// declared to it before a data function uses them.
Q_DECLARE_METATYPE(ColourTest::Channel)
Q_DECLARE_METATYPE(ColourTest::Levels)

namespace {

QPoint cellCentre(int index)
{
    return PaletteSelection::cellPoint(index) + QPoint(8, 8);
}

// The clock the undo commands read, held still while it lives so a series of
// edits falls inside one merge window.
struct StillClock
{
    StillClock()
    {
        // Each read returns the same number, so no time passes between two commands however slowly
        // the test runs.
        UndoClock::setSource([]() -> qint64 { return 5'000'000; });
    }
    // Without this the fixed source would stay set for whatever runs later in the same process.
    ~StillClock() { UndoClock::setSource(nullptr); }
};

// The window is declared after the palette and so is destroyed first, while the palette it shows
// still exists. As the constructor cannot end a test, shown carries the result of showing the
// window, and a test checks it before sending any mouse event.
struct Fixture
{
    Fixture()
        : window(nullptr)
    {
        palette.setEntries(Palette::defaultEntries());
        palette.setName(QStringLiteral("Sunset"));
        window.setPalette(&palette);
        window.resize(320, 480);
        shown = ColourTest::showAt(window, QPoint(10, 10));
    }

    // The first index may be the larger one: the grid orders the run itself, so a drag from 40 to
    // 12 selects 12 to 40. The events go straight to the grid inside the window, and the window's
    // buttons and editor are expected to match the run once this returns.
    void select(int from, int to)
    {
        QTest::mousePress(&window._grid, Qt::LeftButton, Qt::NoModifier, cellCentre(from));
        QTest::mouseMove(&window._grid, cellCentre(to));
        QTest::mouseRelease(&window._grid, Qt::LeftButton, Qt::NoModifier, cellCentre(to));
    }

    Palette palette;
    PaletteWindow window;
    bool shown = false;
};

// Splits a stored entry into levels, so a result can be judged channel by channel instead of as
// one packed word.
ColourTest::Levels levelsAt(const Palette& palette, int index)
{
    return ColourTest::levelsOf(palette.entry(index));
}

} // namespace

class TestPaletteWindow : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void paletteShowsContentAndTitle();
    void missingPaletteShowsPlaceholder();
    void selectionEnablesButtons_data();
    void selectionEnablesButtons();
    void confirmWritesEverySelectedEntry();
    void confirmedEditStoresTheLevelsShown_data();
    void confirmedEditStoresTheLevelsShown();
    void darkenAndLightenMoveEveryChannelNotAtItsEnd_data();
    void darkenAndLightenMoveEveryChannelNotAtItsEnd();
    void gradientSteps_data();
    void gradientSteps();
    void gradientRefusals_data();
    void gradientRefusals();
    void confirmOfTenEntriesIsOneUndoStep();
};

void TestPaletteWindow::construction()
{
    PaletteWindow window(nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Palette Editor"));
    QCOMPARE(window._placeholder->text(), QStringLiteral("No palette selected"));
    // Page 0 is the placeholder; page 1 is expected once a palette is set.
    QCOMPARE(window._stack->currentIndex(), 0);
    QCOMPARE(window.objectName(), QStringLiteral("paletteWindow"));
    QVERIFY(!window.windowIcon().isNull());
    QCOMPARE(window.allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    QVERIFY(window._scrollArea->widget());
    QCOMPARE(window._scrollArea->widget()->objectName(), QStringLiteral("paletteWidget"));

    const QList<std::pair<QPushButton*, QString>> buttons {
        { &window._darkenButton, QStringLiteral("Darkens the selected colour(s)") },
        { &window._lightenButton, QStringLiteral("Lightens the selected colour(s)") },
        { &window._gradientButton, QStringLiteral("Create a gradient") },
    };
    // The buttons carry an icon and no text, so the tool tip is the only wording that tells them
    // apart. They stay disabled until a selection is made.
    for (const auto& [button, tip] : buttons) {
        QCOMPARE(button->toolTip(), tip);
        QVERIFY(button->text().isEmpty());
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->iconSize(), QSize(24, 24));
        QVERIFY(!button->isEnabled());
    }
    QCOMPARE(window._grid.focusProxy(), &window);
    QCOMPARE(window._editor.focusProxy(), &window);
}

void TestPaletteWindow::paletteShowsContentAndTitle()
{
    Fixture f;
    QVERIFY(f.shown);
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Palette: Sunset"));
    QCOMPARE(f.window._stack->currentIndex(), 1);
    QVERIFY(f.window._grid.isEnabled());
    QVERIFY(f.window._editor.isEnabled());
    QCOMPARE(f.window._grid.palette(), QPointer<Palette>(&f.palette));
}

void TestPaletteWindow::missingPaletteShowsPlaceholder()
{
    Fixture f;
    QVERIFY(f.shown);
    // Made while a palette is there, and different from the initial state (entry 0, buttons
    // disabled), so the checks at the end can tell a kept selection from a reset one.
    f.select(3, 8);
    QVERIFY(f.window._gradientButton.isEnabled());

    // On the heap, so that it can be deleted while the window still shows it.
    auto* doomed = new Palette;
    doomed->setName(QStringLiteral("Gone"));
    f.window.setPalette(doomed);
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Palette: Gone"));
    delete doomed;
    // Hands the window whatever it now holds in place of the deleted palette. The result has to
    // match a window without a palette: plain title, placeholder page, grid and editor disabled.
    f.window.setPalette(f.window.palette());
    QCOMPARE(f.window.windowTitle(), QStringLiteral("Palette Editor"));
    QCOMPARE(f.window._stack->currentIndex(), 0);
    QCOMPARE(f.window._placeholder->text(), QStringLiteral("No palette selected"));
    QVERIFY(!f.window._grid.isEnabled());
    QVERIFY(!f.window._editor.isEnabled());
    // The selection and the buttons keep their state.
    QCOMPARE(f.window.first(), 3);
    QCOMPARE(f.window.last(), 8);
    QVERIFY(f.window._gradientButton.isEnabled());
    QVERIFY(f.window._darkenButton.isEnabled());
}

// A gradient needs two ends, so a single entry leaves its button disabled. Two entries enable it
// although nothing lies between them to fill; gradientRefusals covers the click in that case.
void TestPaletteWindow::selectionEnablesButtons_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("gradient");
    QTest::newRow("one entry") << 12 << 12 << false;
    QTest::newRow("two entries") << 12 << 13 << true;
    QTest::newRow("a run") << 40 << 12 << true;
}

void TestPaletteWindow::selectionEnablesButtons()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, gradient);
    Fixture f;
    QVERIFY(f.shown);
    // The marked colour goes on the lowest entry of the run, even where the drag ends there: 40 to
    // 12 marks 12. Finding it in the editor shows that the editor takes the first entry of the
    // run, not the one pressed. The colour is compared exactly, so it has to be one the palette
    // gives back unchanged.
    f.palette.setColour(std::min(from, to), QColor(37, 183, 110), true);
    f.select(from, to);
    QVERIFY(f.window._darkenButton.isEnabled());
    QVERIFY(f.window._lightenButton.isEnabled());
    QCOMPARE(f.window._gradientButton.isEnabled(), gradient);
    QCOMPARE(f.window.first(), std::min(from, to));
    QCOMPARE(f.window.last(), std::max(from, to));
    QCOMPARE(f.window._editor._newSwatch._colour, QColor(37, 183, 110));
    QVERIFY(f.window._editor._priorityBox.isChecked());
}

void TestPaletteWindow::confirmWritesEverySelectedEntry()
{
    Fixture f;
    QVERIFY(f.shown);
    const Palette::Entries before = f.palette.entries();
    f.select(100, 109);
    QSignalSpy changed(&f.window, &PaletteWindow::paletteChanged);
    // Only green and the priority are touched, yet the entries 101 to 109 also take over the red
    // and blue of entry 100, because confirming writes the whole colour shown.
    ColourTest::moveSlider(f.window._editor, Green, 6);
    ColourTest::click(&f.window._editor._priorityBox);
    ColourTest::click(&f.window._editor._confirmButton);

    const ColourTest::Levels shown = ColourTest::withLevel(ColourTest::levelsOf(before[100]), Green, 6);
    // Runs over the whole palette, so a write just outside the run, at 99 or 110, fails as well.
    for (int i = 0; i < Palette::EntryCount; ++i)
        QCOMPARE(f.palette.entry(i), i >= 100 && i <= 109 ? ColourTest::word(shown, true) : before[i]);
    QCOMPARE(changed.count(), 1);
}

void TestPaletteWindow::confirmedEditStoresTheLevelsShown_data()
{
    QTest::addColumn<ColourTest::Channel>("channel");
    QTest::addColumn<int>("level");
    // Indexed by the Channel value below, so the order of the names has to match that of the
    // enumerators.
    const char* names[] = { "red", "green", "blue" };
    for (ColourTest::Channel channel : { Red, Green, Blue }) {
        for (int level = 0; level < 8; ++level)
            QTest::addRow("%s %d", names[channel], level) << channel << level;
    }
}

void TestPaletteWindow::confirmedEditStoresTheLevelsShown()
{
    QFETCH(ColourTest::Channel, channel);
    QFETCH(int, level);
    Fixture f;
    QVERIFY(f.shown);
    // The channel starts at 7 - level, which never equals level because 7 is odd: level 3 starts
    // from 4. So the slider really moves in each row and there is an edit to confirm. The other
    // two channels keep their values from { 2, 5, 3 }.
    const ColourTest::Levels start = ColourTest::withLevel({ 2, 5, 3 }, channel, 7 - level);
    // Splits the rows of each channel in half, so that confirming is tried both with the priority
    // set and with it left clear.
    const bool priority = level >= 4;
    f.palette.setEntry(150, ColourTest::word(start, false));
    f.select(150, 150);
    ColourTest::moveSlider(f.window._editor, channel, level);
    if (priority)
        ColourTest::click(&f.window._editor._priorityBox);
    ColourTest::click(&f.window._editor._confirmButton);
    QCOMPARE(f.palette.entry(150), ColourTest::word(ColourTest::withLevel(start, channel, level), priority));
}

void TestPaletteWindow::darkenAndLightenMoveEveryChannelNotAtItsEnd_data()
{
    QTest::addColumn<ColourTest::Levels>("start");
    QTest::addColumn<bool>("lighten");
    // The greys take all channels through each level at once, both ends included. The mixed rows
    // below put channels at an end next to others that can still move.
    for (int level = 0; level < 8; ++level) {
        QTest::addRow("darken grey %d", level) << ColourTest::Levels { level, level, level } << false;
        QTest::addRow("lighten grey %d", level) << ColourTest::Levels { level, level, level } << true;
    }
    const QList<ColourTest::Levels> mixed { { 1, 4, 6 }, { 7, 0, 3 }, { 2, 2, 7 }, { 0, 6, 1 }, { 5, 7, 0 } };
    for (const ColourTest::Levels& levels : mixed) {
        for (bool lighten : { false, true }) {
            QTest::addRow("%s (%d, %d, %d)", lighten ? "lighten" : "darken", levels.red, levels.green,
                          levels.blue)
                << levels << lighten;
        }
    }
}

void TestPaletteWindow::darkenAndLightenMoveEveryChannelNotAtItsEnd()
{
    QFETCH(ColourTest::Levels, start);
    QFETCH(bool, lighten);
    Fixture f;
    QVERIFY(f.shown);
    f.palette.setEntry(60, ColourTest::word(start, false));
    f.select(60, 60);
    QTest::mouseClick(lighten ? &f.window._lightenButton : &f.window._darkenButton, Qt::LeftButton);
    // Only the editor changes until the user confirms.
    QCOMPARE(f.palette.entry(60), ColourTest::word(start, false));
    // With each channel already at its end, as in darkening grey 0, there may be nothing to
    // confirm. The entry then stays as it was, which is what the loop below expects of such
    // channels.
    if (f.window._editor._confirmButton.isEnabled())
        ColourTest::click(&f.window._editor._confirmButton);

    const ColourTest::Levels after = levelsAt(f.palette, 60);
    const int direction = lighten ? 1 : -1;
    const int end = lighten ? 7 : 0;
    // Multiplying by the direction makes a move the right way positive: darkening 4 to 3 gives (3
    // - 4) * -1 = 1. The size of the step is left open, only its sign and a minimum of one level
    // are required. Lightening (7, 0, 3) has to keep red at 7 and raise green and blue.
    for (ColourTest::Channel channel : { Red, Green, Blue }) {
        const int was = ColourTest::level(start, channel);
        const int now = ColourTest::level(after, channel);
        if (was == end)
            QCOMPARE(now, end);
        else
            QVERIFY2((now - was) * direction >= 1,
                     qPrintable(QStringLiteral("channel %1: %2 -> %3").arg(channel).arg(was).arg(now)));
    }
}

// The step of a channel is its difference divided by the number of steps, truncated toward zero,
// then multiplied. Black to red over four steps gives 255 / 4 = 63, so 63, 126, 189, and the last
// step takes up the remainder. Red to black gives -63, so 192, 129, 66. Rounding instead of
// truncating would give 64 and other colours.
void TestPaletteWindow::gradientSteps_data()
{
    QTest::addColumn<QColor>("from");
    QTest::addColumn<QColor>("to");
    QTest::addColumn<QList<QColor>>("between");

    QTest::newRow("black to red over four") << QColor(0, 0, 0) << QColor(255, 0, 0)
                                            << QList<QColor> { { 63, 0, 0 }, { 126, 0, 0 }, { 189, 0, 0 } };
    QTest::newRow("red to black truncates toward zero")
        << QColor(255, 0, 0) << QColor(0, 0, 0)
        << QList<QColor> { { 192, 0, 0 }, { 129, 0, 0 }, { 66, 0, 0 } };
    QTest::newRow("three channels over three")
        << QColor(37, 255, 0) << QColor(219, 0, 110) << QList<QColor> { { 97, 170, 36 }, { 157, 85, 72 } };
    QTest::newRow("one between") << QColor(0, 73, 255) << QColor(255, 73, 0)
                                 << QList<QColor> { { 127, 73, 128 } };
}

void TestPaletteWindow::gradientSteps()
{
    QFETCH(QColor, from);
    QFETCH(QColor, to);
    QFETCH(QList<QColor>, between);
    Fixture f;
    QVERIFY(f.shown);
    const int first = 20;
    // Both ends are part of the selection: three colours between them make the run 20 to 24.
    const int last = first + int(between.size()) + 1;
    // The ends get different priorities, and the entry after the first has its own bit 0x80 set
    // below. Copying the priority of the first end into the run would therefore show.
    f.palette.setColour(first, from, false);
    f.palette.setColour(last, to, true);
    // A middle entry keeps its own priority.
    f.palette.setEntry(first + 1, ushort(f.palette.entry(first + 1) | 0x80));
    const Palette::Entries before = f.palette.entries();

    f.select(first, last);
    QTest::mouseClick(&f.window._gradientButton, Qt::LeftButton);

    // Each step as the palette itself stores that colour.
    Palette reference;
    for (int k = 0; k < between.size(); ++k) {
        const int index = first + 1 + k;
        // The expected colour goes through setColour() as well, so both sides have lost the same
        // precision in storage and the entries can be compared exactly.
        reference.setColour(index, between.at(k), (before[index] & 0x80) != 0);
        QCOMPARE(f.palette.entry(index), reference.entry(index));
    }
    QCOMPARE(f.palette.entry(first), before[first]);
    QCOMPARE(f.palette.entry(last), before[last]);
    QCOMPARE(f.palette.entry(last + 1), before[last + 1]);
    QVERIFY(f.palette.entry(first + 1) & 0x80);
}

// Two entries have nothing between them, and equal ends have no difference to spread. The button
// is enabled in each case, so the refusal has to come from the click itself.
void TestPaletteWindow::gradientRefusals_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QColor>("from");
    QTest::addColumn<QColor>("to");
    QTest::newRow("two entries") << 2 << QColor(0, 0, 0) << QColor(255, 255, 255);
    QTest::newRow("equal ends") << 3 << QColor(146, 37, 219) << QColor(146, 37, 219);
    QTest::newRow("equal ends of a long run") << 9 << QColor(0, 0, 0) << QColor(0, 0, 0);
}

void TestPaletteWindow::gradientRefusals()
{
    QFETCH(int, count);
    QFETCH(QColor, from);
    QFETCH(QColor, to);
    Fixture f;
    QVERIFY(f.shown);
    f.palette.setColour(30, from);
    f.palette.setColour(30 + count - 1, to);
    const Palette::Entries before = f.palette.entries();
    // Created after the two ends are set, so only signals caused by the click are counted. It
    // would also catch a write that stores the same value again, which comparing entries cannot.
    QSignalSpy edited(&f.palette, &Palette::colourEdited);
    f.select(30, 30 + count - 1);
    QVERIFY(f.window._gradientButton.isEnabled());
    QTest::mouseClick(&f.window._gradientButton, Qt::LeftButton);
    QCOMPARE(edited.count(), 0);
    QVERIFY(f.palette.entries() == before);
}

void TestPaletteWindow::confirmOfTenEntriesIsOneUndoStep()
{
    // Declared first and so destroyed last: time stands still until the window, the recorder and
    // the stacks are gone.
    const StillClock clock;
    Project project;
    const QPointer<Palette> palette
        = project.createPalette(CreateAction::DefaultPalette, QStringLiteral("p"));
    QVERIFY(palette);
    UndoStackProvider stacks;
    EditRecorder recorder(&project, stacks.recorderProvider());

    PaletteWindow window(nullptr);
    window.setPalette(palette);
    window.resize(320, 480);
    QVERIFY(ColourTest::showAt(window, QPoint(10, 10)));
    const Palette::Entries before = palette->entries();

    QTest::mousePress(&window._grid, Qt::LeftButton, Qt::NoModifier, cellCentre(70));
    QTest::mouseMove(&window._grid, cellCentre(79));
    QTest::mouseRelease(&window._grid, Qt::LeftButton, Qt::NoModifier, cellCentre(79));
    QSignalSpy changed(&window, &PaletteWindow::paletteChanged);
    ColourTest::moveSlider(window._editor, Red, 1);
    ColourTest::moveSlider(window._editor, Blue, 6);
    ColourTest::click(&window._editor._confirmButton);

    QCOMPARE(changed.count(), 1);
    const ushort written = palette->entry(70);
    for (int i = 70; i <= 79; ++i) {
        QCOMPARE(palette->entry(i), written);
        // Each of the ten entries has to really change, otherwise the undo below could pass
        // without restoring it.
        QVERIFY(before[i] != written);
    }
    QUndoStack* stack = stacks.undoStackFor(palette->id());
    // Two slider moves and ten written entries leave a single command, as moving a slider does not
    // touch the palette and the ten writes count as one step.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("Colour"));

    // One undo has to bring back the whole palette, and one redo all ten entries.
    stack->undo();
    QVERIFY(palette->entries() == before);
    stack->redo();
    for (int i = 70; i <= 79; ++i)
        QCOMPARE(palette->entry(i), written);
}

QTEST_MAIN(TestPaletteWindow)
#include "tst_palettewindow.moc"

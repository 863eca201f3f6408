/*
 * Drives the colour editor and its popover with simulated slider moves, clicks and typing, then
 * checks levels, swatches, buttons and signals. Every test but the construction one loads a colour
 * and priority with setColour, which sets the baseline that decides whether confirm is enabled and
 * that a cancel returns to; a confirm moves that baseline. Expected colours rest on eight levels
 * per channel, shown as 0, 37, 73, 110, 146, 183, 219 and 255. Each test builds its own editor or
 * popover, so no state passes between them and their order doesn't matter.
 */
#include "widgets/colour/coloureditor.h"
#include "widgets/colour/coloureditorpopover.h"

#include <QSpinBox>
#include <QtTest>

#include "widgets/support/colourtestsupport.h"

using ColourTest::Blue;
using ColourTest::Green;
using ColourTest::Red;

namespace {

// The three slider levels of an editor.
QList<int> sliderLevels(ColourEditor& editor)
{
    return { editor._sliders._redSlider.value(), editor._sliders._greenSlider.value(),
             editor._sliders._blueSlider.value() };
}

// An editor with its window already shown, which layout positions and keyboard focus depend on. It
// has no parent and is held by value, so it goes with the test's scope, also when a failed check
// returns early.
struct ShownEditor
{
    ShownEditor()
        : editor(nullptr)
    {
        ColourTest::showAt(editor, QPoint(10, 10));
    }
    ColourEditor editor;
};

} // namespace

class TestColourEditor : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void loadingSetsLevelsAndStartsClean();
    void dirtyRule_data();
    void dirtyRule();
    void confirmSendsTheSliderColourAndPriority();
    void confirmKeepsTheColourForALaterCancel();
    void cancelReturnsToTheStart();
    void cancelAfterConfirmReturnsToTheConfirmedPriority_data();
    void cancelAfterConfirmReturnsToTheConfirmedPriority();
    void darkenAndLightenAtTheEndsChangeNothing_data();
    void darkenAndLightenAtTheEndsChangeNothing();
    void darkenOnWhiteShowsTheFirstDarkerLevels();
    void typedChannelValueApplies_data();
    void typedChannelValueApplies();
    void slidersShowRampsThroughTheCurrentColour();
    void popoverConfirmHidesAndSendsOnce();
    void popoverCancelHidesAndCloses();
};

// Until setColour is called, neither confirm nor the priority box can be used and the label is
// empty.
void TestColourEditor::construction()
{
    ColourEditor editor(nullptr);
    QCOMPARE(editor._confirmButton.text(), QString::fromUtf8("\u2713"));
    QCOMPARE(editor._cancelButton.text(), QString::fromUtf8("\u2a09"));
    QCOMPARE(editor._priorityBox.text(), QStringLiteral("Priority"));
    QCOMPARE(editor._priorityBox.toolTip(),
             QStringLiteral("Layer 2 priority\nIf set, this colour will always appear on top"));
    QVERIFY(!editor._confirmButton.isEnabled());
    QVERIFY(!editor._priorityBox.isEnabled());
    QVERIFY(editor._label.text().isEmpty());
    QCOMPARE(editor._oldSwatch.size(), QSize(48, 32));
    QCOMPARE(editor._sliders._redSlider.objectName(), QStringLiteral("redSlider"));
    QCOMPARE(editor._sliders._greenSlider.objectName(), QStringLiteral("greenSlider"));
    QCOMPARE(editor._sliders._blueSlider.objectName(), QStringLiteral("blueSlider"));
    QCOMPARE(editor._sliders._redSlider.maximum(), 7);
    QCOMPARE(editor._sliders._redSlider.channelColour(), QColor(221, 51, 51));
    QCOMPARE(editor._sliders._greenSlider.channelColour(), QColor(51, 221, 51));
    QCOMPARE(editor._sliders._blueSlider.channelColour(), QColor(51, 51, 221));
    // Focus given to confirm or priority lands on the editor, while the red slider hands it to the
    // slider group. Changing a proxy changes which widget receives the key presses.
    QCOMPARE(editor._confirmButton.focusProxy(), &editor);
    QCOMPARE(editor._priorityBox.focusProxy(), &editor);
    QCOMPARE(editor._sliders._redSlider.focusProxy(), &editor._sliders);

    // Red, green and blue from the top.
    ShownEditor shown;
    // These positions come from the layout, which takes effect when the window is shown, so the
    // editor above that was never shown can't answer this.
    QVERIFY(shown.editor._sliders._redSlider.y() < shown.editor._sliders._greenSlider.y());
    QVERIFY(shown.editor._sliders._greenSlider.y() < shown.editor._sliders._blueSlider.y());
}

void TestColourEditor::loadingSetsLevelsAndStartsClean()
{
    ShownEditor shown;
    ColourEditor& editor = shown.editor;
    editor.setColour(QColor(146, 73, 255), false);
    // A level is the value times 7 over 255, cut to a whole number: 146 gives 1022 / 255 and so 4,
    // 73 gives 2, 255 gives 7.
    QCOMPARE(sliderLevels(editor), (QList<int> { 4, 2, 7 }));
    QCOMPARE(editor._oldSwatch._colour, QColor(146, 73, 255));
    QCOMPARE(editor._newSwatch._colour, QColor(146, 73, 255));
    QVERIFY(!editor._confirmButton.isEnabled());
    QVERIFY(editor._priorityBox.isEnabled());
    QVERIFY(!editor._priorityBox.isChecked());

    // A colour between levels shows as the levels it falls in.
    editor.setColour(QColor(36, 72, 254), true);
    // 36, 72 and 254 each lie one below a level's value, so they drop to the level beneath: 0, 37
    // and 219 in the swatches. Both swatches take the reduced colour, and the rounding alone must
    // not enable confirm.
    QCOMPARE(sliderLevels(editor), (QList<int> { 0, 1, 6 }));
    QCOMPARE(editor._newSwatch._colour, QColor(0, 37, 219));
    QCOMPARE(editor._oldSwatch._colour, QColor(0, 37, 219));
    QVERIFY(editor._priorityBox.isChecked());
    QVERIFY(!editor._confirmButton.isEnabled());
}

// Each row gives the red levels to visit in order and the number of priority clicks. Confirm
// depends on whether the present levels and priority differ from the loaded ones, not on whether
// something was touched: red 4 to 5 to 4 leaves it disabled, and one priority click on top enables
// it.
void TestColourEditor::dirtyRule_data()
{
    QTest::addColumn<bool>("startPriority");
    QTest::addColumn<QList<int>>("redMoves");
    QTest::addColumn<int>("priorityClicks");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QColor>("swatch");

    const QColor start(146, 73, 255);
    QTest::newRow("priority ticked") << false << QList<int>() << 1 << true << start;
    QTest::newRow("priority ticked and unticked") << false << QList<int>() << 2 << false << start;
    QTest::newRow("priority unticked from set") << true << QList<int>() << 1 << true << start;
    QTest::newRow("red 4 to 5") << false << QList<int> { 5 } << 0 << true << QColor(183, 73, 255);
    QTest::newRow("red moved and back") << false << QList<int> { 5, 4 } << 0 << false << start;
    QTest::newRow("red moved back, priority ticked") << false << QList<int> { 5, 4 } << 1 << true << start;
}

void TestColourEditor::dirtyRule()
{
    QFETCH(bool, startPriority);
    QFETCH(QList<int>, redMoves);
    QFETCH(int, priorityClicks);
    QFETCH(bool, enabled);
    QFETCH(QColor, swatch);

    ShownEditor shown;
    ColourEditor& editor = shown.editor;
    editor.setColour(QColor(146, 73, 255), startPriority);
    for (int level : redMoves)
        ColourTest::moveSlider(editor, Red, level);
    for (int i = 0; i < priorityClicks; ++i)
        ColourTest::click(&editor._priorityBox);
    // An odd number of clicks flips the start value and an even number keeps it: starting set, one
    // click gives 1 ^ 1 = 0, unticked. This also shows that the clicks arrived before the button's
    // state is judged.
    QCOMPARE(editor._priorityBox.isChecked(), bool((priorityClicks % 2) ^ startPriority));
    QCOMPARE(editor._newSwatch._colour, swatch);
    QCOMPARE(editor._confirmButton.isEnabled(), enabled);
}

void TestColourEditor::confirmSendsTheSliderColourAndPriority()
{
    ShownEditor shown;
    ColourEditor& editor = shown.editor;
    editor.setColour(QColor(146, 73, 255), false);
    // The spy starts after loading, and the count of one below means that the slider moves and the
    // priority click send nothing by themselves.
    QSignalSpy confirmed(&editor, &ColourEditor::colourChanged);
    ColourTest::moveSlider(editor, Green, 6);
    ColourTest::moveSlider(editor, Blue, 1);
    ColourTest::click(&editor._priorityBox);
    ColourTest::click(&editor._confirmButton);
    QCOMPARE(confirmed.count(), 1);
    // Red was not moved and stays at level 4, 146; green at 6 is 219 and blue at 1 is 37.
    QCOMPARE(confirmed.at(0).at(0).value<QColor>(), QColor(146, 219, 37));
    QCOMPARE(confirmed.at(0).at(1).toBool(), true);
    // The colour just sent becomes the new starting point, so the old swatch catches up with it.
    QCOMPARE(editor._oldSwatch._colour, QColor(146, 219, 37));
}

// Makes two rounds of edits: red 3 is confirmed, then red 6 and an unticked priority are left
// unconfirmed. Cancel must drop just the second round and land on red 3, shown as 110, with the
// priority ticked, not on the black first loaded.
void TestColourEditor::confirmKeepsTheColourForALaterCancel()
{
    ShownEditor shown;
    ColourEditor& editor = shown.editor;
    editor.setColour(QColor(0, 0, 0), true);
    ColourTest::moveSlider(editor, Red, 3);
    ColourTest::click(&editor._confirmButton);
    ColourTest::moveSlider(editor, Red, 6);
    ColourTest::click(&editor._priorityBox);
    ColourTest::click(&editor._cancelButton);
    QCOMPARE(sliderLevels(editor), (QList<int> { 3, 0, 0 }));
    QCOMPARE(editor._newSwatch._colour, QColor(110, 0, 0));
    QVERIFY(editor._priorityBox.isChecked());
}

// With no confirm in between, cancel falls back to what setColour loaded, levels and priority
// alike. It sends cancelled once and no colourChanged, so the discarded edits never reach an owner
// that listens for colours.
void TestColourEditor::cancelReturnsToTheStart()
{
    ShownEditor shown;
    ColourEditor& editor = shown.editor;
    editor.setColour(QColor(146, 73, 255), false);
    QSignalSpy confirmed(&editor, &ColourEditor::colourChanged);
    QSignalSpy cancelled(&editor, &ColourEditor::cancelled);
    ColourTest::moveSlider(editor, Blue, 0);
    ColourTest::click(&editor._priorityBox);
    ColourTest::click(&editor._cancelButton);
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(confirmed.count(), 0);
    QCOMPARE(sliderLevels(editor), (QList<int> { 4, 2, 7 }));
    QCOMPARE(editor._newSwatch._colour, QColor(146, 73, 255));
    QVERIFY(!editor._priorityBox.isChecked());
    QVERIFY(!editor._confirmButton.isEnabled());
}

// Both start values are tried, since a priority baseline left at the loaded value would be wrong
// in either direction.
void TestColourEditor::cancelAfterConfirmReturnsToTheConfirmedPriority_data()
{
    QTest::addColumn<bool>("startingPriority");
    QTest::newRow("ticked and confirmed") << false;
    QTest::newRow("unticked and confirmed") << true;
}

// A cancel returns to the colour last confirmed, and so to the priority
// confirmed with it: the owner has already written both.
void TestColourEditor::cancelAfterConfirmReturnsToTheConfirmedPriority()
{
    QFETCH(bool, startingPriority);
    ShownEditor shown;
    ColourEditor& editor = shown.editor;
    editor.setColour(QColor(146, 73, 255), startingPriority);
    // The priority is the sole change confirmed. The colour equals the loaded one, so only the
    // priority can tell whether confirm moved the baseline.
    ColourTest::click(&editor._priorityBox);
    ColourTest::click(&editor._confirmButton);

    // An unconfirmed edit for the cancel to undo: red must go from 1 back to 4 while the priority
    // keeps its confirmed, flipped value.
    ColourTest::moveSlider(editor, Red, 1);
    ColourTest::click(&editor._cancelButton);
    QCOMPARE(sliderLevels(editor), (QList<int> { 4, 2, 7 }));
    QCOMPARE(editor._newSwatch._colour, QColor(146, 73, 255));
    QCOMPARE(editor._priorityBox.isChecked(), !startingPriority);
    QVERIFY(!editor._confirmButton.isEnabled());
}

void TestColourEditor::darkenAndLightenAtTheEndsChangeNothing_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("lighten");
    QTest::newRow("darken black") << QColor(0, 0, 0) << false;
    QTest::newRow("lighten white") << QColor(255, 255, 255) << true;
}

// No level lies below 0 or above 7, so the step must leave levels, swatch and the disabled confirm
// button as they were. Both colours are exact level values, which lets the swatch be compared with
// the input directly.
void TestColourEditor::darkenAndLightenAtTheEndsChangeNothing()
{
    QFETCH(QColor, colour);
    QFETCH(bool, lighten);
    ShownEditor shown;
    ColourEditor& editor = shown.editor;
    editor.setColour(colour, false);
    const QList<int> before = sliderLevels(editor);
    if (lighten)
        editor.lighten();
    else
        editor.darken();
    QCOMPARE(sliderLevels(editor), before);
    QCOMPARE(editor._newSwatch._colour, colour);
    QVERIFY(!editor._confirmButton.isEnabled());
}

void TestColourEditor::darkenOnWhiteShowsTheFirstDarkerLevels()
{
    ShownEditor shown;
    ColourEditor& editor = shown.editor;
    editor.setColour(Qt::white, false);
    editor.darken();
    // The first darker factor takes every channel of white below its top.
    const QColor darker = QColor(Qt::white).darker(101);
    // Guards the expectation below: if the factor left red at 255, the level would come out as 7
    // and the test would ask for no change at all.
    QVERIFY(darker.red() < 255);
    // A value just under 255 is cut to level 6, so all three sliders read 6 and the swatch shows
    // 219.
    const int level = darker.red() * 7 / 255;
    QCOMPARE(sliderLevels(editor), (QList<int> { level, level, level }));
    QCOMPARE(editor._newSwatch._colour, QColor(219, 219, 219));
    QVERIFY(editor._confirmButton.isEnabled());
}

// Each row changes one channel and expects the other two to keep their levels, so a field tied to
// the wrong channel shows up.
void TestColourEditor::typedChannelValueApplies_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QColor>("colour");
    // The colour starts at levels 4, 2, 7.
    QTest::newRow("red") << "redValue"
                         << "3" << QList<int> { 3, 2, 7 } << QColor(110, 73, 255);
    QTest::newRow("green") << "greenValue"
                           << "5" << QList<int> { 4, 5, 7 } << QColor(146, 183, 255);
    QTest::newRow("blue") << "blueValue"
                          << "1" << QList<int> { 4, 2, 1 } << QColor(146, 73, 37);
}

// A level typed into a channel's field and confirmed with Enter is taken as a
// slider drag is; the slider still drives the field afterwards.
void TestColourEditor::typedChannelValueApplies()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QList<int>, levels);
    QFETCH(QColor, colour);
    ShownEditor shown;
    ColourEditor& editor = shown.editor;
    editor.setColour(QColor(146, 73, 255), false);
    // The field is found by its object name among the editor's children; a renamed spin box gives
    // null and ends the test at the next check.
    auto* spin = editor.findChild<QSpinBox*>(field);
    QVERIFY(spin);
    spin->setFocus();
    // With the old digit selected, the typed one replaces it instead of being added to the text
    // already there.
    spin->selectAll();
    QTest::keyClicks(spin, typed);
    QTest::keyClick(spin, Qt::Key_Return);
    QCOMPARE(spin->value(), typed.toInt());
    QCOMPARE(sliderLevels(editor), levels);
    QCOMPARE(editor._newSwatch._colour, colour);
    QVERIFY(editor._confirmButton.isEnabled());

    // Red's field is checked in every row: it goes from 3 to 6 where red was typed and from 4 to 6
    // elsewhere.
    ColourTest::moveSlider(editor, Red, 6);
    QCOMPARE(editor.findChild<QSpinBox*>(QStringLiteral("redValue"))->value(), 6);
}

void TestColourEditor::slidersShowRampsThroughTheCurrentColour()
{
    ShownEditor shown;
    ColourEditor& editor = shown.editor;
    editor.setColour(QColor(146, 73, 255), false);
    ColourTest::moveSlider(editor, Green, 5);
    const RgbEditor& sliders = editor._sliders;
    // Each ramp keeps the other two channels at their current levels and runs its own from 0 to
    // 255. Green at level 5 therefore puts 183 in both ends of the red and blue ramps, while the
    // ends of its own ramp stay at 0 and 255.
    QCOMPARE(sliders._redSlider.rampStart(), QColor(0, 183, 255));
    QCOMPARE(sliders._redSlider.rampEnd(), QColor(255, 183, 255));
    QCOMPARE(sliders._greenSlider.rampStart(), QColor(146, 0, 255));
    QCOMPARE(sliders._greenSlider.rampEnd(), QColor(146, 255, 255));
    QCOMPARE(sliders._blueSlider.rampStart(), QColor(146, 183, 0));
    QCOMPARE(sliders._blueSlider.rampEnd(), QColor(146, 183, 255));

    // The groove is drawn as that ramp: dark at its left end, light at its right.
    const QImage image = ColourTest::grab(editor._sliders._greenSlider);
    const int y = image.height() / 2;
    // Only green is compared, because red and blue are the same at both ends of this slider's
    // ramp.
    const QColor left = image.pixelColor(12, y);
    const QColor right = image.pixelColor(image.width() - 12, y);
    QVERIFY2(left.green() < right.green(),
             qPrintable(QStringLiteral("%1 %2").arg(left.name(), right.name())));
}

// Confirm hides the popover and passes the colour on once, but closed stays silent. That signal
// marks a cancel and not every hide, so an owner that must know of both outcomes has to listen to
// both signals.
void TestColourEditor::popoverConfirmHidesAndSendsOnce()
{
    ColourEditorPopover popover;
    popover._editor.setColour(QColor(0, 37, 73), false);
    QVERIFY(ColourTest::showAt(popover, QPoint(100, 100)));
    QSignalSpy changed(&popover, &ColourEditorPopover::colourChanged);
    QSignalSpy closed(&popover, &ColourEditorPopover::closed);
    ColourTest::moveSlider(popover._editor, Red, 7);
    ColourTest::click(&popover._editor._confirmButton);
    QVERIFY(!popover.isVisible());
    QCOMPARE(changed.count(), 1);
    // Red at level 7 is 255; 37 and 73 are exact level values and come back unchanged.
    QCOMPARE(changed.at(0).at(0).value<QColor>(), QColor(255, 37, 73));
    QCOMPARE(changed.at(0).at(1).toBool(), false);
    QCOMPARE(closed.count(), 0);
}

// The reverse of a confirm: the moved red is dropped, closed is sent once and colourChanged not at
// all.
void TestColourEditor::popoverCancelHidesAndCloses()
{
    ColourEditorPopover popover;
    popover._editor.setColour(QColor(0, 37, 73), false);
    QVERIFY(ColourTest::showAt(popover, QPoint(100, 100)));
    QSignalSpy changed(&popover, &ColourEditorPopover::colourChanged);
    QSignalSpy closed(&popover, &ColourEditorPopover::closed);
    ColourTest::moveSlider(popover._editor, Red, 7);
    ColourTest::click(&popover._editor._cancelButton);
    QVERIFY(!popover.isVisible());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(closed.count(), 1);
}

QTEST_MAIN(TestColourEditor)
#include "tst_coloureditor.moc"

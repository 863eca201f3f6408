/*
 * Tests the form that edits a placed sprite's record, the popover that holds it, and the functions
 * that put the popover beside a sprite on the map grid. Loading a record into the form is silent;
 * a change by the user sends the whole record out, and the popover passes it on. Placement runs in
 * stages, from anchors through the choice of a side to clamping, checked first on numbers and then
 * together on the real screen. While visible, the popover watches for presses elsewhere and asks a
 * callback whether to stay open. The last test joins all of this with the grid's signals.
 */
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "mapeditor/gridmetrics.h"
#include "mapeditor/spritepopoverplacement.h"
#include "mapeditor/spriteproperties.h"
#include "mapeditor/spritepropertiespopover.h"
#include "model/palette.h"
#include "model/spritebank.h"
#include "support/mapfixture.h"

using MapEditor::SpriteProperties;
using MapEditor::SpritePropertiesPopover;
using MapTest::Fixture;
using Quorvane::Ui::DialogPosition;

namespace {

// The numbers differ from each other and from 0, so a value loaded into the wrong box shows. The
// ids are new on every call, so a test that compares whole records keeps one copy or takes the ids
// over from the form.
Map::PlacedSprite record()
{
    Map::PlacedSprite sprite;
    sprite.bank = QUuid::createUuid();
    sprite.animation = QUuid::createUuid();
    sprite.sprite = 4;
    sprite.x = -12;
    sprite.y = 300;
    sprite.mirror = true;
    sprite.startFrame = 2;
    sprite.initialDelay = 40;
    sprite.repeatDelay = 7;
    sprite.paletteOffset = 3;
    sprite.name = QStringLiteral("guard");
    return sprite;
}

// Finds a field by type and object name, which makes those names part of what the form must keep.
// The result is null when no child matches.
template<typename T> T* field(QWidget& form, const char* name)
{
    return form.findChild<T*>(QString::fromLatin1(name));
}

// A shown form with a line edit beside it to take the focus.
struct Form
{
    QWidget window;
    // Both widgets are children of the window and are deleted with it. The window has to be
    // declared first, since members are initialised in that order and these need its address.
    SpriteProperties* form = new SpriteProperties(&window);
    QLineEdit* other = new QLineEdit(&window);

    Form()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(form);
        layout->addWidget(other);
    }

    // Waits for the window to become active, not just visible: keyboard focus is only given inside
    // the active window, and the name field's tests depend on gaining and losing it.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// A click on the box's indicator.
void click(QCheckBox* box)
{
    // A plain mouseClick hits the centre of the widget, which in a box stretched across the form
    // can lie beyond the indicator and its text, where a press does not toggle it.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

// The record carried by emission i. There must be more than i emissions, so tests check the count
// first.
Map::PlacedSprite edited(const QSignalSpy& spy, int i)
{
    return spy.at(i).at(0).value<Map::PlacedSprite>();
}

// A shown 20 x 15 map filling a grid at (0, 300) on the screen at cell 32
// (map pixel p at widget 4p), with a sprite bank and placed sprites at the
// given map pixels.
std::unique_ptr<Fixture> shownMap(const QList<QPoint>& sprites)
{
    auto f = std::make_unique<Fixture>(QSize(20, 15), 16, QSize(640, 480), true);
    // The grid is moved before the wait, so the global coordinates that the popover tests compute
    // already refer to its final place.
    f->grid->move(0, 300);
    if (!QTest::qWaitForWindowExposed(f->grid.get()))
        return nullptr;
    const QPointer<SpriteBank> bank
        = f->project->createSpriteBank(Quorvane::EightBit, QStringLiteral("bank"), f->palette->id());
    bank->addSprite();
    f->grid->setSpriteBanks({ bank });
    for (const QPoint& p : sprites) {
        Map::PlacedSprite sprite;
        sprite.bank = bank->id();
        sprite.x = p.x();
        sprite.y = p.y();
        // The position is written into the name, so a test can tell from the form alone which
        // sprite was loaded, such as "at 40,24".
        sprite.name = QStringLiteral("at %1,%2").arg(p.x()).arg(p.y());
        f->map->sprites().append(sprite);
    }
    return f;
}

QPoint globalAt(const Fixture& f, const QPoint& pixel)
{
    // One widget pixel inside the map pixel's 4 x 4 block, turned into the screen coordinates that
    // the popover's callback receives.
    return f.grid->mapToGlobal(f.grid->metrics().mapPixelToWidget(pixel) + QPoint(1, 1));
}

} // namespace

class TestSpriteProperties : public QObject
{
    Q_OBJECT

private slots:
    void formConstruction();
    void setSpriteLoadsWithoutReporting();
    void fieldEdits_data();
    void fieldEdits();
    void nameEdits();
    void clampedStartFrameKeptUntilEdited();
    void popoverConstruction();
    void escapeHides();
    void outsidePress_data();
    void outsidePress();
    void filterOnlyWhileVisible();
    void anchors_data();
    void anchors();
    void side_data();
    void side();
    void clamping_data();
    void clamping();
    void showBesideSprite_data();
    void showBesideSprite();
    void followSelection();
    void keepOpenTest();
    void pressesWithThePlaceSpriteTool();
};

void TestSpriteProperties::formConstruction()
{
    SpriteProperties form;
    // With no sprite loaded there is nothing to edit, so the form starts disabled and setSprite
    // enables it.
    QVERIFY(!form.isEnabled());
    // Before the first setSprite the form returns a default record whose sprite number is -1. The
    // lambda is called on the spot to build that record inside the comparison.
    QCOMPARE(form.sprite(), [] {
        Map::PlacedSprite start;
        start.sprite = -1;
        return start;
    }());
    struct Box
    {
        const char* name;
        int maximum;
    };
    for (const Box& box : { Box { "startFrame", 255 }, Box { "initialDelay", 9999 },
                            Box { "repeatDelay", 9999 }, Box { "paletteOffset", 15 } }) {
        QSpinBox* spin = field<QSpinBox>(form, box.name);
        QVERIFY2(spin, box.name);
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), box.maximum);
        QCOMPARE(spin->value(), 0);
    }
    auto* layout = qobject_cast<QFormLayout*>(form.layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins());
    // Rows in order, each with its label (none for the check boxes).
    const QList<QPair<QString, QString>> rows {
        { "Name", "name" },
        { "", "mirror" },
        { "", "flip" },
        { "", "rotate" },
        { "Start frame", "startFrame" },
        { "Initial delay", "initialDelay" },
        { "Repeat delay", "repeatDelay" },
        { "Palette offset", "paletteOffset" },
    };
    QCOMPARE(layout->rowCount(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        // A row without a label may hold its widget in the field column or across both columns, as
        // QFormLayout does for a widget added alone. Both count, and the check after this stops
        // the test before a null item is used.
        QLayoutItem* item = layout->itemAt(i, QFormLayout::FieldRole);
        if (!item)
            item = layout->itemAt(i, QFormLayout::SpanningRole);
        QVERIFY(item && item->widget());
        QCOMPARE(item->widget()->objectName(), rows.at(i).second);
        QCOMPARE(item->widget()->parent(), &form);
        QLayoutItem* label = layout->itemAt(i, QFormLayout::LabelRole);
        // A row without a label item counts as having an empty label, which is what the check box
        // rows expect.
        const QString text = label ? qobject_cast<QLabel*>(label->widget())->text() : QString();
        QCOMPARE(text, rows.at(i).first);
    }
    QCOMPARE(field<QCheckBox>(form, "mirror")->text(), QStringLiteral("Mirror"));
    QCOMPARE(field<QCheckBox>(form, "flip")->text(), QStringLiteral("Flip"));
    QCOMPARE(field<QCheckBox>(form, "rotate")->text(), QStringLiteral("Rotate"));
}

void TestSpriteProperties::setSpriteLoadsWithoutReporting()
{
    SpriteProperties form;
    // The spy is in place before the record is loaded, because filling the boxes changes their
    // values. If that were reported, merely showing a sprite would count as an edit of it.
    QSignalSpy spy(&form, &SpriteProperties::spriteEdited);
    const Map::PlacedSprite sprite = record();
    form.setSprite(sprite);
    QVERIFY(form.isEnabled());
    // The form keeps the whole record, including the ids, sprite number and position that no field
    // shows, so they survive an edit.
    QCOMPARE(form.sprite(), sprite);
    QCOMPARE(field<QLineEdit>(form, "name")->text(), QStringLiteral("guard"));
    QVERIFY(field<QCheckBox>(form, "mirror")->isChecked());
    QVERIFY(!field<QCheckBox>(form, "flip")->isChecked());
    QVERIFY(!field<QCheckBox>(form, "rotate")->isChecked());
    QCOMPARE(field<QSpinBox>(form, "startFrame")->value(), 2);
    QCOMPARE(field<QSpinBox>(form, "initialDelay")->value(), 40);
    QCOMPARE(field<QSpinBox>(form, "repeatDelay")->value(), 7);
    QCOMPARE(field<QSpinBox>(form, "paletteOffset")->value(), 3);
    QCOMPARE(spy.count(), 0);
}

void TestSpriteProperties::fieldEdits_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("sent");

    // What the user does to the field (a click on a check box, a key in a
    // spin box) and whether a record goes out.
    QTest::newRow("mirror off") << "mirror" << 0 << true;
    QTest::newRow("flip on") << "flip" << 0 << true;
    QTest::newRow("rotate on") << "rotate" << 0 << true;
    QTest::newRow("palette offset 3 to 4") << "paletteOffset" << int(Qt::Key_Up) << true;
    QTest::newRow("start frame 2 to 1") << "startFrame" << int(Qt::Key_Down) << true;
    QTest::newRow("initial delay 40 to 41") << "initialDelay" << int(Qt::Key_Up) << true;
    // Page Up moves a spin box by ten single steps, so 7 becomes 17; the arrow keys move by one.
    QTest::newRow("repeat delay 7 to 17") << "repeatDelay" << int(Qt::Key_PageUp) << true;
}

void TestSpriteProperties::fieldEdits()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(bool, sent);

    Form f;
    QVERIFY(f.show());
    const Map::PlacedSprite sprite = record();
    f.form->setSprite(sprite);
    QSignalSpy spy(f.form, &SpriteProperties::spriteEdited);

    Map::PlacedSprite expected = sprite;
    auto* widget = f.form->findChild<QWidget*>(field);
    QVERIFY(widget);
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        click(box);
        // The expected value is what the box shows after the click, so the record sent is compared
        // with what the user sees.
        const bool on = box->isChecked();
        (field == "mirror" ? expected.mirror : field == "flip" ? expected.flip : expected.rotate) = on;
    } else {
        auto* spin = qobject_cast<QSpinBox*>(widget);
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key(key));
        const int value = spin->value();
        if (field == "paletteOffset")
            expected.paletteOffset = value;
        else if (field == "startFrame")
            expected.startFrame = value;
        else if (field == "initialDelay")
            expected.initialDelay = value;
        else
            expected.repeatDelay = value;
        QVERIFY(value != 0);
    }
    QCOMPARE(spy.count(), sent ? 1 : 0);
    QCOMPARE(edited(spy, 0), expected);
    // The form takes the edit into its own record too, so the next edit builds on this one and
    // does not bring the old value back.
    QCOMPARE(f.form->sprite(), expected);

    // Setting a box to the value it shows sends nothing.
    if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        // The same value again is no change, and QSpinBox does not emit valueChanged for it.
        spin->setValue(spin->value());
        QCOMPARE(spy.count(), 1);
    }
}

void TestSpriteProperties::nameEdits()
{
    Form f;
    QVERIFY(f.show());
    f.form->setSprite(record());
    QSignalSpy spy(f.form, &SpriteProperties::spriteEdited);
    QLineEdit* name = field<QLineEdit>(*f.form, "name");

    // Leaving the field without a change sends nothing.
    name->setFocus();
    // Focus can arrive through the event loop, so the test waits for it; typing or leaving too
    // early would test nothing.
    QTRY_VERIFY(name->hasFocus());
    f.other->setFocus();
    QTRY_VERIFY(f.other->hasFocus());
    QCOMPARE(spy.count(), 0);

    // Typing and Enter sends one record; leaving afterwards sends no other.
    name->setFocus();
    QTRY_VERIFY(name->hasFocus());
    // The selection makes the typed text replace "guard"; without it the new letters would be
    // added to the old name.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("boss"));
    // Single keys are not reported. The name goes out when the edit is finished, so that typing a
    // word does not make one step per letter.
    QCOMPARE(spy.count(), 0);
    QTest::keyClick(name, Qt::Key_Return);
    // A line edit can finish both on Enter and on losing the focus, so the form has to see that
    // the name has already been sent.
    f.other->setFocus();
    QTRY_VERIFY(f.other->hasFocus());
    QCOMPARE(spy.count(), 1);
    Map::PlacedSprite expected = record();
    expected.name = QStringLiteral("boss");
    // Ids, sprite and position travel back as loaded.
    expected.bank = f.form->sprite().bank;
    expected.animation = f.form->sprite().animation;
    QCOMPARE(edited(spy, 0).name, QStringLiteral("boss"));
    QCOMPARE(edited(spy, 0).sprite, 4);
    QCOMPARE(edited(spy, 0).x, -12);
    QCOMPARE(edited(spy, 0).y, 300);
    QCOMPARE(edited(spy, 0), expected);

    // Typing and leaving the field sends too.
    name->setFocus();
    QTRY_VERIFY(name->hasFocus());
    // Focus set from code does not select the text, and the cursor is still at its end, so the
    // mark is appended and gives "boss!".
    QTest::keyClicks(name, QStringLiteral("!"));
    f.other->setFocus();
    QTRY_VERIFY(f.other->hasFocus());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(edited(spy, 1).name, QStringLiteral("boss!"));
}

void TestSpriteProperties::clampedStartFrameKeptUntilEdited()
{
    Form f;
    QVERIFY(f.show());
    Map::PlacedSprite sprite = record();
    // 300 is above the box's maximum of 255: the box shows 255, while the loaded record keeps 300
    // as long as nobody edits.
    sprite.startFrame = 300;
    f.form->setSprite(sprite);
    QSignalSpy spy(f.form, &SpriteProperties::spriteEdited);
    QCOMPARE(field<QSpinBox>(*f.form, "startFrame")->value(), 255);
    QCOMPARE(f.form->sprite().startFrame, 300);
    QCOMPARE(spy.count(), 0);

    click(field<QCheckBox>(*f.form, "flip"));
    QCOMPARE(spy.count(), 1);
    // An edit of another field sends the values of the boxes, so the clamped 255 replaces the 300
    // although the start frame was never touched.
    QCOMPARE(edited(spy, 0).startFrame, 255);
    QVERIFY(edited(spy, 0).flip);
}

void TestSpriteProperties::popoverConstruction()
{
    SpritePropertiesPopover popover;
    QVERIFY(popover.isHidden());
    QVERIFY(!popover.parentWidget());
    QVERIFY(popover.windowFlags() & Qt::Tool);
    QVERIFY(popover.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(popover.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(popover.properties()->parent(), &popover);
    // The form's own layout has no margins, as the construction test checks; the space to the
    // popover's edge is set on the form widget here.
    QCOMPARE(popover.properties()->contentsMargins(), QMargins(10, 10, 10, 10));
    QCOMPARE(popover.layout()->indexOf(popover.properties()), 0);

    // The form's records go out through the popover.
    QSignalSpy spy(&popover, &SpritePropertiesPopover::spriteEdited);
    popover.properties()->setSprite(record());
    // The popover stays hidden: the key event goes straight to the box. The record has to be
    // loaded first, because a disabled form would ignore the key.
    QTest::keyClick(field<QSpinBox>(*popover.properties(), "repeatDelay"), Qt::Key_Up);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(edited(spy, 0).repeatDelay, 8);
}

void TestSpriteProperties::escapeHides()
{
    SpritePropertiesPopover popover;
    popover.placeAt(QPoint(100, 100), Quorvane::Ui::LeftOf);
    popover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popover));
    // Another key first, to show that Escape closes the popover and not just any key press.
    QTest::keyClick(&popover, Qt::Key_A);
    QVERIFY(popover.isVisible());
    QTest::keyClick(&popover, Qt::Key_Escape);
    QVERIFY(popover.isHidden());
}

void TestSpriteProperties::outsidePress_data()
{
    QTest::addColumn<bool>("onPopover");
    QTest::addColumn<bool>("keepOpen");
    QTest::addColumn<bool>("visible");

    QTest::newRow("outside") << false << false << false;
    QTest::newRow("outside, kept open") << false << true << true;
    QTest::newRow("on the popover") << true << false << true;
}

void TestSpriteProperties::outsidePress()
{
    QFETCH(bool, onPopover);
    QFETCH(bool, keepOpen);
    QFETCH(bool, visible);

    QWidget elsewhere;
    elsewhere.setGeometry(400, 300, 200, 150);
    elsewhere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
    SpritePropertiesPopover popover;
    QList<QPoint> asked;
    // The callback notes each point it is asked about, so the test can check both that it was
    // asked and that the point came in screen coordinates.
    popover.setKeepOpenAt([&](const QPoint& global) {
        asked.append(global);
        return keepOpen;
    });
    popover.placeAt(QPoint(20, 100), Quorvane::Ui::LeftOf);
    popover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popover));

    if (onPopover) {
        // The press lands on the form, a child of the popover, and still has to count as inside.
        QTest::mouseClick(popover.properties(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    } else {
        QTest::mouseClick(&elsewhere, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
        // value(0) gives a default point for an empty list, so a callback that was never asked
        // fails the comparison and does not stop the program.
        QCOMPARE(asked.value(0), elsewhere.mapToGlobal(QPoint(30, 40)));
    }
    QCOMPARE(popover.isVisible(), visible);
    // The callback is consulted for presses elsewhere, and a press on the popover keeps it open
    // without asking.
    QCOMPARE(asked.isEmpty(), onPopover);
}

void TestSpriteProperties::filterOnlyWhileVisible()
{
    QWidget elsewhere;
    elsewhere.setGeometry(400, 300, 200, 150);
    elsewhere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
    SpritePropertiesPopover popover;
    int asked = 0;
    popover.setKeepOpenAt([&](const QPoint&) {
        ++asked;
        return false;
    });
    // Hidden: presses elsewhere are not looked at.
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    QCOMPARE(asked, 0);
    popover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popover));
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    // A click is a press and a release, yet the count goes up by one: only the press is asked
    // about, and the answer false hides the popover.
    QCOMPARE(asked, 1);
    QVERIFY(popover.isHidden());
    // Hidden by the press: no longer looking.
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    QCOMPARE(asked, 1);
}

void TestSpriteProperties::anchors_data()
{
    QTest::addColumn<int>("cellSize");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QRect>("sprite");
    QTest::addColumn<QPoint>("left");
    QTest::addColumn<QPoint>("right");

    // The map area's top-left is (160, 112).
    QTest::newRow("16 x 16 at (16, 16)")
        << 32 << QPoint(0, 0) << QRect(16, 16, 16, 16) << QPoint(224, 208) << QPoint(288, 208);
    QTest::newRow("scrolled one column")
        << 32 << QPoint(1, 0) << QRect(16, 16, 16, 16) << QPoint(192, 208) << QPoint(256, 208);
    // Half of 15 is taken as 7 map pixels before scaling: 112 + 7 * 4 = 140.
    QTest::newRow("odd height rounds down")
        << 32 << QPoint(0, 0) << QRect(0, 0, 32, 15) << QPoint(160, 140) << QPoint(288, 140);
    // Scaled by 6 / 8: the left edge 8 becomes 6, the right edge 24 becomes 18, and the middle 4 +
    // 8 = 12 becomes 9, which gives 166, 178 and 121.
    QTest::newRow("fitted cell 6") << 6 << QPoint(0, 0) << QRect(8, 4, 16, 16) << QPoint(166, 121)
                                   << QPoint(178, 121);
}

void TestSpriteProperties::anchors()
{
    QFETCH(int, cellSize);
    QFETCH(QPoint, scroll);
    QFETCH(QRect, sprite);
    QFETCH(QPoint, left);
    QFETCH(QPoint, right);

    MapEditor::GridMetrics metrics;
    metrics.cellSize = cellSize;
    metrics.scrollPosition = scroll;
    metrics.mapRect = QRect(160, 112, 320, 256);
    const MapEditor::SpriteAnchors anchors = MapEditor::spriteAnchors(metrics, sprite);
    QCOMPARE(anchors.left, left);
    QCOMPARE(anchors.right, right);
}

void TestSpriteProperties::side_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<int>("rightX");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("leftAnchor");
    QTest::addColumn<DialogPosition>("position");
    QTest::addColumn<bool>("clamp");

    const QRect screen(0, 0, 800, 600);
    QTest::newRow("room on the right") << screen << 400 << 200 << false << Quorvane::Ui::LeftOf << true;
    // The last column of the screen is 799, and 599 + 200 = 799 still counts as fitting; one pixel
    // more and the left anchor is used.
    QTest::newRow("just fits") << screen << 599 << 200 << false << Quorvane::Ui::LeftOf << true;
    QTest::newRow("one pixel short") << screen << 600 << 200 << true << Quorvane::Ui::TopCentre << true;
    QTest::newRow("near the right edge") << screen << 750 << 200 << true << Quorvane::Ui::TopCentre << true;
    // The limit is the area's own right edge, 1599 here, and not its width: 900 + 200 = 1100 fits.
    QTest::newRow("screen to the right")
        << QRect(800, 0, 800, 600) << 900 << 200 << false << Quorvane::Ui::LeftOf << true;
    // With no valid area there is no edge to measure against, so the popover goes to the right of
    // the sprite and is not clamped.
    QTest::newRow("no valid area") << QRect() << 750 << 200 << false << Quorvane::Ui::LeftOf << false;
}

void TestSpriteProperties::side()
{
    QFETCH(QRect, available);
    QFETCH(int, rightX);
    QFETCH(int, width);
    QFETCH(bool, leftAnchor);
    QFETCH(DialogPosition, position);
    QFETCH(bool, clamp);

    // The anchors are 64 apart, the width of a 16-pixel sprite at cell 32, and share one height.
    const MapEditor::SpriteAnchors anchors { QPoint(rightX - 64, 300), QPoint(rightX, 300) };
    const MapEditor::PopoverPlacement placement
        = MapEditor::choosePopoverPlacement(available, anchors, width);
    QCOMPARE(placement.anchor, leftAnchor ? anchors.left : anchors.right);
    QCOMPARE(placement.position, position);
    QCOMPARE(placement.clamp, clamp);
}

void TestSpriteProperties::clamping_data()
{
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("clamped");

    // On an area (0, 0) to (799, 599).
    QTest::newRow("inside") << QPoint(100, 200) << QSize(200, 150) << QPoint(100, 200);
    // The limit is the area's last row less the height, 599 - 150 = 449. The right edge works
    // alike: 799 - 200 = 599.
    QTest::newRow("below the bottom") << QPoint(100, 500) << QSize(200, 150) << QPoint(100, 449);
    QTest::newRow("above the top") << QPoint(100, -40) << QSize(200, 150) << QPoint(100, 0);
    QTest::newRow("past the right") << QPoint(700, 10) << QSize(200, 150) << QPoint(599, 10);
    QTest::newRow("left of the left") << QPoint(-30, 10) << QSize(200, 150) << QPoint(0, 10);
    // 599 - 700 = -101 would put the top off the screen, so the top edge is applied last and wins,
    // giving 0. For the wider one the left edge does the same.
    QTest::newRow("taller than the area") << QPoint(10, 300) << QSize(200, 700) << QPoint(10, 0);
    QTest::newRow("wider than the area") << QPoint(300, 10) << QSize(900, 100) << QPoint(0, 10);
}

void TestSpriteProperties::clamping()
{
    QFETCH(QPoint, topLeft);
    QFETCH(QSize, size);
    QFETCH(QPoint, clamped);
    QCOMPARE(MapEditor::clampedPopoverPosition(QRect(0, 0, 800, 600), topLeft, size), clamped);
}

void TestSpriteProperties::showBesideSprite_data()
{
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<bool>("rightOfSprite");
    QTest::addColumn<bool>("movedUp");

    QTest::newRow("room on the right") << QPoint(0, 24) << true << false;
    QTest::newRow("near the screen's right edge") << QPoint(140, 24) << false << false;
    QTest::newRow("near the bottom, moved up") << QPoint(0, 100) << true << true;
    QTest::newRow("bottom right corner") << QPoint(140, 100) << false << true;
}

void TestSpriteProperties::showBesideSprite()
{
    QFETCH(QPoint, pixel);
    QFETCH(bool, rightOfSprite);
    QFETCH(bool, movedUp);

    // The tested sprite is the second in the list; the first serves the later check that an open
    // popover moves to another sprite.
    auto f = shownMap({ QPoint(40, 8), pixel });
    QVERIFY(f);
    SpritePropertiesPopover popover;
    const QRect available = QGuiApplication::screenAt(QPoint(0, 0))->availableGeometry();
    const Map::PlacedSprite& sprite = f->map->sprites().at(1);
    // The middle of the sprite's left edge: 8 is half of its 16 map pixels, and its width is 16 *
    // 4 = 64 widget pixels. This repeats the anchor arithmetic independently of spriteAnchors.
    const QPoint left = f->grid->mapToGlobal(f->grid->metrics().mapPixelToWidget(pixel + QPoint(0, 8)));
    const QPoint right = left + QPoint(64, 0);

    MapEditor::showSpriteProperties(popover, *f->grid, 1);
    QVERIFY(popover.isVisible());
    QCOMPARE(popover.properties()->sprite(), sprite);
    const QSize size = popover.size();
    // The position depends on the width and height, so the popover must have its final size by the
    // time it is placed.
    QCOMPARE(size, popover.sizeHint());
    QVERIFY(available.contains(popover.geometry()));
    if (rightOfSprite) {
        QCOMPARE(popover.x(), right.x());
        // The same limit as in the side test, now on the real screen. It also proves that the data
        // row has the room, or the lack of it, that its name claims.
        QVERIFY(available.right() >= right.x() + size.width());
    } else {
        QCOMPARE(popover.x() + size.width(), left.x());
        QVERIFY(available.right() < right.x() + size.width());
    }
    const int centred = right.y() - size.height() / 2;
    // Centred on the sprite's middle unless that goes below the clamping limit. Only the lower
    // limit is applied here, since these sprites are far enough from the top.
    QCOMPARE(popover.y(), std::min(centred, available.bottom() - size.height()));
    // Whether the popover moved up depends on the screen and on the form's height, so a failure
    // prints the numbers involved.
    QVERIFY2((popover.y() < centred) == movedUp,
             qPrintable(QStringLiteral("%1 %2 %3 %4x%5")
                            .arg(popover.y())
                            .arg(centred)
                            .arg(available.bottom())
                            .arg(size.width())
                            .arg(size.height())));

    // Shown again while open: it only moves.
    MapEditor::showSpriteProperties(popover, *f->grid, 0);
    QVERIFY(popover.isVisible());
    QCOMPARE(popover.properties()->sprite(), f->map->sprites().at(0));

    // An index outside the list changes nothing.
    const QRect before = popover.geometry();
    // With two sprites, 2 is the first index past the end and -1 stands for no selection; neither
    // may move or reload the popover.
    MapEditor::showSpriteProperties(popover, *f->grid, 2);
    MapEditor::showSpriteProperties(popover, *f->grid, -1);
    QCOMPARE(popover.geometry(), before);
    QCOMPARE(popover.properties()->sprite(), f->map->sprites().at(0));
}

void TestSpriteProperties::followSelection()
{
    auto f = shownMap({ QPoint(0, 0), QPoint(40, 24) });
    QVERIFY(f);
    SpritePropertiesPopover popover;

    // Hidden: selection changes leave it hidden.
    MapEditor::followSpriteSelection(popover, *f->grid, 1);
    QVERIFY(popover.isHidden());

    MapEditor::showSpriteProperties(popover, *f->grid, 0);
    const QPoint first = popover.pos();
    MapEditor::followSpriteSelection(popover, *f->grid, 1);
    QVERIFY(popover.isVisible());
    QCOMPARE(popover.properties()->sprite(), f->map->sprites().at(1));
    QVERIFY(popover.pos() != first);

    for (int index : { -1, 2 }) {
        // The previous turn ended with the popover hidden, and it must be open again for the
        // hiding to be seen.
        MapEditor::showSpriteProperties(popover, *f->grid, 0);
        QVERIFY(popover.isVisible());
        MapEditor::followSpriteSelection(popover, *f->grid, index);
        QVERIFY(popover.isHidden());
    }
}

void TestSpriteProperties::keepOpenTest()
{
    // The second sprite sticks out of the map's right edge.
    auto f = shownMap({ QPoint(16, 16), QPoint(152, 16) });
    QVERIFY(f);
    // The sprite covers map pixels 16 to 31 in both directions, so both corners count as on it and
    // column 32 no longer does.
    QVERIFY(MapEditor::onPlacedSprite(*f->grid, globalAt(*f, QPoint(16, 16))));
    QVERIFY(MapEditor::onPlacedSprite(*f->grid, globalAt(*f, QPoint(31, 31))));
    QVERIFY(!MapEditor::onPlacedSprite(*f->grid, globalAt(*f, QPoint(32, 20))));
    QVERIFY(!MapEditor::onPlacedSprite(*f->grid, globalAt(*f, QPoint(0, 0))));
    // The second sprite begins at widget column 152 * 4 = 608 and would end at 671, but the grid
    // is 640 wide: 630 is on the visible part, 650 is not.
    QVERIFY(MapEditor::onPlacedSprite(*f->grid, f->grid->mapToGlobal(QPoint(630, 70))));
    // Outside the grid, though on the part of the sprite past the edge.
    QVERIFY(!MapEditor::onPlacedSprite(*f->grid, f->grid->mapToGlobal(QPoint(650, 70))));
    // With the sprite layer hidden a press cannot reach a sprite, so the same point no longer
    // keeps the popover open.
    f->grid->setSpriteVisibility(false);
    QVERIFY(!MapEditor::onPlacedSprite(*f->grid, globalAt(*f, QPoint(16, 16))));
}

void TestSpriteProperties::pressesWithThePlaceSpriteTool()
{
    // Wired as the map view wires them.
    auto f = shownMap({ QPoint(0, 0), QPoint(40, 24) });
    QVERIFY(f);
    MapEditor::MapGrid& grid = *f->grid;
    SpritePropertiesPopover popover;
    // The callback and the connections hold references to the grid. The fixture is declared before
    // the popover and so outlives it.
    popover.setKeepOpenAt([&grid](const QPoint& g) { return MapEditor::onPlacedSprite(grid, g); });
    // A click opens the popover, while the selection signal only moves or closes an open one. On
    // the first click the selection change therefore finds it hidden and does nothing.
    connect(&grid, &MapEditor::MapGrid::spriteClicked, &popover,
            [&](int index) { MapEditor::showSpriteProperties(popover, grid, index); });
    connect(&grid, &MapEditor::MapGrid::selectedSpriteChanged, &popover,
            [&](int index) { MapEditor::followSpriteSelection(popover, grid, index); });
    connect(&popover, &SpritePropertiesPopover::spriteEdited, &grid,
            &MapEditor::MapGrid::updateSelectedSprite);
    // No current sprite is set, so a press on an empty cell clears the selection and does not
    // place anything.
    grid.setMode(Quorvane::Ui::PlaceSprite);
    const auto widgetAt = [&](const QPoint& pixel) {
        return grid.metrics().mapPixelToWidget(pixel) + QPoint(2, 2);
    };

    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, widgetAt(QPoint(4, 4)));
    QVERIFY(popover.isVisible());
    QCOMPARE(popover.properties()->sprite().name, QStringLiteral("at 0,0"));
    const QPoint first = popover.pos();

    // On another placed sprite: kept open and moved there.
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, widgetAt(QPoint(44, 28)));
    QVERIFY(popover.isVisible());
    QCOMPARE(popover.properties()->sprite().name, QStringLiteral("at 40,24"));
    QVERIFY(popover.pos() != first);

    // An edit goes to the selected sprite as one step.
    QTest::keyClick(field<QSpinBox>(*popover.properties(), "paletteOffset"), Qt::Key_Up);
    QCOMPARE(f->map->sprites().at(1).paletteOffset, 1);
    QCOMPARE(f->map->sprites().at(0).paletteOffset, 0);
    QCOMPARE(MapTest::texts(f->stack), QStringList { "Sprite Properties" });

    // On an empty cell: closed.
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::NoModifier, widgetAt(QPoint(70, 50)));
    QVERIFY(popover.isHidden());
    // The same press that closes the popover also reaches the grid, which drops the selection.
    QCOMPARE(grid.selectedSprite(), -1);
}

QTEST_MAIN(TestSpriteProperties)
#include "tst_spriteproperties.moc"
#include "widgets/quorvaneui.h"

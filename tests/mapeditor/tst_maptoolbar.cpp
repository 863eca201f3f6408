/*
 * Checks the map tool bar: its fixed properties, the order of its parts, and the signals it sends
 * when a user works with it. Window puts the bar into a main window; tests of plain properties
 * leave it hidden, while tests that send keys or clicks call show() first. Tests that cover
 * several boxes or layers choose one by an index from the data table, so each array must keep the
 * order its rows assume. Where several signals could be confused, spies on all three show that
 * just the right one is sent.
 */
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "mapeditor/toolbar.h"
#include "widgets/themediconengine.h"

using MapEditor::ToolBar;

namespace {

// Icons have no comparison of their own, so they are compared as pixels. The fixed size and format
// keep two equal icons from differing merely in how they are stored.
QImage render(const QIcon& icon)
{
    return icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The tool bar in a shown main window, as the program has it.
struct Window
{
    // Declared before the bar on purpose: members are built in this order, and the bar needs a
    // finished window as its parent. The window also deletes the bar, so nothing here does.
    QMainWindow window;
    ToolBar* bar = new ToolBar(&window);

    Window() { window.addToolBar(bar); }

    // Returns false if the window does not become active in time. Keyboard focus depends on an
    // active window, so callers stop on false before sending input.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // Takes 0 for tiles, 1 for objects and 2 for sprites, the numbers used in the data tables. The
    // index is not checked, so no other value may be passed.
    QAction* layer(int i) const
    {
        QAction* layers[] = { bar->tilesAction(), bar->objectsAction(), bar->spritesAction() };
        return layers[i];
    }

    // Gives the button the bar made for an action, so that a test can click it as a user would.
    // The result is null if the action is shown by another kind of widget.
    QToolButton* button(QAction* action) const
    {
        return qobject_cast<QToolButton*>(bar->widgetForAction(action));
    }
};

} // namespace

class TestMapToolBar : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void layerActions_data();
    void layerActions();
    void layoutOrder();
    void spinBoxes_data();
    void spinBoxes();
    void specialTextAtMinimum_data();
    void specialTextAtMinimum();
    void layerTriggers_data();
    void layerTriggers();
    void viewPortChanged();
};

void TestMapToolBar::construction()
{
    Window w;
    QCOMPARE(w.bar->windowTitle(), QStringLiteral("Map"));
    QCOMPARE(w.bar->objectName(), QStringLiteral("MapToolBar"));
    QCOMPARE(w.bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QCOMPARE(w.bar->iconSize(), QSize(24, 24));
    // The label starts empty; the bar itself puts no size in it.
    QCOMPARE(w.bar->sizeLabel()->text(), QString());
    QCOMPARE(w.bar->sizeLabel()->toolTip(), QStringLiteral("Map size in tiles and bytes"));
    QCOMPARE(w.bar->sizeLabel()->parent(), w.bar);
}

void TestMapToolBar::layerActions_data()
{
    QTest::addColumn<int>("layer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("toolTip");

    QTest::newRow("tiles") << 0 << "Tiles"
                           << ":/LayerTiles"
                           << "Show or hide the tile layer";
    QTest::newRow("objects") << 1 << "Objects"
                             << ":/LayerObjects"
                             << "Show or hide the object layer";
    QTest::newRow("sprites") << 2 << "Sprites"
                             << ":/LayerSprites"
                             << "Show or hide the sprite layer";
}

void TestMapToolBar::layerActions()
{
    QFETCH(int, layer);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    QFETCH(QString, toolTip);

    Window w;
    QAction* action = w.layer(layer);
    QCOMPARE(action->text(), text);
    // The expected icon is built anew from the resource name, so this checks that the action uses
    // that picture and the themed drawing.
    QCOMPARE(render(action->icon()), render(ThemedIconEngine::icon(icon)));
    QVERIFY(action->isCheckable());
    QVERIFY(action->isChecked());
    QCOMPARE(action->toolTip(), toolTip);
    // The layer number doubles as the position in the bar, so nothing may stand before or between
    // the three layer actions.
    QCOMPARE(w.bar->actions().indexOf(action), layer);
}

void TestMapToolBar::layoutOrder()
{
    // What the bar shows from left to right: the three layers, then each
    // group behind a separator, every text a label with its margins.
    Window w;
    QStringList shown;
    for (QAction* action : w.bar->actions()) {
        // Handled before the widget is looked up, since a separator is recognised by its action.
        if (action->isSeparator()) {
            shown.append(QStringLiteral("|"));
            continue;
        }
        QWidget* widget = w.bar->widgetForAction(action);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // Recognised by its pointer, because its text is empty, and left out of the margin
            // check that the other labels have to pass.
            if (label == w.bar->sizeLabel()) {
                shown.append(QStringLiteral("size"));
                continue;
            }
            QCOMPARE(label->contentsMargins(), QMargins(6, 0, 4, 0));
            QCOMPARE(label->parent(), w.bar);
            shown.append(label->text());
        } else if (widget == w.bar->viewPortWidth()) {
            shown.append(QStringLiteral("width"));
        } else if (widget == w.bar->viewPortHeight()) {
            shown.append(QStringLiteral("height"));
        } else if (widget == w.bar->background()) {
            shown.append(QStringLiteral("background"));
        } else if (widget == w.bar->transparency()) {
            shown.append(QStringLiteral("transparency"));
        } else if (widget == w.bar->snap()) {
            shown.append(QStringLiteral("snap"));
        } else {
            // The layer buttons end up here under their action's text. An unknown widget would
            // too, and its extra entry would make the final comparison fail.
            shown.append(action->text());
        }
    }
    // QChar(0x00d7) is the multiplication sign between width and height.
    const QStringList expected { "Tiles",
                                 "Objects",
                                 "Sprites",
                                 "|",
                                 "Viewport",
                                 "width",
                                 QString(QChar(0x00d7)),
                                 "height",
                                 "|",
                                 "Background",
                                 "background",
                                 "Transparency",
                                 "transparency",
                                 "|",
                                 "Snap",
                                 "snap",
                                 "|",
                                 "size" };
    QCOMPARE(shown, expected);
}

void TestMapToolBar::spinBoxes_data()
{
    // An index into the array in spinBoxes(): width, height, transparency, snap, background.
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("special");
    QTest::addColumn<QString>("toolTip");

    // With no special text, the minimum of 1 is shown as a plain number.
    QTest::newRow("view-port width") << 0 << 1 << 1000 << 40 << ""
                                     << "Size in cells of the viewport";
    QTest::newRow("view-port height") << 1 << 1 << 1000 << 32 << ""
                                      << "Size in cells of the viewport";
    // The minimum lies one below the real range, and -1 stands for off. A spin box shows its
    // special text at the minimum and nowhere else.
    QTest::newRow("transparency") << 2 << -1 << 15 << -1 << "Off"
                                  << "Sets the transparency index of the tile set (0-15) or off";
    // Snap has no extra value for off: 1, its smallest step, is what reads "Off".
    QTest::newRow("snap") << 3 << 1 << 16 << 1 << "Off"
                          << "Sets the snap to grid size";
    QTest::newRow("background") << 4 << -1 << 1024 << -1 << "None"
                                << "Tile index to be used as a background";
}

void TestMapToolBar::spinBoxes()
{
    QFETCH(int, box);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    QFETCH(QString, special);
    QFETCH(QString, toolTip);

    Window w;
    QSpinBox* boxes[] = { w.bar->viewPortWidth(), w.bar->viewPortHeight(), w.bar->transparency(),
                          w.bar->snap(), w.bar->background() };
    QSpinBox* spin = boxes[box];
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), maximum);
    QCOMPARE(spin->value(), value);
    QCOMPARE(spin->specialValueText(), special);
    QCOMPARE(spin->toolTip(), toolTip);
    QCOMPARE(spin->parent(), w.bar);
}

void TestMapToolBar::specialTextAtMinimum_data()
{
    // This index follows the array in specialTextAtMinimum(), where transparency is 0, snap 1 and
    // background 2, unlike the order in spinBoxes().
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("sent");

    QTest::newRow("transparency 0 down to off") << 0 << 0 << "Off" << -1;
    // One step down from 2 reaches the minimum, so the box reads "Off" while the signal carries
    // the number 1.
    QTest::newRow("snap 2 down to off") << 1 << 2 << "Off" << 1;
    QTest::newRow("background 0 down to none") << 2 << 0 << "None" << -1;
    // The counterpart to the rows above: away from the minimum the number itself is shown.
    QTest::newRow("transparency 5 down to 4") << 0 << 5 << "4" << 4;
}

void TestMapToolBar::specialTextAtMinimum()
{
    QFETCH(int, box);
    QFETCH(int, start);
    QFETCH(QString, shown);
    QFETCH(int, sent);

    Window w;
    QVERIFY(w.show());
    QSpinBox* boxes[] = { w.bar->transparency(), w.bar->snap(), w.bar->background() };
    QSpinBox* spin = boxes[box];
    // Set before the spies exist, so that a signal caused by this call is not counted with the key
    // press.
    spin->setValue(start);
    QSignalSpy transparency(w.bar, &ToolBar::transparencyIndexChanged);
    QSignalSpy snap(w.bar, &ToolBar::snapToValueChanged);
    QSignalSpy background(w.bar, &ToolBar::backgroundTileIndexChanged);
    QSignalSpy* spies[] = { &transparency, &snap, &background };

    spin->setFocus();
    // Down lowers the value by one step, as a user would do it.
    QTest::keyClick(spin, Qt::Key_Down);
    QCOMPARE(spin->text(), shown);
    // One key press must give exactly one signal from the chosen box and none from the other two.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(spies[i]->count(), i == box ? 1 : 0);
    QCOMPARE(spies[box]->at(0).at(0).toInt(), sent);
}

void TestMapToolBar::layerTriggers_data()
{
    QTest::addColumn<int>("layer");
    QTest::newRow("tiles") << 0;
    QTest::newRow("objects") << 1;
    QTest::newRow("sprites") << 2;
}

void TestMapToolBar::layerTriggers()
{
    QFETCH(int, layer);

    Window w;
    QVERIFY(w.show());
    QSignalSpy tiles(w.bar, &ToolBar::mapVisibilityChanged);
    QSignalSpy objects(w.bar, &ToolBar::objectVisibilityChanged);
    QSignalSpy sprites(w.bar, &ToolBar::spriteVisibilityChanged);
    QSignalSpy* spies[] = { &tiles, &objects, &sprites };
    QAction* action = w.layer(layer);

    // Set from code, as a view loading its map's flags: nothing reported.
    action->setChecked(false);
    // Off and on again, so the state really changes twice and ends checked, ready for the clicks.
    // The bar's signals follow the user's action, not the checked state.
    action->setChecked(true);
    for (QSignalSpy* spy : spies)
        QCOMPARE(spy->count(), 0);

    // The user's clicks report the new state.
    QTest::mouseClick(w.button(action), Qt::LeftButton);
    // The first click unchecks the layer and the second checks it again, so the spy holds false
    // and then true.
    QTest::mouseClick(w.button(action), Qt::LeftButton);
    // Two clicks give two signals for this layer, and the other layers stay silent.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(spies[i]->count(), i == layer ? 2 : 0);
    QCOMPARE(spies[layer]->at(0).at(0).toBool(), false);
    QCOMPARE(spies[layer]->at(1).at(0).toBool(), true);
}

void TestMapToolBar::viewPortChanged()
{
    Window w;
    QVERIFY(w.show());
    QSignalSpy spy(w.bar, &ToolBar::viewPortChanged);
    w.bar->viewPortWidth()->setFocus();
    // The width goes from its initial 40 to 41, and the signal carries the whole size, including
    // the untouched height of 32.
    QTest::keyClick(w.bar->viewPortWidth(), Qt::Key_Up);
    w.bar->viewPortHeight()->setFocus();
    QTest::keyClick(w.bar->viewPortHeight(), Qt::Key_Down);
    // Unlike the layer actions, a value set from code is reported as well, which makes the third
    // signal.
    w.bar->viewPortHeight()->setValue(7);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toSize(), QSize(41, 32));
    QCOMPARE(spy.at(1).at(0).toSize(), QSize(41, 31));
    QCOMPARE(spy.at(2).at(0).toSize(), QSize(41, 7));
}

QTEST_MAIN(TestMapToolBar)
#include "tst_maptoolbar.moc"

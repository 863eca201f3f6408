/*
 * Drives a TileSheet with simulated clicks, keys and wheel events and checks the attribute byte
 * and value that reach the Tile behind it. Form shows the sheet and finds its widgets by row
 * label, so a test acts on the screen and then reads the tile. Loading runs from tile to widgets
 * through setTile, editing from widget to tile, and the tests keep the two apart: loading must
 * write nothing, editing must reach the shown tile alone. RecordedProject adds an undo recorder,
 * for tiles deleted and restored around the form.
 */
#include "editors/tile/tilesheet.h"

#include "model/project.h"
#include "model/tileset.h"
#include "undo/editrecorder.h"
#include "undo/undostackprovider.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// A shown form and the widgets a user reaches by their row labels.
struct Form
{
    TileSheet sheet;

    Form()
    {
        // Popups and simulated clicks need a window that is on screen, so the constructor waits
        // until the sheet is exposed.
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    }

    QWidget* field(const QString& label)
    {
        // Compares label texts exactly, row by row. An unknown label ends in nullptr, which the
        // typed getters below pass on, because qobject_cast of a null pointer is null.
        auto* layout = qobject_cast<QFormLayout*>(sheet.layout());
        for (int row = 0; row < layout->rowCount(); ++row) {
            auto* text = qobject_cast<QLabel*>(layout->itemAt(row, QFormLayout::LabelRole)->widget());
            if (text && text->text() == label)
                return layout->itemAt(row, QFormLayout::FieldRole)->widget();
        }
        return nullptr;
    }
    QCheckBox* box(const QString& label) { return qobject_cast<QCheckBox*>(field(label)); }
    CheckList* edges() { return qobject_cast<CheckList*>(field("Solid Edges")); }
    QSpinBox* value() { return qobject_cast<QSpinBox*>(field("Value/Weight")); }
    QString edgeText() { return edges()->lineEdit()->text(); }

    // Clicks an edge in the open popup of the solid-edges list.
    void clickEdge(const QString& edge)
    {
        // The popup stays open between clicks, so several edges can be toggled in a row; it is
        // opened here just when it is closed. Callers hide it themselves once they are done.
        CheckList* list = edges();
        if (!list->view()->isVisible())
            list->showPopup();
        QTRY_VERIFY(list->view()->isVisible());
        // findText gives -1 for an unknown edge, which makes the index invalid and fails the check
        // below instead of clicking at a meaningless place.
        const QModelIndex index = list->model()->index(list->findText(edge), 0);
        QVERIFY(index.isValid());
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {},
                          list->view()->visualRect(index).center());
    }

    // "Top" etc. toggles an edge, any other name clicks the row's check box.
    void click(const QString& name)
    {
        if (QStringList { "Top", "Right", "Bottom", "Left" }.contains(name))
            clickEdge(name);
        else
            QTest::mouseClick(box(name), Qt::LeftButton);
    }
};

// A project whose tile set's edits the real recorder takes as undo steps.
struct RecordedProject
{
    // The provider is declared before the recorder that takes a callback from it, and it outlives
    // the project, which the destructor releases by hand.
    UndoStackProvider provider;
    std::unique_ptr<Project> project = std::make_unique<Project>();
    QPointer<TileSet> tiles;
    std::unique_ptr<EditRecorder> recorder;

    RecordedProject()
    {
        QPointer<Palette> palette = project->createPalette(CreateAction::DefaultPalette, "p");
        tiles = project->createTileSet("t", palette->id(), 8);
        for (int i = 0; i < tiles->tileCount(); ++i) {
            // Gives the eight tiles different bits and values, so a mix-up of neighbours shows.
            // Tile 3 gets 0xA5 and 30; tile 5 gets 0x113 cut to 0x13, and 50.
            tiles->tile(i)->setAttributes((i * 0x37) & 0xFF);
            tiles->tile(i)->setValue(i * 10);
        }
        // Created after the tiles are filled, so the setup cannot end up on the undo stack and a
        // test can count its own steps from zero.
        recorder = std::make_unique<EditRecorder>(project.get(), provider.recorderProvider());
    }
    ~RecordedProject()
    {
        // The order matters: the recorder works on the project and the stacks, so it goes first.
        // The recorded steps are dropped next, while the project they belong to still exists.
        recorder.reset();
        provider.clear();
        project.reset();
    }
    // A plain lookup by tile set id. It gives nullptr until a stack exists for that id, so a test
    // checks the result before using it.
    QUndoStack* stack() { return provider.stacks().value(tiles->id()); }
};

} // namespace

// Qt Test runs the slots in order and feeds each one from the slot of the same name ending in
// _data, if there is one. Every test builds its own Form, so no widget state carries over.
class TestTileSheet : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndTips();
    void clicksSetBits_data();
    void clicksSetBits();
    void loadingChangesNothing_data();
    void loadingChangesNothing();
    void valueIsStoredWithinByte();
    void summaryKeptAfterLoading();
    void withoutTileNothingIsWritten();
    void newTileKeptAfterStructureEdits_data();
    void newTileKeptAfterStructureEdits();
};

void TestTileSheet::rowsAndTips()
{
    Form form;
    auto* layout = qobject_cast<QFormLayout*>(form.sheet.layout());
    QVERIFY(layout);
    QStringList labels;
    for (int row = 0; row < layout->rowCount(); ++row)
        labels << qobject_cast<QLabel*>(layout->itemAt(row, QFormLayout::LabelRole)->widget())->text();
    QCOMPARE(labels,
             QStringList({ "Solid Edges", "Deadly/Harmful", "Collectible", "Climbable", "Door/Exit",
                           "Value/Weight" }));
    QCOMPARE(layout->fieldGrowthPolicy(), QFormLayout::ExpandingFieldsGrow);
    QCOMPARE(layout->rowWrapPolicy(), QFormLayout::DontWrapRows);

    // The four flags fill the high half of the byte, 16 to 128, and the edges checked further down
    // fill the low half, so together they cover 0xFF without overlap.
    const QList<std::tuple<QString, int, QString>> flags {
        { "Deadly/Harmful", 16, "Makes this tile harmful to the player" },
        { "Collectible", 32, "Tile can be picked up/removed on contact with the player" },
        { "Climbable", 64, "Tile represents a rope/ladder climbable element" },
        { "Door/Exit", 128, "May be used as a door or exit" },
    };
    for (const auto& [label, bit, tip] : flags) {
        QCheckBox* box = form.box(label);
        QVERIFY2(box, qPrintable(label));
        QCOMPARE(box->text(), QString());
        QCOMPARE(box->property("attribute").toInt(), bit);
        QCOMPARE(box->toolTip(), tip);
    }
    QCOMPARE(form.value()->minimum(), 0);
    QCOMPARE(form.value()->maximum(), 255);
    QCOMPARE(form.edgeText(), QString("Empty"));
    QStringList edges;
    QList<int> bits;
    for (int row = 0; row < form.edges()->count(); ++row) {
        edges << form.edges()->itemText(row);
        bits << form.edges()->itemData(row, Qt::UserRole + 1).toInt();
    }
    QCOMPARE(edges, QStringList({ "Top", "Right", "Bottom", "Left" }));
    // The bits do not follow the item order: Right, the second item, is 4 while Left, the last, is
    // 2. Code must read the bit from the item's data, not work it out from the row.
    QCOMPARE(bits, QList<int>({ 1, 4, 8, 2 }));
}

void TestTileSheet::clicksSetBits_data()
{
    QTest::addColumn<int>("initial");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("text");

    // Top is 0x01 and Left is 0x02, so both give 0x03. The next row clicks them in reverse and
    // expects the same text, as the summary follows the items and not the clicks.
    QTest::newRow("top and left") << 0x00 << QStringList { "Top", "Left" } << 0x03 << "Top, Left";
    QTest::newRow("left and top in item order")
        << 0x00 << QStringList { "Left", "Top" } << 0x03 << "Top, Left";
    QTest::newRow("all four") << 0x00 << QStringList { "Top", "Right", "Bottom", "Left" } << 0x0F
                              << "All Sides";
    QTest::newRow("none again") << 0x0F << QStringList { "Top", "Right", "Bottom", "Left" } << 0x00
                                << "Empty";
    // An edge click must leave the high half alone: 0xF0 with Bottom, 0x08, becomes 0xF8. The
    // later rows test the other direction, where a flag click leaves the edges and their summary
    // as they were.
    QTest::newRow("edges keep flags") << 0xF0 << QStringList { "Bottom" } << 0xF8 << "Bottom";
    QTest::newRow("deadly on 0x05") << 0x05 << QStringList { "Deadly/Harmful" } << 0x15 << "Top, Right";
    QTest::newRow("deadly on and off")
        << 0x05 << QStringList { "Deadly/Harmful", "Deadly/Harmful" } << 0x05 << "Top, Right";
    QTest::newRow("collectible") << 0x00 << QStringList { "Collectible" } << 0x20 << "Empty";
    QTest::newRow("climbable") << 0x01 << QStringList { "Climbable" } << 0x41 << "Top";
    QTest::newRow("door off") << 0x8F << QStringList { "Door/Exit" } << 0x0F << "All Sides";
}

void TestTileSheet::clicksSetBits()
{
    QFETCH(int, initial);
    QFETCH(QStringList, clicks);
    QFETCH(int, expected);
    QFETCH(QString, text);

    Tile tile;
    tile.setAttributes(initial);
    // The value is a control: attribute clicks must not disturb it, which the last check confirms.
    tile.setValue(9);
    Form form;
    form.sheet.setTile(&tile);
    for (const QString& click : clicks)
        form.click(click);
    form.edges()->hidePopup();
    QCOMPARE(tile.attributes(), expected);
    QCOMPARE(form.edgeText(), text);
    QCOMPARE(tile.value(), 9);
}

void TestTileSheet::loadingChangesNothing_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("attributes");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    // Each row starts from a tile with other bits, so the widgets really change while loading and
    // would write back if their signals got through. In the second row 0x0A, Left and Bottom,
    // gives way to 0x05, Top and Right, which flips all four edges.
    QTest::newRow("empty") << 0xFF << 0x00 << 0 << "Empty";
    QTest::newRow("top and right after left and bottom") << 0x0A << 0x05 << 17 << "Top, Right";
    QTest::newRow("all sides and flags") << 0x00 << 0xFF << 255 << "All Sides";
    QTest::newRow("flags only") << 0x0F << 0xA0 << 3 << "Empty";
    QTest::newRow("left") << 0x04 << 0x02 << 1 << "Left";
}

void TestTileSheet::loadingChangesNothing()
{
    QFETCH(int, previous);
    QFETCH(int, attributes);
    QFETCH(int, value);
    QFETCH(QString, text);

    Tile before;
    before.setAttributes(previous);
    before.setValue(200);
    Tile tile;
    tile.setAttributes(attributes);
    tile.setValue(value);
    Form form;
    // Loading one tile over another is the risky moment: a widget updated for the new tile could
    // still write into the old one, or write a half-loaded byte into the new one. Both tiles are
    // compared afterwards.
    form.sheet.setTile(&before);
    form.sheet.setTile(&tile);

    QCOMPARE(tile.attributes(), attributes);
    QCOMPARE(tile.value(), value);
    QCOMPARE(before.attributes(), previous);
    QCOMPARE(before.value(), 200);
    QCOMPARE(form.edgeText(), text);
    QCOMPARE(form.value()->value(), value);
    QCOMPARE(form.box("Deadly/Harmful")->isChecked(), bool(attributes & 0x10));
    QCOMPARE(form.box("Collectible")->isChecked(), bool(attributes & 0x20));
    QCOMPARE(form.box("Climbable")->isChecked(), bool(attributes & 0x40));
    QCOMPARE(form.box("Door/Exit")->isChecked(), bool(attributes & 0x80));

    // Edits now reach only the new tile.
    form.click("Door/Exit");
    QCOMPARE(tile.attributes(), attributes ^ 0x80);
    QCOMPARE(before.attributes(), previous);
}

void TestTileSheet::valueIsStoredWithinByte()
{
    Tile tile;
    Form form;
    form.sheet.setTile(&tile);
    QSpinBox* box = form.value();
    box->setFocus();
    // Ctrl+A selects the old text, so the digits typed next replace it instead of being added to
    // it.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "255");
    QCOMPARE(tile.value(), 255);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(tile.value(), 255);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "300");
    // 300 does not fit the box's range. The check leaves open which number the box settles on and
    // insists just on the limit of 255.
    QVERIFY(tile.value() <= 255);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "0");
    QCOMPARE(tile.value(), 0);
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(tile.value(), 0);
    QCOMPARE(tile.attributes(), 0);
}

void TestTileSheet::summaryKeptAfterLoading()
{
    Tile first;
    first.setAttributes(0x01);
    Tile second;
    second.setAttributes(0x09);
    Form form;
    form.sheet.setTile(&first);
    form.sheet.setTile(&second);
    QCOMPARE(form.edgeText(), QString("Top, Bottom"));
    // Loading a tile leaves the list's own wiring alone: moving its current
    // item still keeps the summary in the text field.
    CheckList* list = form.edges();
    const QPoint inside = list->rect().center();
    // An angle delta of -120 is one wheel notch towards the user, which moves the current item
    // from Top to Right. An ordinary editable combo box would then put "Right" in its text field;
    // this list has to keep the summary.
    QWheelEvent wheel(inside, list->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
    QCOMPARE(list->currentIndex(), 1);
    QCOMPARE(form.edgeText(), QString("Top, Bottom"));
    QCOMPARE(second.attributes(), 0x09);
}

void TestTileSheet::withoutTileNothingIsWritten()
{
    Form form;
    // Before the first tile the form edits nothing and stays as it was built.
    form.click("Deadly/Harmful");
    form.click("Top");
    form.edges()->hidePopup();
    QVERIFY(!form.sheet.tile());

    // Made with new so that it can be deleted while shown. Its bits 0x21 are Top and Collectible,
    // so the clicks made before loading must leave no trace in it.
    auto* tile = new Tile;
    tile->setAttributes(0x21);
    tile->setValue(4);
    form.sheet.setTile(tile);
    QCOMPARE(tile->attributes(), 0x21);
    delete tile;
    // Nobody calls setTile(nullptr) here: the sheet has to notice by itself that the tile is gone,
    // or the clicks below would write to freed memory.
    QVERIFY(!form.sheet.tile());
    // The deleted tile's values stay on show; changing them writes nowhere.
    QVERIFY(form.box("Collectible")->isChecked());
    form.click("Collectible");
    form.click("Bottom");
    form.edges()->hidePopup();
    form.value()->setValue(77);
    QCOMPARE(form.value()->value(), 77);
}

void TestTileSheet::newTileKeptAfterStructureEdits_data()
{
    QTest::addColumn<int>("shown");
    // The steps add up: 2 means delete then undo, 3 means delete, undo, redo. Deleting leaves
    // seven tiles and undoing brings back eight.
    QTest::addColumn<int>("steps"); // 1 delete, 2 and undo, 3 and redo

    for (int shown : { 0, 2, 5 }) {
        QTest::addRow("tile %d deleted", shown) << shown << 1;
        QTest::addRow("tile %d deleted, undone", shown) << shown << 2;
        QTest::addRow("tile %d deleted, undone, redone", shown) << shown << 3;
    }
}

void TestTileSheet::newTileKeptAfterStructureEdits()
{
    QFETCH(int, shown);
    QFETCH(int, steps);

    RecordedProject world;
    Form form;
    form.sheet.setTile(world.tiles->tile(shown));
    // The tile is deleted while the form still shows it, so the sheet holds a stale tile until the
    // next setTile.
    world.tiles->deleteTile(shown);
    QVERIFY(world.stack());
    QCOMPARE(world.stack()->count(), 1);
    if (steps >= 2)
        world.stack()->undo();
    if (steps >= 3)
        world.stack()->redo();

    // The editor shows whatever tile has that index now, as the tile window
    // does; every tile must keep its bits and value through the loading.
    QList<int> attributes;
    QList<int> values;
    for (const Tile* tile : world.tiles->tiles()) {
        attributes << tile->attributes();
        values << tile->value();
    }
    // Fetched after the last structure step, because the index may now hold a different object.
    // With tile 2 shown, the index holds 0xA5 and 30 after the delete, 0x6E and 20 after the undo,
    // and 0xA5 and 30 again after the redo.
    QPointer<Tile> now = world.tiles->tile(shown);
    form.sheet.setTile(now);
    for (int i = 0; i < world.tiles->tileCount(); ++i) {
        QCOMPARE(world.tiles->tile(i)->attributes(), attributes.at(i));
        QCOMPARE(world.tiles->tile(i)->value(), values.at(i));
    }

    // One toggle is one change of the shown tile only, and the value goes to
    // that tile alone; neither is an undo step or a notice to the views.
    QSignalSpy changed(world.tiles.data(), &TileSet::tileChanged);
    const int before = now->attributes();
    form.click("Right");
    form.edges()->hidePopup();
    QCOMPARE(now->attributes(), before ^ 0x04);
    // The stored values are multiples of ten, so 123 is a real change for any tile and the box
    // does signal it.
    form.value()->setValue(123);
    QCOMPARE(now->value(), 123);
    for (int i = 0; i < world.tiles->tileCount(); ++i) {
        if (world.tiles->tile(i) != now) {
            QCOMPARE(world.tiles->tile(i)->attributes(), attributes.at(i));
            QCOMPARE(world.tiles->tile(i)->value(), values.at(i));
        }
    }
    // Still the one step from deleteTile; undo and redo move the position in the stack, not its
    // count.
    QCOMPARE(world.stack()->count(), 1);
    QCOMPARE(changed.count(), 0);
}

// Supplies main() with a QApplication, which widgets require. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTileSheet)
#include "tst_tilesheet.moc"

/*
 * Drives the dialogs for creating, exporting and resizing a map with typed numbers and clicks.
 * MapDialog hands its result out through its own accepted signal, which record() collects into a
 * list of NewMap; the export and resize dialogs are read through their members. Ok with a bad
 * input leaves a dialog open with an error, so the tests compare things that must agree: the error
 * text, whether the dialog is still visible and whether it was accepted. The rows of sizes are
 * shared by the new map and resize tests.
 */
#include "widgets/dialogs/exportmapdialog.h"
#include "widgets/dialogs/mapdialog.h"
#include "widgets/dialogs/resizemapdialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

#include "model/tileset.h"
#include "widgets/dialogs/dialogitems.h"
#include "widgets/dialogs/dialogtesting.h"

using namespace DialogTesting;

namespace {

using TileSets = DialogItems<TileSet>;

// The two limits apply separately: 4097 by 32 is only 131104 cells but too wide, while 1024 by
// 1024 is exactly 1048576 cells and passes.
const QString TooLarge
    = QStringLiteral("A map can be at most 4096 cells wide or high and hold at most 1048576 cells");

// What MapDialog::accepted carried.
struct NewMap
{
    QString name;
    QUuid tileSet;
    // A copy, so it stays readable after the emission has ended.
    QSize size;
};

// The size travels by reference, so the arguments are taken in a direct
// connection while the emission lasts.
void record(MapDialog& dialog, QList<NewMap>& made)
{
    // The dialog is also the context object, so the connection goes with it. made is captured by
    // reference and must exist whenever the dialog emits.
    QObject::connect(&dialog, &MapDialog::accepted, &dialog,
                     [&made](const QString& name, const QUuid& id, QSize& size) {
                         made.append({ name, id, size });
                     });
}

// The tests rely on the order: the width box comes first, the height box second.
QList<QSpinBox*> spinBoxes(const QDialog& dialog)
{
    return dialog.findChildren<QSpinBox*>();
}

// The arrow buttons in their grid, row by row.
QList<QAbstractButton*> arrows(const ResizeMapDialog& dialog)
{
    // The buttons come in the order they were added to the group; resizeAnchorGrid() checks that
    // this matches their places on screen.
    return dialog.findChild<QButtonGroup*>()->buttons();
}

// What the map view does before it opens the resize dialog.
void prepare(ResizeMapDialog& dialog, const QSize& mapSize)
{
    dialog._currentWidth->setText(QString::number(mapSize.width()));
    dialog._currentHeight->setText(QString::number(mapSize.height()));
    // A spin box clamps its value to its range, so the minimum goes in before the value.
    dialog._width->setMinimum(1);
    dialog._height->setMinimum(1);
    dialog._width->setValue(mapSize.width());
    dialog._height->setValue(mapSize.height());
    dialog.open();
}

} // namespace

class TestMapDialogs : public QObject
{
    Q_OBJECT

private slots:
    void newMapChecksInOrder_data();
    void newMapChecksInOrder();
    void newMapSizes_data();
    void newMapSizes();
    void newMapSizePersists();
    void exportNeedsOneChoice_data();
    void exportNeedsOneChoice();
    void resizeAnchorGrid();
    void resizeAnchorPersists();
    void resizeSizes_data();
    void resizeSizes();
};

void TestMapDialogs::newMapChecksInOrder_data()
{
    QTest::addColumn<QStringList>("tileSets");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    const QStringList one = { QStringLiteral("Ground") };
    // Both inputs are missing and the name is reported, which fixes the order of the two checks.
    QTest::newRow("no name, no tile set") << QStringList() << QString() << QStringLiteral("Name is required");
    QTest::newRow("no name") << one << QString() << QStringLiteral("Name is required");
    QTest::newRow("no tile set") << QStringList() << QStringLiteral("Level 1")
                                 << QStringLiteral("Select a tile set");
    // Blanks count as a name and are handed on untrimmed; an empty error column means that the
    // dialog accepts.
    QTest::newRow("three blanks") << one << QStringLiteral("   ") << QString();
}

void TestMapDialogs::newMapChecksInOrder()
{
    QFETCH(QStringList, tileSets);
    QFETCH(QString, name);
    QFETCH(QString, error);
    // The dialog gets guarded pointers only; sets owns the tile sets and has to outlive their use.
    const TileSets sets(tileSets);
    MapDialog dialog(nullptr);
    QList<NewMap> made;
    record(dialog, made);
    dialog.show(sets.list);
    QVERIFY(waitShown(dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Create a new Map"));
    QCOMPARE(dialog.findChild<QLineEdit*>()->placeholderText(), QStringLiteral("Map Name"));
    type(dialog.findChild<QLineEdit*>(), name);
    clickOk(dialog);
    QCOMPARE(shownError(dialog), error);
    QCOMPARE(dialog.isVisible(), !error.isEmpty());
    QCOMPARE(made.size(), error.isEmpty() ? 1 : 0);
    if (!made.isEmpty()) {
        QCOMPARE(made.first().name, name);
        QCOMPARE(made.first().tileSet, sets.owned.front()->id());
        QCOMPARE(made.first().size, QSize(40, 32));
    }
}

void TestMapDialogs::newMapSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("fits");
    QTest::newRow("widest") << QSize(4096, 256) << true;
    QTest::newRow("most cells") << QSize(1024, 1024) << true;
    QTest::newRow("too wide") << QSize(4097, 32) << false;
    // 1025 * 1024 is 1049600 cells: each side is allowed, the product is not.
    QTest::newRow("too many cells") << QSize(1025, 1024) << false;
    QTest::newRow("largest offered") << QSize(9999, 9999) << false;
}

void TestMapDialogs::newMapSizes()
{
    QFETCH(QSize, size);
    QFETCH(bool, fits);
    const TileSets sets({ QStringLiteral("Ground"), QStringLiteral("Sky") });
    MapDialog dialog(nullptr);
    QList<NewMap> made;
    record(dialog, made);
    dialog.show(sets.list);
    QVERIFY(waitShown(dialog));
    type(dialog.findChild<QLineEdit*>(), QStringLiteral("Level"));
    // The second entry, so that the id compared below cannot come from a dialog that reports the
    // first whatever is chosen.
    choose(dialog.findChild<QComboBox*>(), QStringLiteral("Sky"));
    const QList<QSpinBox*> boxes = spinBoxes(dialog);
    QCOMPARE(boxes.size(), 2);
    typeNumber(boxes.at(0), size.width());
    typeNumber(boxes.at(1), size.height());
    clickOk(dialog);

    QCOMPARE(shownError(dialog), fits ? QString() : TooLarge);
    QCOMPARE(dialog.isVisible(), !fits);
    QCOMPARE(made.size(), fits ? 1 : 0);
    if (fits) {
        QCOMPARE(made.first().size, size);
        QCOMPARE(made.first().tileSet, sets.owned.back()->id());
    }
}

void TestMapDialogs::newMapSizePersists()
{
    const TileSets sets({ QStringLiteral("Ground") });
    MapDialog dialog(nullptr);
    QList<NewMap> made;
    record(dialog, made);
    dialog.show(sets.list);
    QVERIFY(waitShown(dialog));
    typeNumber(spinBoxes(dialog).at(0), 64);
    typeNumber(spinBoxes(dialog).at(1), 48);
    type(dialog.findChild<QLineEdit*>(), QStringLiteral("One"));
    clickOk(dialog);

    // Showing again clears the name and fills the list of tile sets anew instead of adding to it,
    // while the size typed before stays.
    dialog.show(sets.list);
    QVERIFY(waitShown(dialog));
    QVERIFY(dialog.findChild<QLineEdit*>()->text().isEmpty());
    QCOMPARE(dialog.findChild<QComboBox*>()->count(), 1);
    type(dialog.findChild<QLineEdit*>(), QStringLiteral("Two"));
    clickOk(dialog);
    QCOMPARE(made.size(), 2);
    QCOMPARE(made.at(1).name, QStringLiteral("Two"));
    QCOMPARE(made.at(1).size, QSize(64, 48));
}

void TestMapDialogs::exportNeedsOneChoice_data()
{
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("map data") << QStringList { QStringLiteral("Export Map Data") };
    QTest::newRow("palette data only") << QStringList { QStringLiteral("Export Palette Data") };
    QTest::newRow("tile and palette data")
        << QStringList { QStringLiteral("Export Tile Data"), QStringLiteral("Export Palette Data") };
}

void TestMapDialogs::exportNeedsOneChoice()
{
    QFETCH(QStringList, checked);
    ExportMapDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Export Map Data"));
    // The map view runs the dialog with exec(); the boxes are clicked and Ok
    // pressed from inside its loop, which is left in any case.
    const auto drive = [&] {
        QVERIFY(waitShown(dialog));
        for (QCheckBox* box : { dialog._mapData, dialog._tileData, dialog._paletteData })
            QVERIFY(!box->isChecked());
        for (const QString& text : checked)
            click(child<QCheckBox>(dialog, text));
        clickOk(dialog);
        if (dialog.isVisible()) {
            QCOMPARE(shownError(dialog), QStringLiteral("At least one option must be chosen"));
            click(child<QPushButton>(dialog, QStringLiteral("Cancel")));
        }
    };
    // Queued before exec(), whose loop then runs it. The checks sit in drive because a failed
    // QVERIFY only returns from the function around it: control comes back here, and a dialog
    // still open is closed so that exec() can return.
    QTimer::singleShot(0, &dialog, [&] {
        drive();
        // -1 is neither Rejected nor Accepted, so a run cut short also fails the comparison of the
        // result.
        if (dialog.isVisible())
            dialog.done(-1);
    });
    const int result = dialog.exec();
    QCOMPARE(result, int(checked.isEmpty() ? QDialog::Rejected : QDialog::Accepted));
    QCOMPARE(dialog._mapData->isChecked(), checked.contains(QStringLiteral("Export Map Data")));
    QCOMPARE(dialog._tileData->isChecked(), checked.contains(QStringLiteral("Export Tile Data")));
    QCOMPARE(dialog._paletteData->isChecked(), checked.contains(QStringLiteral("Export Palette Data")));
}

void TestMapDialogs::resizeAnchorGrid()
{
    ResizeMapDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Resize Map"));
    QCOMPARE(dialog._alignment, 0x84);
    QCOMPARE(dialog._currentWidth->text(), QStringLiteral("0"));
    // Each id is a Qt::Alignment value, one horizontal flag (1 left, 4 centre, 2 right) plus one
    // vertical flag (0x20 top, 0x80 centre, 0x40 bottom): 0x21 is top left, 0x84 the centre, 0x42
    // bottom right.
    const QList<int> ids = { 0x21, 0x24, 0x22, 0x81, 0x84, 0x82, 0x41, 0x44, 0x42 };
    const QList<QAbstractButton*> buttons = arrows(dialog);
    QCOMPARE(buttons.size(), ids.size());
    auto* group = dialog.findChild<QButtonGroup*>();
    QVERIFY(group->exclusive());
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(group->id(buttons.at(i)), ids.at(i));
        QCOMPARE(buttons.at(i)->isChecked(), ids.at(i) == int(Qt::AlignCenter));
        QCOMPARE(buttons.at(i)->size(), QSize(32, 32));
        QVERIFY(!buttons.at(i)->icon().isNull());
    }

    prepare(dialog, QSize(40, 32));
    QVERIFY(waitShown(dialog));
    // Laid out three to a row, top-left first.
    for (int i = 1; i < buttons.size(); ++i) {
        const QPoint previous = buttons.at(i - 1)->pos();
        const QPoint here = buttons.at(i)->pos();
        // Button 3 starts the second row, so it must lie below button 2 and to its left; button 4
        // must lie right of button 3 at the same height.
        if (i % 3)
            QVERIFY(here.x() > previous.x() && here.y() == previous.y());
        else
            QVERIFY(here.y() > previous.y() && here.x() < previous.x());
    }
    // Every arrow clicked chooses its alignment.
    for (int i = 0; i < buttons.size(); ++i) {
        click(buttons.at(i));
        QCOMPARE(dialog._alignment, ids.at(i));
        QVERIFY(buttons.at(i)->isChecked());
    }
}

void TestMapDialogs::resizeAnchorPersists()
{
    ResizeMapDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    prepare(dialog, QSize(40, 32));
    QVERIFY(waitShown(dialog));
    QCOMPARE(dialog._currentWidth->text(), QStringLiteral("40"));
    QCOMPARE(dialog._currentHeight->text(), QStringLiteral("32"));
    click(arrows(dialog).last());
    // 66 is 0x42, bottom right, the last id of the grid.
    QCOMPARE(dialog._alignment, 66);
    clickOk(dialog);
    QCOMPARE(accepted.count(), 1);

    // Opening again with another map size replaces the numbers but leaves the chosen arrow.
    prepare(dialog, QSize(50, 20));
    QVERIFY(waitShown(dialog));
    QVERIFY(arrows(dialog).last()->isChecked());
    QCOMPARE(dialog._alignment, 66);
    QCOMPARE(dialog._width->value(), 50);
}

void TestMapDialogs::resizeSizes_data()
{
    // Must come first: it adds the columns that the two rows below fill, along with the rows for
    // the new map dialog.
    newMapSizes_data();
    QTest::newRow("smallest") << QSize(1, 1) << true;
    QTest::newRow("largest the boxes take") << QSize(65535, 65535) << false;
}

void TestMapDialogs::resizeSizes()
{
    QFETCH(QSize, size);
    QFETCH(bool, fits);
    ResizeMapDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    prepare(dialog, QSize(40, 32));
    QVERIFY(waitShown(dialog));
    typeNumber(dialog._width, size.width());
    typeNumber(dialog._height, size.height());
    // Shows that the boxes took the numbers unclamped; otherwise an oversized row would test a
    // smaller map than it names.
    QCOMPARE(QSize(dialog._width->value(), dialog._height->value()), size);
    clickOk(dialog);
    QCOMPARE(shownError(dialog), fits ? QString() : TooLarge);
    QCOMPARE(dialog.isVisible(), !fits);
    QCOMPARE(accepted.count(), fits ? 1 : 0);
}

// Makes the QApplication and runs the tests. The moc file is included after it because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestMapDialogs)
#include "tst_mapdialogs.moc"

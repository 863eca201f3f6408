/*
 * Checks Qt's meta-object data for the interface enums, so that a renumbered, renamed or
 * unregistered enumerator is noticed. ToolButton is compared in full, and three other enums by one
 * sample value each.
 */
#include "widgets/quorvaneui.h"

#include <QMetaEnum>
#include <QtTest>

// The user interface's enums must keep their values (they are stored in
// clipboards and used as tool ids) and print their names.
class TestUiEnums : public QObject
{
    Q_OBJECT

private slots:
    void toolButtonValues()
    {
        const QMetaEnum e = QMetaEnum::fromType<Quorvane::Ui::ToolButton>();
        const char* names[]
            = { "Draw",          "Line",     "Rectangle",   "RectangleFill", "Circle",       "CircleFill",
                "Select",        "Paste",    "Fill",        "Pick",          "_end_toggles", "Resize",
                "Grid",          "ZoomIn",   "ZoomOut",     "RotateCW",      "RotateCCW",    "MoveUp",
                "MoveDown",      "MoveLeft", "MoveRight",   "Cut",           "Copy",         "Crop",
                "Erase",         "Flip",     "Mirror",      "PaintPalette",  "Open",         "Save",
                "AnimPlay",      "AnimStop", "ExpandToFit", "PlaceAnim",     "PlaceSprite",  "ShrinkToFit",
                "ToggleViewport" };
        // A new enumerator fails here until the list is extended. The loop then requires the
        // values to run from 0 to 36 without gaps in this order; _end_toggles, for example, must
        // be 10.
        QCOMPARE(e.keyCount(), 37);
        for (int i = 0; i < 37; ++i)
            QCOMPARE(e.valueToKey(i), names[i]);
    }

    void namedValues_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("type") << QByteArray("ImageType") << 4 << QByteArray("Undefined");
        QTest::newRow("direction") << QByteArray("Direction") << 8 << QByteArray("NorthWest");
        QTest::newRow("popover") << QByteArray("DialogPosition") << 4 << QByteArray("Below");
    }

    void namedValues()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, value);
        QFETCH(QByteArray, key);
        const QMetaObject& mo = Quorvane::Ui::staticMetaObject;
        const int i = mo.indexOfEnumerator(name.constData());
        // indexOfEnumerator() returns -1 for an enum the namespace does not register.
        QVERIFY2(i >= 0, "enum not registered");
        QCOMPARE(QByteArray(mo.enumerator(i).valueToKey(value)), key);
    }

    void printedByName()
    {
        QString printed;
        QDebug(&printed) << Quorvane::Ui::PlaceSprite;
        // Looks for the name within the text, as QDebug may add a scope or spacing around it.
        QVERIFY(printed.contains("PlaceSprite"));
    }
};

// No widgets are created, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestUiEnums)
#include "tst_uienums.moc"

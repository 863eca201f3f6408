#include "editors/support/showneditor.h"
#include "widgets/toolpalette.h"

#include <QSignalSpy>
#include <QStyleFactory>
#include <QtTest>

using namespace Quorvane::Ui;

class TestToolKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keysAfterAClick_data();
    void keysAfterAClick();
};

void TestToolKeys::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestToolKeys::keysAfterAClick_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("tools"); // what each key reaches, in turn

    const QList<int> pixelKeys { Qt::Key_G, Qt::Key_F, Qt::Key_P, Qt::Key_D, Qt::Key_S, Qt::Key_G };
    const QList<int> pixelTools { Grid, Fill, Pick, Draw, Select, Grid };
    QTest::newRow("tile editor") << "tile editor" << pixelKeys << pixelTools;
    QTest::newRow("sprite window") << "sprite window" << pixelKeys << pixelTools;
    QTest::newRow("image editor") << "image editor"
                                  << QList<int> { Qt::Key_F, Qt::Key_L, Qt::Key_R,     Qt::Key_C,
                                                  Qt::Key_P, Qt::Key_D, Qt::Key_Minus, Qt::Key_Equal }
                                  << QList<int> {
                                         Fill, Line, Rectangle, Circle, Pick, Draw, ZoomOut, ZoomIn
                                     };
    const QList<int> zoomKeys { Qt::Key_Equal, Qt::Key_Minus };
    const QList<int> zoomTools { ZoomIn, ZoomOut };
    QTest::newRow("sprite editor view") << "sprite editor view" << zoomKeys << zoomTools;
    QTest::newRow("block editor") << "block editor" << zoomKeys << zoomTools;
}

// After a click into the editor's canvas, each tool key sent to whatever
// has the focus reaches the palette: a drawing tool becomes the checked one,
// a toggle flips, a one-shot action runs.
void TestToolKeys::keysAfterAClick()
{
    QFETCH(QString, editor);
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, tools);
    EditorTest::ShownEditor e(editor);
    QVERIFY(e.palette && e.clicked);
    QVERIFY(e.clicked->isVisible());
    QTest::mouseClick(e.clicked, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QVERIFY2(e.widget->isAncestorOf(focus) || focus == e.widget.get(), focus->metaObject()->className());
    QSignalSpy reached(e.palette, &ToolPalette::actionActivated);

    for (int i = 0; i < keys.size(); ++i) {
        const auto tool = ToolButton(tools.at(i));
        QAction* action = e.palette->action(tool);
        QVERIFY(action);
        const bool wasChecked = action->isChecked();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(keys.at(i)));
        QVERIFY2(reached.size() == i + 1, qPrintable(QStringLiteral("key %1 reached nothing").arg(i)));
        QCOMPARE(reached.at(i).at(0).value<ToolButton>(), tool);
        if (tool < _end_toggles)
            QVERIFY(action->isChecked());
        else if (action->isCheckable())
            QCOMPARE(action->isChecked(), !wasChecked);
    }
}

QTEST_MAIN(TestToolKeys)
#include "tst_toolkeys.moc"

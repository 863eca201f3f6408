#include "editors/image/view.h"
#include "model/palette.h"
#include "model/project.h"
#include "shell/mainwindow.h"
#include "shell/support/quietconfig.h"
#include "shell/support/shelltestsupport.h"
#include "widgets/colour/colourpalettelayout.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

// The cell that shows a palette entry, or a null rectangle when no cell
// does.
QRect cellOfEntry(const ColourPalette* colours, int index)
{
    const ColourPaletteLayout layout = colours->layoutNow();
    for (int column = 0; column < layout.columns(); ++column)
        for (int row = 0; row < layout.rows(); ++row)
            if (layout.entry(column, row) == index)
                return QRect(layout.cellOrigin(column, row), layout.cellSize());
    return QRect();
}

// The corner of the cell not shown as the picker in the window (cut off by
// the window's edge, a scroll area's viewport or a neighbour), or a null
// string when the whole cell is.
QString hiddenCorner(ColourPalette* picker, const QRect& cell)
{
    QWidget* window = picker->window();
    const QRect inside = cell.adjusted(1, 1, -1, -1);
    for (const QPoint& corner : { inside.topLeft(), inside.topRight(), inside.bottomLeft(), inside.bottomRight() }) {
        QWidget* hit = window->childAt(picker->mapTo(window, corner));
        if (hit != picker)
            return QStringLiteral("(%1, %2) of the picker lies under %3")
                .arg(corner.x())
                .arg(corner.y())
                .arg(hit ? hit->metaObject()->className() : "nothing");
    }
    return QString();
}

} // namespace

class TestColourColumn : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ShellTest::freshQuietConfig();
    }

    void lastColourCanBePicked_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280 x 800") << QSize(1280, 800);
        QTest::newRow("1024 x 768") << QSize(1024, 768);
    }

    // In the default layout of a laptop-sized main window the image editor's
    // last colour can be clicked once the column is scrolled to its end, and
    // becomes the fore colour.
    void lastColourCanBePicked()
    {
        QFETCH(QSize, size);
        MainWindow window;
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        emit window._menuBar.fileMenu().newProject("Game");
        Project* project = window._projects.project();
        QVERIFY(project);
        const QPointer<Palette> colours = project->createPalette(CreateAction::DefaultPalette, "colours");
        const QPointer<Image> image
            = project->createImage(Quorvane::ImageMode::Layer2_256x192, "pic", colours->id());
        window._documents.setActiveImageEditor(image->id());
        QApplication::processEvents();
        QCOMPARE(window.size(), size);
        auto* view = qobject_cast<ImageEditor::View*>(window._tabs.currentWidget());
        QVERIFY(view);
        ColourPalette* picker = view->colourPalette();

        for (QWidget* w = picker->parentWidget(); w != nullptr; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w))
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        const QRect last = cellOfEntry(picker, 255);
        QVERIFY(!last.isNull());
        const QString hidden = hiddenCorner(picker, last);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
        QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, last.center());
        QCOMPARE(picker->primaryIndex(), 255);
        QCOMPARE(view->canvas()->requestedInk(), 255);
    }
};

QUORVANE_SHELL_TEST_MAIN(TestColourColumn)
#include "tst_colourcolumn.moc"

/*
 * Checks what the user sees around a map import: a progress box while a picture is cut, and a
 * message when an import is refused. A MapImportProgress is attached to a MapImport before it
 * runs, and its box appears only once there are cells to process. The static run() takes project,
 * path and a callback, and passes a refusal's reason to that callback as well as returning the
 * result. The last test drives the message box by itself, without an import.
 */
#include "model/project.h"
#include "shell/project/importincompletebox.h"
#include "shell/project/mapimport.h"
#include "shell/project/mapimportprogress.h"
#include "shell/support/shelltestsupport.h"

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A picture of four different 8 x 8 tiles side by side, 4 x 3 cells.
QImage fourTiles()
{
    // A pixel is red where its column in the tile is less than tile number plus row. Row 0 of tile
    // 3 has three red pixels, row 0 of tile 0 none. The tiles hold 28, 36, 43 and 49 red pixels,
    // so no turning or mirroring makes two of them equal.
    QImage image(32, 24, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x % 8) < (x / 8) + (y % 8) ? qRgb(255, 0, 0) : qRgb(0, 0, 0));
    return image;
}

} // namespace

class TestMapImportProgress : public QObject
{
    Q_OBJECT

private slots:
    void pictureImportShowsItsProgressBox();
    void tileProjectNeedsNoProgressBox();
    void refusalReachesTheHook_data();
    void refusalReachesTheHook();
    void nothingHappensWithoutAProject();
    void importIncompleteBoxShowsTheReason();

private:
    // One folder serves all the test functions. Each test that needs cells.png saves it itself, so
    // none relies on another having run first.
    QTemporaryDir _dir;
};

void TestMapImportProgress::pictureImportShowsItsProgressBox()
{
    const QString path = _dir.filePath(QStringLiteral("cells.png"));
    QVERIFY(fourTiles().save(path));
    Project project;
    // Declared before the progress object, which holds its address, and so destroyed after it.
    MapImport import(&project);
    MapImportProgress progress(&import);
    QVERIFY(!progress.dialog());
    // The box exists before the first cell is reported.
    bool boxWhileCutting = true;
    // The &= makes a single report without a box stick, however many later ones have it.
    connect(&import, &MapImport::processed, this, [&] { boxWhileCutting &= progress.dialog() != nullptr; });
    QVERIFY(import.run(path).succeeded());

    QProgressDialog* dialog = progress.dialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->labelText(), QStringLiteral("Processing image"));
    QCOMPARE(dialog->minimum(), 0);
    // The range counts cells, not distinct tiles: 32 / 8 by 24 / 8 is 4 x 3 = 12, though only four
    // tiles differ.
    QCOMPARE(dialog->maximum(), 12);
    QVERIFY(boxWhileCutting);
    // Each cell sets the number finished before it; the last sets 11.
    QCOMPARE(dialog->value(), 11);
    // Parentless, so only application-modal keeps the main window from
    // closing the project while the box runs the event loop.
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QVERIFY(!dialog->parentWidget());
    // Without a push button the box offers no way to cancel the import.
    QVERIFY(!dialog->findChild<QPushButton*>());
}

void TestMapImportProgress::tileProjectNeedsNoProgressBox()
{
    // The four files are all missing: the legacy reader refuses, and no
    // picture is cut.
    Project project;
    MapImport import(&project);
    MapImportProgress progress(&import);
    // The suffix is in capitals, and the reason shows that it still selects the reader of the
    // four-file set.
    const MapImportResult result = import.run(_dir.filePath(QStringLiteral("absent.NXB")));
    QCOMPARE(result.reason, QStringLiteral("Some of the required files are missing"));
    QVERIFY(!progress.dialog());
}

void TestMapImportProgress::refusalReachesTheHook_data()
{
    QTest::addColumn<QString>("file");
    // An empty list stands for an import that must succeed without calling the hook.
    QTest::addColumn<QStringList>("reasons");
    QTest::newRow("picture") << "cells.png" << QStringList();
    QTest::newRow("unreadable picture") << "missing.png" << QStringList { "Could not read the image file" };
    QTest::newRow("legacy set") << "missing.nxm" << QStringList { "Some of the required files are missing" };
}

void TestMapImportProgress::refusalReachesTheHook()
{
    QFETCH(QString, file);
    QFETCH(QStringList, reasons);
    QVERIFY(fourTiles().save(_dir.filePath(QStringLiteral("cells.png"))));
    Project project;
    QStringList shown;
    const MapImportResult result = MapImportProgress::run(
        &project, _dir.filePath(file), [&shown](const QString& reason) { shown << reason; });
    // Comparing the whole list also catches a hook called twice, or called after a success.
    QCOMPARE(shown, reasons);
    QCOMPARE(result.succeeded(), reasons.isEmpty());
    // Neither refusal here may leave a map behind in the project.
    QCOMPARE(project.maps().size(), reasons.isEmpty() ? 1 : 0);
}

void TestMapImportProgress::nothingHappensWithoutAProject()
{
    const QString path = _dir.filePath(QStringLiteral("cells.png"));
    // The picture is readable, so only the null project can be why nothing is made.
    QVERIFY(fourTiles().save(path));
    int calls = 0;
    const MapImportResult result
        = MapImportProgress::run(nullptr, path, [&calls](const QString&) { ++calls; });
    QCOMPARE(calls, 0);
    // Success here means only that there was no refusal. A caller has to test the pointers before
    // using them.
    QVERIFY(result.succeeded());
    QVERIFY(!result.palette && !result.tileSet && !result.map);
}

void TestMapImportProgress::importIncompleteBoxShowsTheReason()
{
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Declared after its parent window, so it is destroyed first and the window does not delete a
    // box on the stack.
    ImportIncompleteBox box(&window);
    box.showReason(
        QStringLiteral("Cannot import the image as it would need more than 512 tiles\n600 required"));

    // open() returns at once, leaving the box up and window-modal.
    QTRY_VERIFY(box.isVisible());
    QCOMPARE(box.windowModality(), Qt::WindowModal);
    QCOMPARE(box.windowTitle(), QStringLiteral("Map Editor"));
    QCOMPARE(box.text(), QStringLiteral("Import Incomplete"));
    QCOMPARE(box.informativeText(),
             QStringLiteral("Cannot import the image as it would need more than 512 tiles\n600 required"));
    QCOMPARE(box.iconPixmap().size(), QSize(64, 64));
    box.button(QMessageBox::Ok)->click();
    QTRY_VERIFY(!box.isVisible());

    // The same box is used again after being dismissed, and the new reason must replace the old
    // one.
    box.showReason(QStringLiteral("Could not import the map data"));
    QTRY_VERIFY(box.isVisible());
    QCOMPARE(box.informativeText(), QStringLiteral("Could not import the map data"));
    box.close();
}

QUORVANE_SHELL_TEST_MAIN(TestMapImportProgress)
#include "tst_mapimportprogress.moc"

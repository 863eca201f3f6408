/*
 * Drives the main window with mouse and keys: one helper makes a map through the dialog, the other
 * checks that the tool keys work from wherever a click leaves the focus. The QtTest macros return
 * only from the helper when they fail, so the calling test runs on and has to check for failure
 * itself. A null *made tells it that no map view was found, while a failure in the last checks
 * leaves *made set.
 */
#include "shell/support/maptoolkeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include "common/hangdeadline.h"
#include "mapeditor/view.h"
#include "shell/mainwindow.h"
#include "widgets/dialogs/mapdialog.h"

using namespace Quorvane::Ui;

void newMapThroughTheDialog(MainWindow& window, const QString& name, MapEditor::View** made)
{
    *made = nullptr;
    window._menuBar.mapMenu().newMapAction()->trigger();
    MapDialog& dialog = window._menuBar.mapMenu().mapDialog();
    // The dialog's own isActiveWindow answers for its parent under styles
    // that share activation; the application's active window does not.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &dialog, HangDeadline::Milliseconds);
    // The keys go to the focus widget and not to a known field, so this also proves that the
    // dialog opens ready for typing.
    QTest::keyClicks(QApplication::focusWidget(), name);
    QAbstractButton* ok = nullptr;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        ok = button->text() == QStringLiteral("Ok") ? button : ok;
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), HangDeadline::Milliseconds);
    window.activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &window, HangDeadline::Milliseconds);
    *made = qobject_cast<MapEditor::View*>(window._tabs.currentWidget());
    QVERIFY(*made);
    QCOMPARE((*made)->_map->name(), name);
    QTRY_VERIFY_WITH_TIMEOUT((*made)->_mapGrid.isVisible(), HangDeadline::Milliseconds);
}

void checkMapToolKeys(MapEditor::View& view)
{
    const QList<QPair<Qt::Key, ToolButton>> keys
        = { { Qt::Key_S, Select },      { Qt::Key_P, Pick },       { Qt::Key_G, Grid },
            { Qt::Key_Minus, ZoomOut }, { Qt::Key_Equal, ZoomIn }, { Qt::Key_D, Draw } };
    // The spy shows which tool a key reached, including those that leave the grid's mode alone.
    QSignalSpy reached(&view._toolPalette, &MapEditor::MapToolPalette::actionActivated);
    QWidget* grid = &view._mapGrid;
    QToolButton* button = view._toolPalette.button(ExpandToFit);
    QVERIFY(button && button->isVisible());
    // The two clicks cover focus in the grid and focus after using a tool button, where keys could
    // get lost.
    for (QWidget* clicked : { grid, static_cast<QWidget*>(button) }) {
        QTest::mouseClick(clicked, Qt::LeftButton, Qt::NoModifier, clicked->rect().center());
        QWidget* focus = QApplication::focusWidget();
        // Focus outside the view would send the keys to some other widget.
        QVERIFY2(focus && (focus == &view || view.isAncestorOf(focus)),
                 focus ? focus->metaObject()->className() : "no focus");
        for (const auto& [key, tool] : keys) {
            // Cleared for each key, so that the count of one below also catches a key that is
            // handled twice.
            reached.clear();
            QTest::keyClick(QApplication::focusWidget(), key);
            QVERIFY2(reached.size() == 1,
                     qPrintable(QStringLiteral("%1 after a click on %2 reached nothing")
                                    .arg(QKeySequence(key).toString(), clicked->metaObject()->className())));
            QCOMPARE(reached.first().at(0).value<ToolButton>(), tool);
            if (tool == Select || tool == Pick || tool == Draw)
                QCOMPARE(view._mapGrid.mode(), tool);
        }
    }
}

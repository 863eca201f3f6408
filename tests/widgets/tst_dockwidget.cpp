/*
 * Checks a dock whose _stack holds two pages: the placeholder label at index 0 and the scroll area
 * for the content at index 1. The tests switch pages, replace the content, and send mouse events
 * to see where a context menu request and the focus end up. A dock on its own is enough for the
 * pages; the two mouse tests put it into a shown main window, which has a menu and a focus of its
 * own to compete with.
 */
#include "widgets/dockwidget.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

class TestDockWidget : public QObject
{
    Q_OBJECT

private slots:
    void newDockShowsEmptyPlaceholder();
    void pagesSwitch_data();
    void pagesSwitch();
    void contentWidgetReplacesAndDeletesPrevious();
    void rightClickOnlyEmitsSignal();
    void clickOnEmptyContentFocusesDock();
};

void TestDockWidget::newDockShowsEmptyPlaceholder()
{
    DockWidget dock(nullptr);
    QCOMPARE(dock.widget(), dock._stack.data());
    QCOMPARE(dock._stack->count(), 2);
    QCOMPARE(dock._stack->widget(0), dock._placeholder.data());
    QCOMPARE(dock._stack->widget(1), dock._scrollArea.data());
    QCOMPARE(dock._stack->currentIndex(), 0);
    QCOMPARE(dock._placeholder->text(), QString());
    QCOMPARE(dock._placeholder->alignment(), Qt::AlignCenter);
    QCOMPARE(dock._placeholder->foregroundRole(), QPalette::PlaceholderText);
    QVERIFY(dock._scrollArea->widgetResizable());
    QCOMPARE(dock.features(),
             QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                 | QDockWidget::DockWidgetFloatable);
    QCOMPARE(dock.contentsMargins(), QMargins());
    QCOMPARE(dock.focusPolicy(), Qt::ClickFocus);
    QCOMPARE(dock._scrollArea->focusProxy(), &dock);
}

// Each letter is one call, in order: c for showContent(), p for showPlaceholder(). The last one
// decides, so "cpc" ends on page 1.
void TestDockWidget::pagesSwitch_data()
{
    QTest::addColumn<QString>("calls");
    QTest::addColumn<int>("page");

    QTest::newRow("content") << "c" << 1;
    QTest::newRow("content twice") << "cc" << 1;
    QTest::newRow("placeholder when shown") << "p" << 0;
    QTest::newRow("content then placeholder") << "cp" << 0;
    QTest::newRow("back and forth") << "cpc" << 1;
}

void TestDockWidget::pagesSwitch()
{
    QFETCH(QString, calls);
    QFETCH(int, page);

    DockWidget dock(nullptr);
    // Text and content are in place before the calls, so the checks at the end can tell if
    // switching changed them.
    dock.setPlaceholderText("No sprites selected");
    auto* content = new QWidget;
    dock.setContentWidget(content);
    for (QChar call : calls) {
        if (call == 'c') {
            dock.showContent();
        } else {
            dock.showPlaceholder();
        }
    }
    QCOMPARE(dock._stack->currentIndex(), page);
    QCOMPARE(dock._stack->currentWidget(),
             page == 0 ? static_cast<QWidget*>(dock._placeholder) : static_cast<QWidget*>(dock._scrollArea));
    // Switching leaves the text and the content alone.
    QCOMPARE(dock._placeholder->text(), QString("No sprites selected"));
    QCOMPARE(dock._scrollArea->widget(), content);
}

void TestDockWidget::contentWidgetReplacesAndDeletesPrevious()
{
    DockWidget dock(nullptr);
    dock.showContent();
    QCOMPARE(dock._stack->currentIndex(), 1);
    QCOMPARE(dock._scrollArea->widget(), nullptr);

    // A QPointer turns null when its widget is deleted, which shows below that setting the second
    // widget deletes the first at once, without an event loop.
    QPointer<QWidget> first = new QWidget;
    dock.setContentWidget(first);
    QCOMPARE(dock._scrollArea->widget(), first.data());
    // The scroll area reparents the widget to its viewport and so owns it.
    QCOMPARE(first->parentWidget(), dock._scrollArea->viewport());

    auto* second = new QWidget;
    dock.setContentWidget(second);
    QCOMPARE(dock._scrollArea->widget(), second);
    QVERIFY(first.isNull());
}

void TestDockWidget::rightClickOnlyEmitsSignal()
{
    QMainWindow window;
    auto* dock = new DockWidget(&window);
    dock->setPlaceholderText("No tile set selected");
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QSignalSpy spy(dock, &QWidget::customContextMenuRequested);
    QCOMPARE(dock->contextMenuPolicy(), Qt::CustomContextMenu);
    const QPoint point = dock->_placeholder->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, dock->_placeholder->mapToGlobal(point));
    // The label doesn't take the event, so it travels up to the dock, whose custom policy turns it
    // into the signal. If it got past the dock, the main window would open its own menu of docks
    // and tool bars.
    QApplication::sendEvent(dock->_placeholder, &event);
    QCOMPARE(spy.count(), 1);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        QVERIFY(!(qobject_cast<QMenu*>(widget) && widget->isVisible()));
    }
}

void TestDockWidget::clickOnEmptyContentFocusesDock()
{
    QMainWindow window;
    auto* focusTaker = new QPushButton("elsewhere", &window);
    window.setCentralWidget(focusTaker);
    auto* dock = new DockWidget(&window);
    auto* content = new QWidget;
    content->setMinimumSize(50, 50);
    dock->setContentWidget(content);
    dock->showContent();
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The button holds the focus first, so that the dock has to win it by the click.
    focusTaker->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), focusTaker);
    // Plain content takes no focus itself; the click passes up to the scroll area, whose focus
    // proxy is the dock.
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_COMPARE(QApplication::focusWidget(), dock);
}

QTEST_MAIN(TestDockWidget)
#include "tst_dockwidget.moc"

/*
 * Checks a style that keeps some standard icons of its base style instead of making them anew.
 * Fusion created directly serves as the reference: icons are compared with it pixel by pixel, and
 * a whole window drawn under either style must look alike. Whether a kept icon is the same one is
 * read from QIcon::cacheKey(), which two separately made icons don't share.
 */
#include "widgets/cachediconstyle.h"

#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QtTest>

namespace {

QImage pictureOf(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage();
}

} // namespace

class TestCachedIconStyle : public QObject
{
    Q_OBJECT

private slots:
    void iconsAreTheBaseStylesMadeOnce_data();
    void iconsAreTheBaseStylesMadeOnce();
    void otherIconsPassThrough();
    void docksAndToolBarsDrawTheSame();
};

// Seven pixmaps in two directions make 14 rows, as an icon may depend on the direction.
void TestCachedIconStyle::iconsAreTheBaseStylesMadeOnce_data()
{
    QTest::addColumn<int>("pixmap");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    for (const QStyle::StandardPixmap pixmap :
         { QStyle::SP_TitleBarNormalButton, QStyle::SP_TitleBarCloseButton, QStyle::SP_DockWidgetCloseButton,
           QStyle::SP_TitleBarMinButton, QStyle::SP_TitleBarMaxButton, QStyle::SP_ToolBarHorizontalExtensionButton,
           QStyle::SP_ToolBarVerticalExtensionButton }) {
        for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft })
            QTest::addRow("%d %s", int(pixmap), direction == Qt::LeftToRight ? "ltr" : "rtl")
                << int(pixmap) << direction;
    }
}

void TestCachedIconStyle::iconsAreTheBaseStylesMadeOnce()
{
    QFETCH(int, pixmap);
    QFETCH(Qt::LayoutDirection, direction);
    const auto standard = QStyle::StandardPixmap(pixmap);
    QVERIFY(CachedIconStyle::isCached(standard));
    CachedIconStyle style(QStringLiteral("Fusion"));
    // QStyleFactory::create() leaves the style to its caller, hence the unique_ptr.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QStyleOption option;
    option.direction = direction;

    const QIcon first = style.standardIcon(standard, &option);
    QVERIFY(!first.isNull());
    QCOMPARE(pictureOf(first), pictureOf(fusion->standardIcon(standard, &option)));
    // Asked again, with or without an option, the same icon comes back.
    QCOMPARE(style.standardIcon(standard, &option).cacheKey(), first.cacheKey());
    // Without an option the widget is what tells the direction; left at its default, the
    // right-to-left rows could ask for the other icon.
    QWidget widget;
    widget.setLayoutDirection(direction);
    QCOMPARE(style.standardIcon(standard, nullptr, &widget).cacheKey(), first.cacheKey());
}

void TestCachedIconStyle::otherIconsPassThrough()
{
    CachedIconStyle style(QStringLiteral("Fusion"));
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const QStyle::StandardPixmap pixmap : { QStyle::SP_ArrowBack, QStyle::SP_MessageBoxWarning }) {
        QVERIFY(!CachedIconStyle::isCached(pixmap));
        QStyleOption rtl;
        rtl.direction = Qt::RightToLeft;
        QCOMPARE(pictureOf(style.standardIcon(pixmap, &rtl)), pictureOf(fusion->standardIcon(pixmap, &rtl)));
    }
    // The arrow that follows the direction is not taken from the other one.
    QStyleOption ltr;
    QStyleOption rtl;
    rtl.direction = Qt::RightToLeft;
    QVERIFY(pictureOf(style.standardIcon(QStyle::SP_ArrowBack, &ltr))
            != pictureOf(style.standardIcon(QStyle::SP_ArrowBack, &rtl)));
}

// A window with a dock and a tool bar too narrow for its actions looks the
// same under the caching style as under its base.
void TestCachedIconStyle::docksAndToolBarsDrawTheSame()
{
    // Builds the window anew on each call, so it takes on the application style set just before. A
    // null image means the window was not exposed in time.
    const auto draw = [] {
        QMainWindow window;
        auto* dock = new QDockWidget(QStringLiteral("Dock"), &window);
        window.addDockWidget(Qt::LeftDockWidgetArea, dock);
        auto* bar = new QToolBar(&window);
        // Twenty actions don't fit into 300 pixels, which brings out the extension button, one of
        // the cached icons.
        for (int i = 0; i < 20; ++i)
            bar->addAction(QStringLiteral("Action %1").arg(i));
        window.addToolBar(bar);
        window.resize(300, 200);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return QImage();
        return window.grab().toImage();
    };
    // The application takes ownership of the style and deletes it when the next one is set.
    QApplication::setStyle(new CachedIconStyle(QStringLiteral("Fusion")));
    const QImage ours = draw();
    QApplication::setStyle(QStringLiteral("Fusion"));
    const QImage base = draw();
    // Two null images would compare equal, so a window that failed to show both times has to be
    // caught here.
    QVERIFY(!ours.isNull());
    QCOMPARE(ours, base);
}

QTEST_MAIN(TestCachedIconStyle)
#include "tst_cachediconstyle.moc"

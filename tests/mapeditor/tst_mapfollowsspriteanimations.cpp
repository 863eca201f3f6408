// The map grid draws its placed sprite animations as their banks hold them
// now: an edit made in the bank's animation editor, shown beside the map,
// reaches the map's picture on the screen. In the main window the map and
// that editor are tabs of one widget and never on the screen together, so
// the window's own table sees these edits only as they are undone; here
// every kind of edit is seen as it is made.
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

#include <memory>

#include "common/settledwait.h"
#include "common/shownpicture.h"
#include "editors/sprite/spriteeditorview.h"
#include "mapeditor/mapgrid.h"
#include "model/animationframe.h"
#include "model/palette.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "support/mapfixture.h"

using MapTest::Fixture;

namespace {

constexpr int Delay = 5;
// The map clock: with two frames of five ticks each it shows the first
// frame; the edits below make it show another picture.
constexpr qint64 Ticks = 10;

QImage spritePicture(int sprite)
{
    QImage image(16, 16, QImage::Format_Indexed8);
    image.setColorCount(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, uint((x / 2 + y * (sprite + 2)) % 16 + 1));
    return image;
}

} // namespace

class TestMapFollowsSpriteAnimations : public QObject
{
    Q_OBJECT

private slots:
    void editSeenOnTheMap_data();
    void editSeenOnTheMap();
};

void TestMapFollowsSpriteAnimations::editSeenOnTheMap_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("frame cell flipped") << "flipped";
    QTest::newRow("animation widened") << "widened";
    QTest::newRow("animation slowed") << "slowed";
    QTest::newRow("frame added") << "frame added";
    QTest::newRow("frame deleted") << "frame deleted";
    QTest::newRow("animation deleted") << "animation deleted";
}

void TestMapFollowsSpriteAnimations::editSeenOnTheMap()
{
    QFETCH(QString, edit);

    // A bank of two sprites with a two-frame animation, placed on the map.
    Fixture f(QSize(10, 8), 16, QSize(640, 480), true);
    QVERIFY(QTest::qWaitForWindowExposed(f.grid.get()));
    const QPointer<SpriteBank> bank
        = f.project->createSpriteBank(Quorvane::EightBit, "Hero", f.palette->id());
    QVERIFY(bank);
    while (bank->spriteCount() < 2)
        bank->addSprite();
    for (int i = 0; i < 2; ++i)
        bank->setImage(i, spritePicture(i));
    const QPointer<SpriteAnim> walk = bank->createAnimation();
    walk->setName("Walk");
    walk->setSize(QSize(2, 1));
    walk->setDelay(Delay);
    walk->addFrame();
    for (int frame = 0; frame < 2; ++frame) {
        for (int column = 0; column < 2; ++column) {
            AnimationFrame::Cell cell;
            cell.key = walk->keyAt((frame + column) % 2);
            QVERIFY(walk->frame(frame)->setCell(0, column, cell));
        }
    }
    Map::PlacedSprite placed;
    placed.bank = bank->id();
    placed.animation = walk->id();
    placed.x = 24;
    placed.y = 24;
    f.map->sprites() = { placed };
    f.grid->setSpriteBanks({ bank });
    f.grid->setSpriteTicks(Ticks);
    f.grid->update();

    // The bank's animation editor beside the map, on the animation.
    SpriteEditor::View editor(bank);
    editor.resize(900, 600);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QListWidget* list = editor.animationList()->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(editor.animationList()->itemFor(walk->id())).center());
    QCOMPARE(editor.frameEditor()->animation(), walk.data());

    QWidget* grid = f.grid.get();
    const QRect shown = MapTest::belowStatusText(grid);
    QVERIFY(SettledWait::until(
        [&] { return ShownPicture::of(grid, shown) == ShownPicture::painted(grid, shown); }));
    const QImage before = ShownPicture::of(grid, shown);

    const auto step = [](QSpinBox* box) {
        auto* text = box->findChild<QLineEdit*>();
        QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
        QTest::keyClick(box, Qt::Key_Up);
    };
    if (edit == "flipped") {
        const int cell = editor.frameEditor()->cellSize();
        QTest::mouseClick(editor.frameEditor(), Qt::LeftButton, {}, QPoint(cell / 2, cell / 2));
        editor.toolPalette()->action(Quorvane::Ui::Flip)->trigger();
        QVERIFY(walk->frame(0)->cell(0, 0).flip);
    } else if (edit == "widened") {
        step(editor.toolBar()->widthBox());
        QCOMPARE(walk->width(), 3);
    } else if (edit == "slowed") {
        step(editor.toolBar()->delayBox());
        QCOMPARE(walk->delay(), Delay + 1);
    } else if (edit == "frame added") {
        editor.controls()->action(AnimationControlWidget::AddFrame)->trigger();
        QCOMPARE(walk->frameCount(), 3);
    } else if (edit == "frame deleted") {
        editor.controls()->action(AnimationControlWidget::DeleteFrame)->trigger();
        QCOMPARE(walk->frameCount(), 1);
    } else {
        QTest::mouseClick(editor.animationList()->deleteButton(), Qt::LeftButton);
        QVERIFY(bank->animations().isEmpty());
    }

    // The edit shows on the map, and the map shows it without being told.
    QVERIFY(ShownPicture::painted(grid, shown) != before);
    QVERIFY2(SettledWait::until(
                 [&] { return ShownPicture::of(grid, shown) == ShownPicture::painted(grid, shown); }),
             "the map on the screen still shows the animation as it was");
}

QTEST_MAIN(TestMapFollowsSpriteAnimations)
#include "tst_mapfollowsspriteanimations.moc"

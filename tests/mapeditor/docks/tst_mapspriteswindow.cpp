/*
 * Tests MapSpritesWindow, whose selector offers sprite banks in a combo and lists the animations
 * and sprites of the chosen bank. Banks come in through setSpriteBanks; the tests then edit a
 * bank, offer other banks or click rows, and check the lists, labels and signals. Two rules run
 * through them: choosing a sprite and choosing an animation exclude each other, and a repaint of a
 * sprite must not disturb the chosen row. Where a Fixture supplies the project, it is declared
 * before the window and so outlives it.
 */
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include "mapeditor/docks/mapspriteswindow.h"
#include "mapeditor/support/mapfixture.h"
#include "model/palette.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"

using MapTest::Fixture;

namespace {

// An 8-bit bank of `count` sprites, sprite i filled with colour 10 + i.
QPointer<SpriteBank> makeBank(Fixture& f, const QString& name, int count)
{
    // The loop below only tops the bank up to `count`, so it works whether or not a new bank
    // already holds sprites. Surplus sprites would stay.
    QPointer<SpriteBank> bank = f.project->createSpriteBank(Quorvane::EightBit, name, f.palette->id());
    while (bank->spriteCount() < count)
        bank->addSprite();
    for (int i = 0; i < count; ++i) {
        QImage image(16, 16, QImage::Format_Indexed8);
        image.setColorTable(f.palette->colourTable());
        image.fill(uint(10 + i));
        bank->setImage(i, image);
    }
    return bank;
}

// The click goes to the viewport because visualItemRect uses its coordinates. The window must be
// on screen, or the row has no useful rectangle.
void clickRow(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// RGB32 gives both sides of a comparison one format; 16 by 16 is the size of the sprites makeBank
// draws.
QImage iconImage(const QListWidgetItem* item)
{
    return item->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_RGB32);
}

// Rendered from the bank and taken through QPixmap and RGB32 like iconImage, so a difference
// between the two means different pixels and not a different conversion.
QImage spriteImage(const SpriteBank& bank, int index)
{
    return QPixmap::fromImage(bank.renderSprite(index, 0, false, false, false))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestMapSpritesWindow : public QObject
{
    Q_OBJECT

private slots:
    void noBanks();
    void bankWithoutAnimations();
    void bankKeptByName_data();
    void bankKeptByName();
    void spriteAndAnimationChoices();
    void paintingKeepsRow();
};

// An empty list of banks must look the same as a window that was never given any: page 0, with
// only the message left in the selector.
void TestMapSpritesWindow::noBanks()
{
    MapSpritesWindow window(nullptr);
    QCOMPARE(window.objectName(), QStringLiteral("MapSpritesWindow"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Map Sprites"));
    QCOMPARE(window._placeholder->text(), QStringLiteral("No sprite banks"));
    QCOMPARE(window._stack->currentIndex(), 0);

    window.setSpriteBanks({});
    SpriteAnimSelector* selector = window.selector();
    QCOMPARE(window._stack->currentIndex(), 0);
    QCOMPARE(selector->messageLabel()->text(), QStringLiteral("No sprite banks"));
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for all of
    // them, as this window is never shown.
    QVERIFY(!selector->messageLabel()->isHidden());
    QVERIFY(selector->animationList()->isHidden());
    QVERIFY(selector->animationsLabel()->isHidden());
    QVERIFY(selector->spritesLabel()->isHidden());
    QVERIFY(selector->spriteList()->isHidden());
}

// With a bank but no animations the selector is on page 1, and the message stands in for the
// animation list alone: its heading and the sprites stay.
void TestMapSpritesWindow::bankWithoutAnimations()
{
    Fixture f;
    const QPointer<SpriteBank> bank = makeBank(f, QStringLiteral("plain"), 3);
    MapSpritesWindow window(nullptr);
    window.setSpriteBanks({ bank });
    SpriteAnimSelector* selector = window.selector();
    QCOMPARE(window._stack->currentIndex(), 1);
    QCOMPARE(selector->messageLabel()->text(), QStringLiteral("No animations in this bank"));
    QVERIFY(!selector->messageLabel()->isHidden());
    QVERIFY(selector->animationList()->isHidden());
    QVERIFY(!selector->animationsLabel()->isHidden());
    QCOMPARE(selector->spriteList()->count(), 3);
    // Sprites are labelled with their index counted from 0, so the third one reads "2".
    QCOMPARE(selector->spriteList()->item(2)->text(), QStringLiteral("2"));
    QVERIFY(!selector->spriteList()->isHidden());

    // An animation added to the bank replaces the message with the list.
    const QPointer<SpriteAnim> animation = bank->createAnimation();
    QVERIFY(selector->messageLabel()->isHidden());
    QVERIFY(!selector->animationList()->isHidden());
    QCOMPARE(selector->animationList()->list()->count(), 1);
    QCOMPARE(selector->animationList()->list()->item(0)->text(), animation->name());

    window.setSpriteBanks({});
    QCOMPARE(window._stack->currentIndex(), 0);
}

// Bank "b" is on show before the new banks are offered. It stays on show if it is among them;
// otherwise the first one offered, "c", takes over.
void TestMapSpritesWindow::bankKeptByName_data()
{
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("shown");
    QTest::newRow("same banks reordered") << QStringList { "b", "c", "a" } << "b";
    QTest::newRow("shown bank gone") << QStringList { "c", "a" } << "c";
}

void TestMapSpritesWindow::bankKeptByName()
{
    QFETCH(QStringList, offered);
    QFETCH(QString, shown);
    Fixture f;
    QHash<QString, QPointer<SpriteBank>> banks;
    // Bank "b" gets five sprites and the others two, so the sprite count shows whether the rows
    // changed along with the combo.
    for (const char* name : { "a", "b", "c" })
        banks.insert(name, makeBank(f, name, qstrcmp(name, "b") == 0 ? 5 : 2));
    MapSpritesWindow window(nullptr);
    window.setSpriteBanks({ banks["a"], banks["b"], banks["c"] });
    SpriteAnimSelector* selector = window.selector();
    // The banks were handed over as a, b, c, so index 1 is "b".
    selector->bankCombo()->setCurrentIndex(1);
    QCOMPARE(selector->spriteList()->count(), 5);

    QList<QPointer<SpriteBank>> list;
    for (const QString& name : offered)
        list.append(banks[name]);
    window.setSpriteBanks(list);
    // In the reordered case "b" goes from index 1 to index 0. A window that kept the index instead
    // of the bank would show "c".
    QCOMPARE(selector->bankCombo()->currentText(), shown);
    QCOMPARE(selector->spriteList()->count(), banks[shown]->spriteCount());

    // A bank left out no longer reaches the selector.
    if (!offered.contains("b")) {
        // The dropped bank grows from five sprites to six while the rows must stay at the two of
        // "c".
        banks["b"]->addSprite();
        QCOMPARE(selector->spriteList()->count(), banks[shown]->spriteCount());
    }
}

void TestMapSpritesWindow::spriteAndAnimationChoices()
{
    Fixture f;
    const QPointer<SpriteBank> bank = makeBank(f, QStringLiteral("bank"), 5);
    const QPointer<SpriteAnim> animation = bank->createAnimation();
    MapSpritesWindow window(nullptr);
    window.resize(300, 600);
    window.setSpriteBanks({ bank });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SpriteAnimSelector* selector = window.selector();
    // Both spies watch the window, so the selector's choices must be passed on through it to be
    // counted.
    QSignalSpy sprites(&window, &MapSpritesWindow::spriteChosen);
    QSignalSpy animations(&window, &MapSpritesWindow::selectionChanged);
    QListWidget* animationList = selector->animationList()->list();

    clickRow(animationList, 0);
    QCOMPARE(animations.count(), 1);
    clickRow(selector->spriteList(), 3);
    QCOMPARE(sprites.count(), 1);
    // The signal carries the id of the bank and the index of the sprite within it.
    QCOMPARE(sprites.at(0).at(0).toUuid(), bank->id());
    QCOMPARE(sprites.at(0).at(1).toInt(), 3);
    // The animation row is cleared silently: its count stays at 1, so listeners hear of the sprite
    // only.
    QVERIFY(!animationList->currentItem());
    QCOMPARE(animations.count(), 1);

    // The same row can be chosen again because the sprite click cleared it.
    clickRow(animationList, 0);
    QCOMPARE(animations.count(), 2);
    QCOMPARE(animations.at(1).at(0).value<QPointer<SpriteAnim>>().data(), animation.data());
    // Row -1 means no sprite is current, and clearing it must not announce a sprite choice either.
    QCOMPARE(selector->spriteList()->currentRow(), -1);
    QCOMPARE(sprites.count(), 1);
}

void TestMapSpritesWindow::paintingKeepsRow()
{
    Fixture f;
    const QPointer<SpriteBank> bank = makeBank(f, QStringLiteral("bank"), 4);
    MapSpritesWindow window(nullptr);
    window.resize(300, 600);
    window.setSpriteBanks({ bank });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    SpriteAnimSelector* selector = window.selector();
    QListWidget* list = selector->spriteList();
    clickRow(list, 2);
    // Created after the click, so a count of 0 below means the repaint emitted nothing.
    QSignalSpy sprites(&window, &MapSpritesWindow::spriteChosen);
    QCOMPARE(iconImage(list->item(0)), spriteImage(*bank, 0));
    const QImage before = iconImage(list->item(0));

    QImage image(16, 16, QImage::Format_Indexed8);
    image.setColorTable(f.palette->colourTable());
    // Sprite 0 was filled with colour 10, so 99 must change its icon.
    image.fill(uint(99));
    bank->setImage(0, image);

    QCOMPARE(list->count(), 4);
    // Rebuilding the rows instead of updating the one icon could lose this row or announce a
    // choice nobody made.
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(sprites.count(), 0);
    QCOMPARE(iconImage(list->item(0)), spriteImage(*bank, 0));
    QVERIFY(iconImage(list->item(0)) != before);
}

// The test class lives in this source file, so its moc output is included here, after the
// declaration.
QTEST_MAIN(TestMapSpritesWindow)
#include "tst_mapspriteswindow.moc"

/*
 * Drives an AnimationListWidget by method calls, button clicks and context-menu events, then
 * compares its rows, icons, check states and emitted signals with the animations in the model.
 * Each test builds its own widget, and most pair it with a fresh PalettedBank declared first, so
 * the widget is destroyed before the bank its animations came from. Changes travel two ways: model
 * edits such as a rename must reach the matching row, and user actions must come back out as
 * signals, counted by spies. A spy is usually created after the setup, so that its count covers
 * only the step being tested.
 */
#include "editors/animation/animationlistwidget.h"

#include "editors/support/editortestsupport.h"
#include "model/spriteanim.h"
#include "model/spritebank.h"
#include "model/tileanimation.h"

#include <QSignalSpy>
#include <QStyleFactory>
#include <QtTest>

using AnimationEditor::AnimationListWidget;

namespace {

// Every bank the program shows draws in a palette.
struct PalettedBank : SpriteBank
{
    PalettedBank()
        : SpriteBank(Quorvane::EightBit, nullptr)
    {
        // Members are initialised before the constructor body runs, so the palette already exists
        // here although it is declared further down.
        setPalette(palette.get());
    }
    // Owned by this struct; the bank gets only the raw pointer. Tests read the same object to work
    // out the colours they expect.
    std::unique_ptr<Palette> palette = EditorTest::distinctPalette();
};

// Names the animation before the caller adds it to a list, which matters because the list sorts by
// text on addition. The QPointer result turns null if the animation is deleted, so it never
// dangles.
QPointer<SpriteAnim> namedAnimation(SpriteBank& bank, const QString& name)
{
    QPointer<SpriteAnim> animation = bank.createAnimation();
    animation->setName(name);
    return animation;
}

// Collects the texts in row order, so one comparison checks both the names and the sorting.
QStringList texts(const QListWidget* list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result.append(list->item(row)->text());
    return result;
}

// Opens the list's context menu over its first item (or its empty area) and
// chooses an entry with the keyboard.
void chooseFromContextMenu(AnimationListWidget& widget, const QString& entry)
{
    // The popup choice is arranged before the event is sent, because the menu opens while
    // sendEvent is still running. Callers read the signal counts as soon as this function returns.
    QListWidget* list = widget.list();
    const QPoint at = list->count() ? list->visualItemRect(list->item(0)).center() : QPoint(5, 5);
    EditorTest::chooseInNextPopup(&widget, entry);
    // Positions are in viewport coordinates, since an item view handles mouse and menu events on
    // its viewport and not on the outer frame.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
}

} // namespace

// Qt Test runs the private slots in the order of declaration. The rows of options_data feed
// options, which runs once per row with a new widget each time.
class TestAnimationListWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void options_data();
    void options();
    void detailedText();
    void thumbnailIsTheAnimationsOwn();
    void sortsOnAdditionOnly();
    void deleteButtonFollowsCurrentItem();
    void addAnimationMakesCurrentOnRequest();
    void removingCurrentItemReportsNext();
    void contextMenuEntries();
    void buttonsRequest();
    void refreshesOnFrameAdded();
    void framelessAnimationListed();
    void vanishedAnimationIsSkipped();
};

void TestAnimationListWidget::initTestCase()
{
    // A fixed style keeps the button and icon checks independent of the desktop the test runs on.
    // QApplication takes ownership of the style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

void TestAnimationListWidget::options_data()
{
    // The options are combined bits. Rows 3 and 7 differ only by the value 4, and only row 7
    // expects a second text line, so that bit alone turns on the frame count and size.
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("buttons");
    QTest::addColumn<QStringList>("menu");
    QTest::addColumn<QString>("text");
    QTest::newRow("0: list only") << 0 << false << QStringList() << "Walk";
    QTest::newRow("3: block editor") << 3 << true << QStringList { "Add", "Delete", "Clone" } << "Walk";
    // A newly created sprite animation already has one frame of one cell, hence "1 frame(s) [1x1]"
    // without any call to addFrame.
    QTest::newRow("7: sprite editor")
        << 7 << true << QStringList { "Add", "Delete", "Clone" } << "Walk\n1 frame(s) [1x1]";
}

void TestAnimationListWidget::options()
{
    QFETCH(int, options);
    QFETCH(bool, buttons);
    QFETCH(QStringList, menu);
    QFETCH(QString, text);
    PalettedBank bank;
    AnimationListWidget widget(options);
    widget.addAnimation(namedAnimation(bank, QStringLiteral("Walk")), false);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Without the option the accessors return null. Counting the child buttons as well shows that
    // none was created and merely left unreported.
    QCOMPARE(widget.addButton() != nullptr, buttons);
    QCOMPARE(widget.deleteButton() != nullptr, buttons);
    QCOMPARE(widget.findChildren<QPushButton*>().size(), buttons ? 2 : 0);
    if (buttons) {
        QCOMPARE(widget.addButton()->toolTip(), QStringLiteral("Add a new animation"));
        QCOMPARE(widget.deleteButton()->toolTip(), QStringLiteral("Delete the selected animation"));
        QCOMPARE(widget.addButton()->size(), QSize(32, 32));
        QVERIFY(widget.addButton()->text().isEmpty());
        QVERIFY(!widget.addButton()->icon().isNull());
    }
    QStringList entries;
    for (QAction* action : widget.contextMenu()->actions())
        entries.append(action->text());
    QCOMPARE(entries, menu);
    // A list without menu entries keeps Qt's default policy, so it never asks for a custom menu
    // that would be empty.
    QCOMPARE(widget.list()->contextMenuPolicy(),
             menu.isEmpty() ? Qt::DefaultContextMenu : Qt::CustomContextMenu);
    QCOMPARE(widget.list()->iconSize(), QSize(48, 48));
    QCOMPARE(widget.list()->item(0)->text(), text);
    // The tool tip holds the plain name in all rows, including the one whose text has the extra
    // line.
    QCOMPARE(widget.list()->item(0)->toolTip(), QStringLiteral("Walk"));
}

void TestAnimationListWidget::detailedText()
{
    PalettedBank bank;
    QPointer<SpriteAnim> walk = namedAnimation(bank, QStringLiteral("Walk"));
    walk->setSize(QSize(2, 3));
    // These three come on top of the frame the animation was created with, which gives the 4
    // expected below.
    for (int i = 0; i < 3; ++i)
        walk->addFrame();
    // A name with place markers in it. If the text were built by chained arg() calls with the name
    // filled in first, the later values would land inside the name; the expected text keeps it
    // intact.
    QPointer<SpriteAnim> odd = namedAnimation(bank, QStringLiteral("100%2 %1"));
    AnimationListWidget widget(7);
    widget.addAnimation(walk, false);
    widget.addAnimation(odd, false);
    QListWidgetItem* item = widget.itemFor(walk->id());
    QCOMPARE(item->text(), QStringLiteral("Walk\n4 frame(s) [2x3]"));
    QCOMPARE(item->toolTip(), QStringLiteral("Walk"));
    // The row carries the animation's id as user data, the same id that itemFor takes.
    QCOMPARE(item->data(Qt::UserRole).toUuid(), walk->id());
    QCOMPARE(widget.itemFor(odd->id())->text(), QStringLiteral("100%2 %1\n1 frame(s) [1x1]"));
    // An id the list does not know yields null, so callers have to check the result.
    QCOMPARE(widget.itemFor(QUuid::createUuid()), nullptr);
}

void TestAnimationListWidget::thumbnailIsTheAnimationsOwn()
{
    PalettedBank bank;
    const auto& palette = bank.palette;
    // Written before the animation is added, so the first icon is already rendered from it. A new
    // animation's cell shows sprite 0, the one replaced here.
    bank.setImage(0, EditorTest::indexedImage(QSize(16, 16), 77, palette.get()));
    QPointer<SpriteAnim> animation = namedAnimation(bank, QStringLiteral("One"));
    AnimationListWidget widget;
    widget.addAnimation(animation, false);
    const QImage shown = widget.itemFor(animation->id())->icon().pixmap(QSize(48, 48)).toImage();
    const QImage expected = animation->thumbnail(QSize(48, 48));
    QCOMPARE(shown.size(), expected.size());
    // Tolerance 0 asks for an exact match. The icon is compared with the animation's own thumbnail
    // and then with the palette, so an error shared by icon and thumbnail still fails.
    QVERIFY(EditorTest::closeColour(shown.pixel(24, 24), expected.pixel(24, 24), 0));
    QVERIFY(EditorTest::closeColour(shown.pixel(24, 24), palette->colour(77).rgb(), 0));
}

void TestAnimationListWidget::sortsOnAdditionOnly()
{
    PalettedBank bank;
    AnimationListWidget widget;
    QPointer<SpriteAnim> run = namedAnimation(bank, QStringLiteral("Run"));
    QPointer<SpriteAnim> idle = namedAnimation(bank, QStringLiteral("Idle"));
    QPointer<SpriteAnim> jump = namedAnimation(bank, QStringLiteral("Jump"));
    for (SpriteAnim* animation : { run.data(), idle.data(), jump.data() })
        widget.addAnimation(animation, false);
    QCOMPARE(texts(widget.list()), (QStringList { "Idle", "Jump", "Run" }));
    idle->setName(QStringLiteral("Zoom"));
    // The rename changes the text in place: "Zoom" stays in row 0, where "Idle" was, so a row does
    // not jump away while its animation is being renamed.
    QCOMPARE(texts(widget.list()), (QStringList { "Zoom", "Jump", "Run" }));
    widget.addAnimation(namedAnimation(bank, QStringLiteral("Kick")), false);
    // Adding "Kick" sorts the whole list again, and only now does "Zoom" move to the end.
    QCOMPARE(texts(widget.list()), (QStringList { "Jump", "Kick", "Run", "Zoom" }));
}

void TestAnimationListWidget::deleteButtonFollowsCurrentItem()
{
    PalettedBank bank;
    AnimationListWidget widget(AnimationListWidget::ShowButtons);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QPointer<SpriteAnim> walk = namedAnimation(bank, QStringLiteral("Walk"));
    widget.addAnimation(walk, false);
    // Adding with false leaves the list without a current item, so there is nothing to delete yet.
    QVERIFY(!widget.deleteButton()->isEnabled());
    QTest::mouseClick(widget.list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      widget.list()->visualItemRect(widget.list()->item(0)).center());
    QVERIFY(widget.deleteButton()->isEnabled());
    QCOMPARE(widget.currentAnimation(), walk.data());
    QSignalSpy selected(&widget, &AnimationListWidget::selectedItemChanged);
    widget.clear();
    QVERIFY(!widget.deleteButton()->isEnabled());
    QCOMPARE(widget.list()->count(), 0);
    // Clearing reports the lost current item once, with a null animation, which is how listeners
    // learn that nothing is selected.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).value<Animation*>(), nullptr);
    // Cleared: the animation's changes no longer reach the list.
    walk->setName(QStringLiteral("Other"));
    QCOMPARE(widget.itemFor(walk->id()), nullptr);
}

void TestAnimationListWidget::addAnimationMakesCurrentOnRequest()
{
    PalettedBank bank;
    AnimationListWidget widget(7);
    QSignalSpy selected(&widget, &AnimationListWidget::selectedItemChanged);
    QPointer<SpriteAnim> first = namedAnimation(bank, QStringLiteral("B"));
    widget.addAnimation(first, false);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(widget.list()->currentItem(), nullptr);
    QCOMPARE(widget.currentAnimation(), nullptr);
    QPointer<SpriteAnim> second = namedAnimation(bank, QStringLiteral("A"));
    widget.addAnimation(second, true);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).value<Animation*>(), second.data());
    QCOMPARE(widget.currentAnimation(), second.data());
    // "A" was added second but sorts above "B". The current item moves along with its row, and the
    // single signal counted above shows that sorting adds no further ones.
    QCOMPARE(widget.list()->currentRow(), 0);
    QVERIFY(widget.deleteButton()->isEnabled());
}

void TestAnimationListWidget::removingCurrentItemReportsNext()
{
    PalettedBank bank;
    AnimationListWidget widget(3);
    QPointer<SpriteAnim> a = namedAnimation(bank, QStringLiteral("A"));
    QPointer<SpriteAnim> b = namedAnimation(bank, QStringLiteral("B"));
    widget.addAnimation(a, false);
    widget.addAnimation(b, false);
    // Made current before the spy exists, so the counts below start at the first removal.
    widget.list()->setCurrentRow(0);
    QSignalSpy selected(&widget, &AnimationListWidget::selectedItemChanged);
    widget.removeAnimation(a->id());
    QCOMPARE(texts(widget.list()), QStringList { "B" });
    // Removing the current row makes "B" current and reports it exactly once, not first as null
    // and then as "B".
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).value<Animation*>(), b.data());
    // The removed animation is no longer followed.
    a->setName(QStringLiteral("A2"));
    QCOMPARE(texts(widget.list()), QStringList { "B" });
    widget.removeAnimation(b->id());
    // With the last row gone there is no next item, so the signal carries null and the delete
    // button goes off.
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.at(1).at(0).value<Animation*>(), nullptr);
    QVERIFY(!widget.deleteButton()->isEnabled());
    // An unknown id is ignored and emits nothing.
    widget.removeAnimation(QUuid::createUuid());
    QCOMPARE(selected.count(), 2);
}

void TestAnimationListWidget::contextMenuEntries()
{
    PalettedBank bank;
    AnimationListWidget widget(7);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QSignalSpy added(&widget, &AnimationListWidget::addRequested);
    QSignalSpy removed(&widget, &AnimationListWidget::removeRequested);
    QSignalSpy cloned(&widget, &AnimationListWidget::cloneRequested);

    // Without a selection Clone does nothing, Delete still asks.
    chooseFromContextMenu(widget, QStringLiteral("Clone"));
    QCOMPARE(cloned.count(), 0);
    chooseFromContextMenu(widget, QStringLiteral("Delete"));
    QCOMPARE(removed.count(), 1);
    chooseFromContextMenu(widget, QStringLiteral("Add"));
    QCOMPARE(added.count(), 1);

    QPointer<SpriteAnim> walk = namedAnimation(bank, QStringLiteral("Walk"));
    widget.addAnimation(walk, true);
    chooseFromContextMenu(widget, QStringLiteral("Clone"));
    QCOMPARE(cloned.count(), 1);
    QCOMPARE(cloned.at(0).at(0).value<Animation*>(), walk.data());
    // The earlier counts are unchanged, so choosing Clone emitted only its own signal.
    QCOMPARE(removed.count(), 1);
    QCOMPARE(added.count(), 1);
}

void TestAnimationListWidget::buttonsRequest()
{
    AnimationListWidget widget(AnimationListWidget::ShowButtons);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QSignalSpy added(&widget, &AnimationListWidget::addRequested);
    QSignalSpy removed(&widget, &AnimationListWidget::removeRequested);
    QTest::mouseClick(widget.addButton(), Qt::LeftButton);
    QCOMPARE(added.count(), 1);
    QCOMPARE(removed.count(), 0);
    // The list is empty, so the button is off and would swallow the click. Enabling it by hand
    // shows that it asks for removal even without a current item.
    widget.deleteButton()->setEnabled(true);
    QTest::mouseClick(widget.deleteButton(), Qt::LeftButton);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(added.count(), 1);
}

void TestAnimationListWidget::refreshesOnFrameAdded()
{
    PalettedBank bank;
    const auto& palette = bank.palette;
    bank.addSprite();
    bank.setImage(1, EditorTest::indexedImage(QSize(16, 16), 200, palette.get()));
    QPointer<SpriteAnim> walk = namedAnimation(bank, QStringLiteral("Walk"));
    AnimationListWidget widget(7);
    widget.addAnimation(walk, false);
    // The pointer is used after each change below, so refreshes have to update this item and not
    // replace it.
    QListWidgetItem* item = widget.itemFor(walk->id());
    walk->addFrame();
    emit walk->contentChanged();
    QCOMPARE(item->text(), QStringLiteral("Walk\n2 frame(s) [1x1]"));
    // A cell write announced by the frame re-renders the thumbnail.
    const auto centre = [&] {
        // Asks the item for its icon anew on every call, because an icon fetched earlier would
        // keep the old picture.
        return item->icon().pixmap(QSize(48, 48)).toImage().pixel(24, 24);
    };
    // The new frame did not alter the picture: the thumbnail still shows the first frame, whose
    // cell shows sprite 0.
    QVERIFY(EditorTest::closeColour(centre(), palette->colour(0).rgb(), 0));
    AnimationFrame::Cell second;
    second.key = walk->keyAt(1);
    // Points the first frame at sprite 1, filled with colour 200 above. The test then emits the
    // frame's signal itself to announce the write.
    walk->frame(0)->setCell(0, 0, second);
    emit walk->frame(0)->frameChanged(walk->frame(0)->id());
    QVERIFY(EditorTest::closeColour(centre(), palette->colour(200).rgb(), 0));
    walk->setSize(QSize(3, 1));
    QCOMPARE(item->text(), QStringLiteral("Walk\n2 frame(s) [3x1]"));
}

void TestAnimationListWidget::framelessAnimationListed()
{
    // Declared before the block on purpose: the block is destroyed first and leaves its parent,
    // which would otherwise try to delete an object on the stack.
    QObject owner;
    TileAnimation block(&owner);
    block.setName(QStringLiteral("Empty"));
    // Unlike an animation made by a sprite bank, a block starts without frames.
    QCOMPARE(block.frameCount(), 0);
    AnimationListWidget widget(7);
    widget.addAnimation(&block, true);
    QListWidgetItem* item = widget.itemFor(block.id());
    QCOMPARE(item->text(), QStringLiteral("Empty\n0 frame(s) [1x1]"));
    const QImage icon = item->icon().pixmap(QSize(48, 48)).toImage();
    QCOMPARE(icon.size(), QSize(48, 48));
    // Without a frame to draw, the icon is still full size and plain dark grey; opposite corners
    // are sampled to show that it is filled.
    QCOMPARE(QColor(icon.pixel(0, 0)), QColor(32, 32, 32));
    QCOMPARE(QColor(icon.pixel(47, 47)), QColor(32, 32, 32));

    // A sprite animation whose frames a damaged file dropped answers the same.
    PalettedBank bank;
    QPointer<SpriteAnim> bare = namedAnimation(bank, QStringLiteral("Bare"));
    bare->clearFrames();
    widget.addAnimation(bare, false);
    const QImage bareIcon = widget.itemFor(bare->id())->icon().pixmap(QSize(48, 48)).toImage();
    QCOMPARE(QColor(bareIcon.pixel(24, 24)), QColor(32, 32, 32));
    QCOMPARE(widget.itemFor(bare->id())->text(), QStringLiteral("Bare\n0 frame(s) [1x1]"));
}

void TestAnimationListWidget::vanishedAnimationIsSkipped()
{
    PalettedBank bank;
    AnimationListWidget widget(7);
    QPointer<SpriteAnim> gone = namedAnimation(bank, QStringLiteral("Gone"));
    QPointer<SpriteAnim> kept = namedAnimation(bank, QStringLiteral("Kept"));
    widget.addAnimation(gone, true);
    widget.addAnimation(kept, false);
    // The id has to be read now, since after the deletion it is the only way left to find the row.
    const QUuid goneId = gone->id();
    delete gone.data();
    // Deleting the animation does not remove its row. The row stays current, yet currentAnimation
    // answers null.
    QVERIFY(widget.itemFor(goneId) != nullptr);
    QCOMPARE(widget.currentAnimation(), nullptr);
    kept->addFrame();
    widget.updateItems();
    QCOMPARE(widget.itemFor(kept->id())->text(), QStringLiteral("Kept\n2 frame(s) [1x1]"));
    // The update passes over the dead entry, which keeps its last text, and still reaches the
    // living one.
    QCOMPARE(widget.itemFor(goneId)->text(), QStringLiteral("Gone\n1 frame(s) [1x1]"));
    widget.clear();
    QCOMPARE(widget.list()->count(), 0);
}

QTEST_MAIN(TestAnimationListWidget)
#include "tst_animationlistwidget.moc"

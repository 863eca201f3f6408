/*
 * Checks a combo box whose items are check boxes and whose read-only text field sums up what is
 * checked. Item changes, whether made by the owner, through the model or by a press in the popup,
 * lead to a new overall state, which picks the text and is sent with checkStateChanged. The state
 * is 0 for nothing checked, 1 for some, 2 for all, and 3 when there are no items or one is
 * partially checked. fillSides() supplies the four items that the larger tests work on.
 */
#include "widgets/checklist.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QStyle>
#include <QWheelEvent>
#include <QtTest>

namespace {

// The solid-sides list of the tile attribute form.
QList<QStandardItem*> fillSides(CheckList& list)
{
    list.setAllCheckedText("All Sides");
    list.setNoneCheckedText("Empty");
    list.setUndeterminedText("Oook!");
    // Returned in row order, which the tests rely on: items[2] is row 2, Bottom. The second
    // argument is the value kept with the item, not its position.
    return { list.addCheckableItem("Top", 1), list.addCheckableItem("Right", 4),
             list.addCheckableItem("Bottom", 8), list.addCheckableItem("Left", 2) };
}

// Asks the style where it would draw the check box of a row. The style lays the box out from the
// option, so the check indicator and the text have to be announced in it, as a delegate would do.
// The result is in viewport coordinates, like visualRect(), and can be clicked as it is.
QPoint checkIndicatorCentre(QAbstractItemView* view, const QModelIndex& index)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = index.data().toString();
    option.checkState = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
}

} // namespace

class TestCheckList : public QObject
{
    Q_OBJECT

private slots:
    void noItemsIsUndetermined();
    void addedItemsAreUncheckedAndQuiet();
    void displayText_data();
    void displayText();
    void ownerChangesEmitOverallState();
    void textsSetAfterItemsRefreshAtOnce();
    void pressingItemsInPopupToggles();
    void clickOnCheckBoxTogglesOnce();
    void pressOnTextFieldOpensPopup();
    void textFieldNeitherSelectsNorInserts();
    void wheelAndKeysKeepTheSummary();
};

// Without items the state is 3, not 0, so the undetermined text wins although a text for nothing
// checked is set.
void TestCheckList::noItemsIsUndetermined()
{
    CheckList list;
    list.setUndeterminedText("Oook!");
    list.setNoneCheckedText("Empty");
    QCOMPARE(list.overallCheckState(), 3);
    QCOMPARE(list.lineEdit()->text(), QString("Oook!"));
    QVERIFY(list.isEditable());
    QVERIFY(list.lineEdit()->isReadOnly());
}

void TestCheckList::addedItemsAreUncheckedAndQuiet()
{
    CheckList list;
    QSignalSpy spy(&list, &CheckList::checkStateChanged);
    list.setNoneCheckedText("Empty");
    QStandardItem* item = list.addCheckableItem("Top", 1);
    QVERIFY(item);
    QCOMPARE(item->text(), QString("Top"));
    QCOMPARE(item->data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(item->data(Qt::UserRole + 1), QVariant(1));
    QCOMPARE(item->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.overallCheckState(), 0);
    QCOMPARE(list.lineEdit()->text(), QString("Empty"));
    QCOMPARE(spy.count(), 0);
}

// The states are Qt::CheckState numbers by row: 0 unchecked, 1 partially checked, 2 checked. The
// overall column has its own scale, where 1 means some items are checked; a single partial item
// gives 3, even beside three checked ones.
void TestCheckList::displayText_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("overall");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << QList<int> { 0, 0, 0, 0 } << 0 << "Empty";
    QTest::newRow("one") << QList<int> { 0, 2, 0, 0 } << 1 << "Right";
    QTest::newRow("two in row order") << QList<int> { 2, 0, 2, 0 } << 1 << "Top, Bottom";
    QTest::newRow("three") << QList<int> { 0, 2, 2, 2 } << 1 << "Right, Bottom, Left";
    QTest::newRow("all") << QList<int> { 2, 2, 2, 2 } << 2 << "All Sides";
    QTest::newRow("partial") << QList<int> { 0, 1, 0, 0 } << 3 << "Oook!";
    QTest::newRow("partial among checked") << QList<int> { 2, 2, 2, 1 } << 3 << "Oook!";
}

void TestCheckList::displayText()
{
    QFETCH(QList<int>, states);
    QFETCH(int, overall);
    QFETCH(QString, text);

    CheckList list;
    QList<QStandardItem*> items = fillSides(list);
    for (int i = 0; i < items.size(); ++i) {
        items[i]->setData(states[i], Qt::CheckStateRole);
    }
    QCOMPARE(list.overallCheckState(), overall);
    QCOMPARE(list.lineEdit()->text(), text);
}

void TestCheckList::ownerChangesEmitOverallState()
{
    CheckList list;
    QList<QStandardItem*> items = fillSides(list);
    // Created after fillSides(), so it counts check changes alone. Each of them is expected to
    // send a signal even if the overall state stays the same: the first three send 1, the fourth
    // completes the set with 2, the partial item gives 3, and unchecking it leaves three of four,
    // 1 again.
    QSignalSpy spy(&list, &CheckList::checkStateChanged);

    items[0]->setCheckState(Qt::Checked);
    items[1]->setCheckState(Qt::Checked);
    items[2]->setCheckState(Qt::Checked);
    items[3]->setCheckState(Qt::Checked);
    items[3]->setCheckState(Qt::PartiallyChecked);
    items[3]->setCheckState(Qt::Unchecked);
    QList<int> emitted;
    for (const QList<QVariant>& arguments : spy) {
        emitted.append(arguments.at(0).toInt());
    }
    QCOMPARE(emitted, (QList<int> { 1, 1, 1, 2, 3, 1 }));
    QCOMPARE(list.lineEdit()->text(), QString("Top, Right, Bottom"));
}

void TestCheckList::textsSetAfterItemsRefreshAtOnce()
{
    CheckList list;
    QStandardItem* top = list.addCheckableItem("Top", 1);
    list.addCheckableItem("Left", 2);
    // No text for state 0 has been set yet, so the field is empty.
    QCOMPARE(list.lineEdit()->text(), QString());
    list.setNoneCheckedText("Empty");
    QCOMPARE(list.lineEdit()->text(), QString("Empty"));
    top->setCheckState(Qt::Checked);
    // One of two items is checked, so this text has to wait; it shows once Left is checked too.
    list.setAllCheckedText("All Sides");
    QCOMPARE(list.lineEdit()->text(), QString("Top"));
    list.setUndeterminedText("Oook!");
    // Goes through the model by row and role instead of the item, and the summary has to follow
    // all the same.
    list.model()->setData(list.model()->index(1, 0), 2, Qt::CheckStateRole);
    QCOMPARE(list.lineEdit()->text(), QString("All Sides"));
}

void TestCheckList::pressingItemsInPopupToggles()
{
    CheckList list;
    QList<QStandardItem*> items = fillSides(list);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy spy(&list, &CheckList::checkStateChanged);

    list.showPopup();
    QAbstractItemView* view = list.view();
    // Wait for the popup before asking for row rectangles and clicking in its viewport.
    QTRY_VERIFY(view->isVisible());

    const QPoint bottom = view->visualRect(list.model()->index(2, 0)).center();
    // Press and release are sent apart to show that the press toggles and the release doesn't
    // toggle back.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, bottom);
    QCOMPARE(items[2]->checkState(), Qt::Checked);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QCOMPARE(list.lineEdit()->text(), QString("Bottom"));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, bottom);
    // Items are not selectable: the popup stays open for more toggles and the
    // text field keeps the summary.
    QVERIFY(view->isVisible());
    QCOMPARE(items[2]->checkState(), Qt::Checked);

    const QPoint top = view->visualRect(list.model()->index(0, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, top);
    QCOMPARE(list.lineEdit()->text(), QString("Top, Bottom"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, bottom);
    QCOMPARE(items[2]->checkState(), Qt::Unchecked);
    QCOMPARE(list.lineEdit()->text(), QString("Top"));

    // A partially checked item becomes checked.
    items[3]->setCheckState(Qt::PartiallyChecked);
    QCOMPARE(list.lineEdit()->text(), QString("Oook!"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(list.model()->index(3, 0)).center());
    QCOMPARE(items[3]->checkState(), Qt::Checked);
    // Top and Left are checked now, two of four, hence 1.
    QCOMPARE(spy.last().at(0).toInt(), 1);
    QVERIFY(view->isVisible());
    list.hidePopup();
}

// The item is user checkable, so Qt's standard delegate can toggle it on a release over the box,
// on top of the toggle on press. Both together would cancel out, and the item would be unchecked
// after the first click.
void TestCheckList::clickOnCheckBoxTogglesOnce()
{
    CheckList list;
    QList<QStandardItem*> items = fillSides(list);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.showPopup();
    QAbstractItemView* view = list.view();
    QTRY_VERIFY(view->isVisible());

    const QModelIndex index = list.model()->index(1, 0);
    const QPoint box = checkIndicatorCentre(view, index);
    QVERIFY(view->visualRect(index).contains(box));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box);
    QCOMPARE(items[1]->checkState(), Qt::Checked);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box);
    QCOMPARE(items[1]->checkState(), Qt::Unchecked);
    list.hidePopup();
}

void TestCheckList::pressOnTextFieldOpensPopup()
{
    CheckList list;
    fillSides(list);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(!list.view()->isVisible());
    QTest::mousePress(list.lineEdit(), Qt::LeftButton, {}, list.lineEdit()->rect().center());
    QTRY_VERIFY(list.view()->isVisible());
    list.hidePopup();
}

void TestCheckList::textFieldNeitherSelectsNorInserts()
{
    CheckList list;
    QList<QStandardItem*> items = fillSides(list);
    items[0]->setCheckState(Qt::Checked);
    items[2]->setCheckState(Qt::Checked);
    list.show();
    QApplication::setActiveWindow(&list);
    QVERIFY(QTest::qWaitForWindowActive(&list));

    list.lineEdit()->selectAll();
    QVERIFY(!list.lineEdit()->hasSelectedText());

    // Return in the text field must not turn the summary into a new item.
    list.setFocus();
    // Return goes once to the field and once to the combo box; an inserted summary would show as a
    // fifth item.
    QTest::keyClick(list.lineEdit(), Qt::Key_Return);
    QTest::keyClick(&list, Qt::Key_Return);
    QCOMPARE(list.count(), 4);
    QCOMPARE(list.overallCheckState(), 1);
    QCOMPARE(list.lineEdit()->text(), QString("Top, Bottom"));
}

void TestCheckList::wheelAndKeysKeepTheSummary()
{
    CheckList list;
    QList<QStandardItem*> items = fillSides(list);
    items[0]->setCheckState(Qt::Checked);
    list.show();
    QApplication::setActiveWindow(&list);
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QSignalSpy spy(&list, &CheckList::checkStateChanged);

    // Moving the combo box's current item checks nothing, so the text field
    // keeps summing up the checks instead of showing the item's label.
    const QPoint inside = list.rect().center();
    // A delta of -120 is one notch of the wheel and moves the current item from row 0 to row 1.
    QWheelEvent wheel(inside, list.mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&list, &wheel);
    QCOMPARE(list.currentIndex(), 1);
    QCOMPARE(list.lineEdit()->text(), QString("Top"));

    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.currentIndex(), 2);
    QCOMPARE(list.lineEdit()->text(), QString("Top"));
    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_Up);
    QCOMPARE(list.currentIndex(), 0);
    QCOMPARE(list.lineEdit()->text(), QString("Top"));

    // A change of the current item from code is held to the same rule as wheel and keys.
    list.setCurrentIndex(3);
    QCOMPARE(list.lineEdit()->text(), QString("Top"));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(items[0]->checkState(), Qt::Checked);
    for (int i = 1; i < items.size(); ++i) {
        QCOMPARE(items[i]->checkState(), Qt::Unchecked);
    }
}

QTEST_MAIN(TestCheckList)
#include "tst_checklist.moc"

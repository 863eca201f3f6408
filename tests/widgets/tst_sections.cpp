/*
 * Tests three small widgets: a section that folds its content away under a header button, a
 * heading label with room above it, and a combo box for map object types. The section tests drive
 * it through its methods and through header clicks, then check that the header's checked state,
 * its arrow and the content's visibility still agree. The combo box tests check its items first
 * and then the type its signal carries. Each test builds its own widgets, so none depends on
 * another having run.
 */
#include "widgets/expandable.h"
#include "widgets/mapobjecttypecombo.h"
#include "widgets/sectionheader.h"

#include <QFormLayout>
#include <QLabel>
#include <QtTest>

namespace {

// A content widget with a known preferred size.
class Block : public QWidget
{
public:
    using QWidget::QWidget;
    // sizeFollowsExpansion() counts on these numbers: 80 is added to the section's height, and 120
    // is the least width it may ask for.
    QSize sizeHint() const override { return QSize(120, 80); }
};

// Tells whether the content would be visible if the section were. This works for sections that are
// never shown, where isVisible() would be false whatever the section did.
bool contentShown(const Expandable& section, const QWidget* content)
{
    return content->isVisibleTo(&section);
}

} // namespace

class TestSections : public QObject
{
    Q_OBJECT

private slots:
    void newSectionShowsOnlyHeader();
    void contentStaysHiddenUntilHeaderClicked();
    void operations_data();
    void operations();
    void expandBeforeContentShowsLaterContent();
    void replacingContentKeepsOldWidget();
    void sizeFollowsExpansion();
    void sectionHeaderAddsRoomAbove();
    void mapObjectTypeItems();
    void mapObjectTypeSignals();
};

void TestSections::newSectionShowsOnlyHeader()
{
    Expandable section;
    QCOMPARE(section._headerButton.objectName(), QString("expandableHeader"));
    QCOMPARE(section._headerButton.parentWidget(), &section);
    QVERIFY(section._headerButton.isCheckable());
    QVERIFY(!section._headerButton.isChecked());
    QVERIFY(section._headerButton.autoRaise());
    QCOMPARE(section._headerButton.arrowType(), Qt::RightArrow);
    QCOMPARE(section._headerButton.toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(section._headerButton.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(section._headerButton.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(section.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(section.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    // The header is the only layout item until content is set; content then takes index 1.
    QCOMPARE(section.layout()->count(), 1);
    QCOMPARE(section.layout()->contentsMargins(), QMargins());
    QCOMPARE(section.layout()->spacing(), 2);
}

void TestSections::contentStaysHiddenUntilHeaderClicked()
{
    Expandable section;
    section._headerButton.setText("Attributes");
    auto* content = new Block(&section);
    section.setContent(content);
    section.show();
    // A child counts as visible only when its window is shown, so without this wait the
    // isVisible() checks below would prove nothing.
    QVERIFY(QTest::qWaitForWindowExposed(&section));
    QCOMPARE(section.layout()->count(), 2);
    QCOMPARE(section.layout()->itemAt(1)->widget(), content);
    QVERIFY(!content->isVisible());

    QTest::mouseClick(&section._headerButton, Qt::LeftButton);
    QVERIFY(section._headerButton.isChecked());
    QCOMPARE(section._headerButton.arrowType(), Qt::DownArrow);
    QVERIFY(content->isVisible());

    QTest::mouseClick(&section._headerButton, Qt::LeftButton);
    QVERIFY(!section._headerButton.isChecked());
    QCOMPARE(section._headerButton.arrowType(), Qt::RightArrow);
    QVERIFY(!content->isVisible());
}

void TestSections::operations_data()
{
    QTest::addColumn<QString>("calls");
    QTest::addColumn<bool>("expanded");

    // e = expand(), c = collapse(), h = click on the header.
    QTest::newRow("expand") << "e" << true;
    QTest::newRow("expand twice") << "ee" << true;
    QTest::newRow("collapse when collapsed") << "c" << false;
    QTest::newRow("expand then collapse") << "ec" << false;
    QTest::newRow("collapse twice") << "ecc" << false;
    // expand() leaves the header checked, so the click toggles it back to unchecked. Methods and
    // header must share one state for this row to pass.
    QTest::newRow("header after expand") << "eh" << false;
    QTest::newRow("expand after header") << "he" << true;
    QTest::newRow("collapse after header") << "hc" << false;
}

void TestSections::operations()
{
    QFETCH(QString, calls);
    QFETCH(bool, expanded);

    Expandable section;
    auto* content = new Block(&section);
    section.setContent(content);
    for (QChar call : calls) {
        if (call == 'e') {
            section.expand();
        } else if (call == 'c') {
            section.collapse();
        } else {
            // click() toggles the checkable button directly, so the section need not be on screen.
            section._headerButton.click();
        }
    }
    // Only the end state is compared, but in all three places where it shows.
    QCOMPARE(section._headerButton.isChecked(), expanded);
    QCOMPARE(section._headerButton.arrowType(), expanded ? Qt::DownArrow : Qt::RightArrow);
    QCOMPARE(contentShown(section, content), expanded);
}

void TestSections::expandBeforeContentShowsLaterContent()
{
    Expandable section;
    section.expand();
    QVERIFY(section._headerButton.isChecked());
    QCOMPARE(section._headerButton.arrowType(), Qt::DownArrow);

    auto* content = new Block(&section);
    // Hidden explicitly, so that only setContent() applying the expanded state can make it visible
    // again.
    content->hide();
    section.setContent(content);
    QVERIFY(contentShown(section, content));
}

void TestSections::replacingContentKeepsOldWidget()
{
    Expandable section;
    // A QPointer becomes null when its widget is deleted, so the check below can tell a kept
    // widget from a deleted one without touching freed memory.
    QPointer<QWidget> first = new Block(&section);
    section.setContent(first);
    section.expand();
    auto* second = new Block(&section);
    section.setContent(second);

    QVERIFY(!first.isNull());
    QCOMPARE(first->parentWidget(), &section);
    QCOMPARE(section.layout()->count(), 2);
    // An index of -1 means the old widget has left the layout, although it is still a child of the
    // section.
    QCOMPARE(section.layout()->indexOf(first), -1);
    QCOMPARE(section.layout()->itemAt(1)->widget(), second);
    QVERIFY(contentShown(section, second));

    // The old widget no longer follows the header.
    const bool firstShown = contentShown(section, first);
    section.collapse();
    QVERIFY(!contentShown(section, second));
    // Compared with the recorded value, because the test does not demand that a replaced widget be
    // shown or hidden, only that collapsing leaves it as it was.
    QCOMPARE(contentShown(section, first), firstShown);

    // Null takes the content away and leaves just the header; expanding must still work with
    // nothing to show.
    section.setContent(nullptr);
    QCOMPARE(section.layout()->count(), 1);
    section.expand();
    QCOMPARE(section._headerButton.arrowType(), Qt::DownArrow);
}

void TestSections::sizeFollowsExpansion()
{
    Expandable section;
    auto* content = new Block(&section);
    section.setContent(content);
    const int header = section._headerButton.sizeHint().height();

    // The content is set but hidden, and a hidden widget takes neither height nor spacing in the
    // layout.
    QCOMPARE(section.sizeHint().height(), header);
    section.expand();
    // Redoes the layout at once instead of waiting for the event loop, so that the size hint read
    // next is up to date.
    section.layout()->activate();
    // Header height, plus the layout spacing of 2, plus the block's 80.
    QCOMPARE(section.sizeHint().height(), header + 2 + 80);
    QVERIFY(section.sizeHint().width() >= 120);
    section.collapse();
    section.layout()->activate();
    QCOMPARE(section.sizeHint().height(), header);
}

void TestSections::sectionHeaderAddsRoomAbove()
{
    // Created without a parent; addRow() below hands it to the page, which then deletes it.
    auto* header = new SectionHeader("General Settings");
    QCOMPARE(header->text(), QString("General Settings"));
    QCOMPARE(header->contentsMargins(), QMargins(0, 10, 0, 0));
    QLabel plain("General Settings");
    // A plain label with the same text serves as the measure, so the difference is the top margin
    // alone, whatever the font.
    QCOMPARE(header->sizeHint().height(), plain.sizeHint().height() + 10);

    // Added as a full-width row of a form.
    QWidget page;
    auto* form = new QFormLayout(&page);
    form->addRow(header);
    form->addRow("Backup", new QLabel("on"));
    // Row and role start at values other than the expected ones, so a lookup that finds nothing
    // fails the checks.
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::LabelRole;
    form->getWidgetPosition(header, &row, &role);
    QCOMPARE(row, 0);
    QCOMPARE(role, QFormLayout::SpanningRole);
    QCOMPARE(header->parentWidget(), &page);
}

void TestSections::mapObjectTypeItems()
{
    MapObjectTypeCombo combo;
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(0), QString("Normal"));
    QCOMPARE(combo.itemData(0, Qt::UserRole), QVariant(0));
    QCOMPARE(combo.itemText(1), QString("Horizontal Platform"));
    QCOMPARE(combo.itemData(1, Qt::UserRole), QVariant(1));
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(combo.sizeAdjustPolicy(), QComboBox::AdjustToContents);
    QCOMPARE(combo.minimumContentsLength(), 20);
}

void TestSections::mapObjectTypeSignals()
{
    MapObjectTypeCombo combo;
    QSignalSpy spy(&combo, &MapObjectTypeCombo::currentTypeChanged);

    combo.setCurrentIndex(1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<MapObjectType>(), Quorvane::HorizontalPlatform);

    // Choosing the current index again changes nothing, so the count must stay at 1.
    combo.setCurrentIndex(1);
    QCOMPARE(spy.count(), 1);

    // Moves from index 1 to 0 by keyboard, to show that the signal does not depend on
    // setCurrentIndex() being called by code.
    QTest::keyClick(&combo, Qt::Key_Up);
    QCOMPARE(combo.currentIndex(), 0);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).value<MapObjectType>(), Quorvane::Normal);

    // The signal carries the item data, whatever the item's position.
    combo.setItemData(0, 1, Qt::UserRole);
    // Index 0 is already current, so the combo box has to leave it and return to emit for it. Item
    // 0 now holds 1, and the last signal must carry type 1 although the position is 0.
    combo.setCurrentIndex(1);
    combo.setCurrentIndex(0);
    QCOMPARE(spy.last().at(0).value<MapObjectType>(), Quorvane::HorizontalPlatform);
}

QTEST_MAIN(TestSections)
#include "tst_sections.moc"

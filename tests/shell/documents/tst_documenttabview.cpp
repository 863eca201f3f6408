/*
 * Checks how a DocumentTabView opens, finds, activates and closes editor tabs, partly through real
 * mouse clicks and partly through direct calls. An editor is recognised by two dynamic properties
 * on its widget, a type and an id, which taggedEditor() sets before the widget goes into a tab.
 * Each test builds its own view, so the tests share no state. Those that click first show the view
 * and wait until it is exposed. A QPointer to an editor tells a deleted widget from one merely
 * taken out of its tab.
 */
#include "mapeditor/view.h"
#include "shell/documents/documenttabview.h"
#include "shell/documents/documenttype.h"

#include "shell/support/shelltestsupport.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTabBar>

namespace {

// The widget has no parent until addTab() hands it to the tab view, which then owns it. A null id
// leaves the property unset rather than storing a null value, so isValid() on it is false.
QWidget* taggedEditor(DocumentType type, const QUuid& id)
{
    auto* editor = new QWidget;
    editor->setProperty(DocumentProperty::Type, static_cast<int>(type));
    if (!id.isNull())
        editor->setProperty(DocumentProperty::Id, QVariant(id));
    return editor;
}

// tabButton() gives null when nothing sits on that side, hence the check before the click. A
// failed QVERIFY here returns from the helper only; the calling test goes on.
void clickCloseButton(DocumentTabView& view, int index)
{
    auto* button = qobject_cast<QAbstractButton*>(view.tabBar()->tabButton(index, QTabBar::RightSide));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

class TestDocumentTabView : public QObject
{
    Q_OBJECT

private slots:
    void scratchEditorIsTaggedAndHidden()
    {
        DocumentTabView view(nullptr);
        QCOMPARE(view.count(), 0);
        // A missing property would read as 0, the map editor's number, so the 1 also proves that
        // the tag is set.
        QCOMPARE(view.scratchEditor()->property(DocumentProperty::Type).toInt(), 1);
        QVERIFY(!view.scratchEditor()->property(DocumentProperty::Id).isValid());
        QVERIFY(view.tabsClosable());
        QVERIFY(!view.tabBar()->autoHide());
        QVERIFY(view.tabBar()->isMovable());
    }

    void activationSignalPerType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("signalIndex");
        QTest::newRow("map") << 0 << 0;
        QTest::newRow("image") << 2 << 2;
        QTest::newRow("sprite") << 3 << 3;
        QTest::newRow("block") << 4 << 4;
    }

    void activationSignalPerType()
    {
        QFETCH(int, type);
        QFETCH(int, signalIndex);
        DocumentTabView view(nullptr);
        // The first tab added becomes current by itself. With a filler at index 0 the tagged
        // editor lands unselected at index 1, so the click below is a genuine change of tab.
        view.addTab(new QWidget, "untagged");
        QSignalSpy map(&view, &DocumentTabView::MapEditorActivated);
        QSignalSpy scratch(&view, &DocumentTabView::ScratchEditorActivated);
        QSignalSpy image(&view, &DocumentTabView::ImageEditorActivated);
        QSignalSpy sprite(&view, &DocumentTabView::SpriteEditorActivated);
        QSignalSpy block(&view, &DocumentTabView::BlockEditorActivated);
        // The order follows the type numbers, so signalIndex picks the spy: sprite is type 3 and
        // stands at index 3.
        const QList<QSignalSpy*> spies { &map, &scratch, &image, &sprite, &block };

        const QUuid id = QUuid::createUuid();
        view.addTab(taggedEditor(static_cast<DocumentType>(type), id), "doc");
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseClick(view.tabBar(), Qt::LeftButton, {}, view.tabBar()->tabRect(1).center());
        QCOMPARE(view.currentIndex(), 1);

        for (int index = 0; index < spies.size(); ++index)
            QCOMPARE(spies[index]->count(), index == signalIndex ? 1 : 0);
        QCOMPARE(spies[signalIndex]->first().first().toUuid(), id);

        // The untagged tab emits nothing.
        QTest::mouseClick(view.tabBar(), Qt::LeftButton, {}, view.tabBar()->tabRect(0).center());
        QCOMPARE(view.currentIndex(), 0);
        // The counts still include the first click, so an unchanged 1 means that the second click
        // added nothing.
        for (int index = 0; index < spies.size(); ++index)
            QCOMPARE(spies[index]->count(), index == signalIndex ? 1 : 0);
    }

    void scratchTabClosedAndShownAgain()
    {
        DocumentTabView view(nullptr);
        view.addTab(taggedEditor(DocumentType::MapEditor, QUuid::createUuid()), "map");
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy scratch(&view, &DocumentTabView::ScratchEditorActivated);

        view.setScratchEditorVisible(true);
        QCOMPARE(view.count(), 2);
        QCOMPARE(view.currentWidget(), view.scratchEditor());
        QCOMPARE(view.tabText(1), QString("Scratch Image Editor"));
        QCOMPARE(scratch.count(), 1);

        // Asking again while it is shown keeps the tab.
        view.setScratchEditorVisible(true);
        QCOMPARE(view.indexOf(view.scratchEditor()), 1);

        // The pointer would turn null if closing the tab destroyed the editor, which must survive
        // to be shown again.
        QPointer<QWidget> editor = view.scratchEditor();
        clickCloseButton(view, 1);
        QCOMPARE(view.count(), 1);
        QVERIFY(editor);
        QCOMPARE(view.indexOf(view.scratchEditor()), -1);

        view.setScratchEditorVisible(false);
        QCOMPARE(view.count(), 1);
        view.setScratchEditorVisible(true);
        QCOMPARE(view.indexOf(view.scratchEditor()), 1);
        view.setScratchEditorVisible(false);
        QCOMPARE(view.indexOf(view.scratchEditor()), -1);
        QVERIFY(editor);
    }

    void closeButtonDeletesOtherEditors()
    {
        DocumentTabView view(nullptr);
        QPointer<QWidget> editor = taggedEditor(DocumentType::ImageEditor, QUuid::createUuid());
        view.addTab(editor, "image");
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        clickCloseButton(view, 0);
        QCOMPARE(view.count(), 0);
        QVERIFY(!editor);
    }

    void findTabByIdAndNullId()
    {
        DocumentTabView view(nullptr);
        const QUuid first = QUuid::createUuid();
        const QUuid second = QUuid::createUuid();
        view.addTab(taggedEditor(DocumentType::MapEditor, first), "a");
        view.addTab(taggedEditor(DocumentType::SpriteEditor, second), "b");
        QCOMPARE(view.findTab(first), 0);
        QCOMPARE(view.findTab(second), 1);
        QCOMPARE(view.findTab(QUuid::createUuid()), -1);
        QCOMPARE(view.findTab(QUuid()), -1);
        // Without a scratch tab the null id matches nothing; once shown, the scratch editor,
        // having no id, is the match at index 2.
        view.setScratchEditorVisible(true);
        QCOMPARE(view.findTab(QUuid()), 2);
    }

    void closeDocumentDeletesOnlyTheTaggedEditor()
    {
        DocumentTabView view(nullptr);
        const QUuid id = QUuid::createUuid();
        // The scratch tab has to be present here: findTab() matches it to the null id, and
        // closeDocument() must still leave it open.
        view.setScratchEditorVisible(true);
        QPointer<QWidget> other = taggedEditor(DocumentType::MapEditor, QUuid::createUuid());
        QPointer<QWidget> target = taggedEditor(DocumentType::BlockEditor, id);
        view.addTab(other, "other");
        view.addTab(target, "target");

        // The scratch editor carries no id, so the null id closes nothing.
        view.closeDocument(QUuid());
        QCOMPARE(view.count(), 3);

        view.closeDocument(id);
        // No event loop runs between the call and this check, so the editor has to be gone by the
        // time closeDocument() returns.
        QVERIFY(!target);
        QVERIFY(other);
        QCOMPARE(view.count(), 2);
        view.closeDocument(id);
        QCOMPARE(view.count(), 2);
    }

    void editorsListsMapEditorsInTabOrder()
    {
        DocumentTabView view(nullptr);
        view.setScratchEditorVisible(true);
        view.addTab(taggedEditor(DocumentType::ImageEditor, QUuid::createUuid()), "image");
        QVERIFY(view.editors().isEmpty());

        auto* first = new MapEditor::View;
        auto* second = new MapEditor::View;
        for (MapEditor::View* map : { first, second }) {
            map->setProperty(DocumentProperty::Type, 0);
            map->setProperty(DocumentProperty::Id, QVariant(QUuid::createUuid()));
        }
        // The views end at index 0 (first) and 3 (second), with the scratch and image tabs between
        // them. A list in the order of adding would come out as second, first and fail.
        view.addTab(second, "second");
        view.insertTab(0, first, "first");
        // A widget tagged as a map editor that is none is left out.
        view.addTab(taggedEditor(DocumentType::MapEditor, QUuid::createUuid()), "impostor");
        const QList<QPointer<MapEditor::View>> editors = view.editors();
        QCOMPARE(editors.size(), 2);
        QCOMPARE(editors[0].data(), first);
        QCOMPARE(editors[1].data(), second);
    }

    void closeAllTabsKeepsTheScratchEditor()
    {
        DocumentTabView view(nullptr);
        view.setScratchEditorVisible(true);
        QPointer<QWidget> map = taggedEditor(DocumentType::MapEditor, QUuid::createUuid());
        view.addTab(map, "map");
        view.closeAllTabs();
        QCOMPARE(view.count(), 0);
        QVERIFY(!map);
        // Updates left disabled would stop the view from repainting after the call.
        QVERIFY(view.updatesEnabled());
        view.setScratchEditorVisible(true);
        QCOMPARE(view.count(), 1);
    }
};

QUORVANE_SHELL_TEST_MAIN(TestDocumentTabView)
#include "tst_documenttabview.moc"

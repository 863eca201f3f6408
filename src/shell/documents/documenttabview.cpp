/*
 * Keeps the open editors as tabs and tells them apart by the type and id properties set on each
 * page widget. QTabWidget's close and current-tab signals lead to two slots: one removes the page,
 * the other turns the new current tab into the activation signal for its type. Deleting a page
 * widget is enough to close its tab, because QTabWidget drops a destroyed page. The scratch editor
 * is a member and is therefore only taken out.
 */
#include "shell/documents/documenttabview.h"

#include "mapeditor/view.h"
#include "shell/documents/documenttype.h"

#include <QTabBar>
#include <QVariant>

DocumentTabView::DocumentTabView(QWidget* parent)
    : QTabWidget(parent)
    , _scratchEditor(this)
{
    setTabsClosable(true);
    setDocumentMode(true);
    setElideMode(Qt::ElideMiddle);
    tabBar()->setAutoHide(false);
    tabBar()->setUsesScrollButtons(true);
    tabBar()->setExpanding(true);
    tabBar()->setMovable(true);

    // Until it becomes a tab the editor is a plain child, which would appear over the tabs as soon
    // as this widget is shown.
    _scratchEditor.hide();
    _scratchEditor.setProperty(DocumentProperty::Type, static_cast<int>(DocumentType::ScratchEditor));

    connect(this, &QTabWidget::tabCloseRequested, this, &DocumentTabView::closeTab);
    connect(this, &QTabWidget::currentChanged, this, &DocumentTabView::currentIndexChanged);
}

DocumentTabView::~DocumentTabView()
{
    // Editors still open go before the scratch editor member and the tab bar.
    closeAllTabs();
}

void DocumentTabView::closeAllTabs()
{
    setUpdatesEnabled(false);
    // Each pass takes one tab away, so index 0 is the next page until none is left.
    while (count() > 0) {
        QWidget* editor = widget(0);
        if (editor == &_scratchEditor)
            removeTab(0);
        else
            delete editor;
    }
    setUpdatesEnabled(true);
}

int DocumentTabView::findTab(const QUuid& id) const
{
    for (int index = 0; index < count(); ++index) {
        if (widget(index)->property(DocumentProperty::Id).toUuid() == id)
            return index;
    }
    return -1;
}

void DocumentTabView::closeDocument(QUuid id)
{
    // Compared as variants, so a page without an id does not match the null id, as it does in
    // findTab.
    const QVariant wanted(id);
    for (int index = 0; index < count(); ++index) {
        QWidget* editor = widget(index);
        if (editor->property(DocumentProperty::Id) == wanted) {
            delete editor;
            return;
        }
    }
}

QList<QPointer<MapEditor::View>> DocumentTabView::editors() const
{
    QList<QPointer<MapEditor::View>> result;
    for (int index = 0; index < count(); ++index) {
        QWidget* editor = widget(index);
        // A missing property converts to 0, which is also MapEditor; only ok tells the two apart.
        bool ok = false;
        const int type = editor->property(DocumentProperty::Type).toInt(&ok);
        if (ok && type == static_cast<int>(DocumentType::MapEditor)) {
            if (auto* view = qobject_cast<MapEditor::View*>(editor))
                result.append(view);
        }
    }
    return result;
}

void DocumentTabView::closeTab(int index)
{
    QWidget* editor = widget(index);
    if (!editor)
        return;
    if (editor == &_scratchEditor)
        removeTab(index);
    else
        delete editor;
}

void DocumentTabView::currentIndexChanged(int index)
{
    // The index is -1 once the last tab is gone; widget() then returns null and nothing is
    // announced.
    QWidget* editor = widget(index);
    if (!editor)
        return;
    bool ok = false;
    const int type = editor->property(DocumentProperty::Type).toInt(&ok);
    if (!ok)
        return;
    const QUuid id = QUuid::fromString(editor->property(DocumentProperty::Id).toString());
    switch (static_cast<DocumentType>(type)) {
    case DocumentType::MapEditor:
        emit MapEditorActivated(id);
        break;
    case DocumentType::ScratchEditor:
        emit ScratchEditorActivated();
        break;
    case DocumentType::ImageEditor:
        emit ImageEditorActivated(id);
        break;
    case DocumentType::SpriteEditor:
        emit SpriteEditorActivated(id);
        break;
    case DocumentType::BlockEditor:
        emit BlockEditorActivated(id);
        break;
    }
}

// With no other tab open, addTab itself makes the scratch tab current and so announces it; beside
// other tabs, setCurrentIndex does.
void DocumentTabView::setScratchEditorVisible(bool visible)
{
    const int index = indexOf(&_scratchEditor);
    if (visible) {
        // A shown tab stays: the menu's check mark may disagree with it after
        // the tab was closed with its own button.
        if (index < 0)
            setCurrentIndex(addTab(&_scratchEditor, tr("Scratch Image Editor")));
    } else if (index >= 0) {
        removeTab(index);
    }
}

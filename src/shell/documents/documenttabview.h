#pragma once

#include "editors/image/view.h"

#include <QList>
#include <QPointer>
#include <QTabWidget>
#include <QUuid>

namespace MapEditor {
class View;
}

// The main window's central widget: one tab per open document editor, found
// by the "document_type" and "document_id" properties of its widget. It owns
// the scratch image editor, which is a tab only while the user shows it and
// survives the closing of its tab.
class DocumentTabView : public QTabWidget
{
    Q_OBJECT

public:
    explicit DocumentTabView(QWidget* parent);
    ~DocumentTabView() override;

    ImageEditor::View* scratchEditor() { return &_scratchEditor; }

    // The first tab whose widget's document id equals id; a widget without
    // one counts as the null id, so the null id finds the scratch tab.
    int findTab(const QUuid& id) const;
    // Deletes the editor of the first tab that carries exactly this id.
    void closeDocument(QUuid id);
    // The map editors, in tab order.
    QList<QPointer<MapEditor::View>> editors() const;
    // Removes every tab: the scratch tab is only taken out, every other
    // editor is deleted.
    void closeAllTabs();

signals:
    void MapEditorActivated(QUuid id);
    void ScratchEditorActivated();
    void ImageEditorActivated(QUuid id);
    void SpriteEditorActivated(QUuid id);
    void BlockEditorActivated(QUuid id);
    void showAnimPicker();

private slots:
    void closeTab(int index);
    void currentIndexChanged(int index);

public slots:
    void setScratchEditorVisible(bool visible);

private:
    ImageEditor::View _scratchEditor;
};

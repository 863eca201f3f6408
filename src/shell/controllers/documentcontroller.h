#pragma once

#include "model/quorvane.h"
#include "shell/documents/documenttype.h"
#include "shell/documents/documentviews.h"
#include "undo/editrecorder.h"
#include "undo/undostackprovider.h"
#include "widgets/quorvaneui.h"

#include <QImage>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QUndoStack>
#include <QUuid>

#include <functional>

class Image;
class Map;
class Project;
class ProjectController;
class TileSet;
class QWidget;
namespace ImageEditor {
class View;
}
namespace MapEditor {
class View;
}

// Ties the document editors to the open project and to the user's focus:
// one undo stack per document in one group whose undo and redo entries head
// the Edit menu, the editor that receives the Edit commands, the project's
// edit recorder, and the activation of a project item's dock or tab.
class DocumentController : public QObject
{
    Q_OBJECT

public:
    using StackProvider = std::function<QUndoStack*(const QUuid&)>;

    DocumentController(const DocumentViews& views, ProjectController* projectController, QObject* parent);
    ~DocumentController() override;

    // The document's stack, made on first use. Never null.
    QUndoStack* undoStackFor(const QUuid& id);
    // Forgets and deletes the document's stack.
    void removeUndoStack(const QUuid& id);
    // The stacks of the open project's documents, by id.
    QHash<QUuid, QUndoStack*> undoStacks() const { return _stacks.stacks(); }
    QUndoGroup* undoGroup() const { return _stacks.group(); }

    // For the tile and sprite docks: null while no project is open.
    StackProvider editorsProvider();

    void openProject(Project* project);
    void closeProject();

    QPointer<ImageEditor::View> openImageEditor(QPointer<Image> image);

    QWidget* editTarget() const { return _editTarget; }
    MapEditor::View* activeMapView() const;
    EditRecorder* editRecorder() const { return _editRecorder; }

signals:
    void createMapFromSelection(QUuid mapId, QSize size);
    // A document view's text for the status bar.
    void showMessage(QString message, int timeout);

public slots:
    void setActivePalette(QUuid paletteId);
    void setActiveTileSet(QUuid tileSetId);
    void setActiveMap(QUuid mapId);
    void setActiveSpriteEditor(QUuid spriteBankId);
    void setActiveBlockEditor(QUuid blocksId);
    void setActiveImageEditor(QUuid imageId);
    void scratchEditorActivated();

    void currentTabChanged();

private:
    Project* project() const;
    void connectEditMenu();
    void createUndoActions();
    void focusChanged(QWidget* now);
    void takeEditRole(QWidget* target, const QUuid& id);
    void dispatch(void (*operation)(QWidget*));
    void setScratchImage(const QImage& image);
    // Gives the scratch editor the project's scratch palette; without one
    // the editor says so.
    void showScratchPalette();
    // A tile chosen in a view of tileSet (the picker, a map): the tile editor
    // takes that set first when it shows another.
    void editTile(const QPointer<TileSet>& tileSet, int number);
    void reopenDocuments(Project* project);
    // The maps listed one after another from first on; the index of the last.
    qsizetype reopenMaps(Project* project, const QStringList& entries, qsizetype first);
    // A new tab becomes current unless it goes behind; index -1 appends it.
    void addDocumentTab(QWidget* editor, DocumentType type, const QUuid& id, const QString& name,
                        bool makeCurrent = true, int index = -1);
    void activateMap(QPointer<Map> map);
    // A tab, at index or appended, for a map that is not open, left behind
    // the current one; false when the map has a tab already.
    bool openMapInBackground(Map* map, int index);
    MapEditor::View* addMapTab(Map* map, bool makeCurrent, int index = -1);
    MapEditor::View* buildMapView(Map* map);
    void applyMapPreferences(MapEditor::View* view);
    void connectNewMapView(MapEditor::View* view);
    void wireDocksToMapView(MapEditor::View* view);
    // The picker is shared by every map, each with a tile of its own to
    // paint: the map in front paints with the tile the picker shows
    // selected, and a picker given another tile set, with none selected,
    // shows the map's.
    void matchPickedTile(MapEditor::View* view);
    void bindToolBar(MapEditor::View* view);
    static void detachToolBar(MapEditor::View* view);
    void dockShown(bool visible, Quorvane::Ui::ToolButton mode);

    DocumentViews _views;
    QPointer<ProjectController> _projectController;
    UndoStackProvider _stacks;
    QPointer<EditRecorder> _editRecorder;
    QList<QMetaObject::Connection> _mapConnections;
    QPointer<MapEditor::View> _activeMapView;
    QPointer<QWidget> _editTarget;
    // The map whose activation is under way: making its tab current asks for
    // the same activation again, which the outer call completes once.
    QUuid _activatingMap;
};

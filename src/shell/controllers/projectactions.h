/*
 * Declares the object that carries out project requests. Its public slots are the requests and
 * hold no state between calls; the private helpers split deleting by kind of item. What it does
 * keep is a set of views, guarded pointers to the two controllers, and two message boxes that are
 * reached through their accessors.
 */
#pragma once

#include "shell/documents/documentviews.h"
#include "shell/project/importincompletebox.h"
#include "shell/project/projecttree.h"
#include "widgets/dialogs/messagedialog.h"
#include "widgets/dialogs/spritedialog.h"
#include "widgets/lazywidget.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUuid>

class DocumentController;
class Project;
class ProjectController;
class QWidget;

// The one receiver of the requests that create, copy, delete and import
// project items: turns each into calls on the open project, shows the result
// in its dock or tab, and tells the user when the project refuses.
class ProjectActions : public QObject
{
    Q_OBJECT

public:
    ProjectActions(QWidget* parent, const DocumentViews& views, ProjectController* projectController,
                   DocumentController* documentController);
    ~ProjectActions() override;

    MessageDialog& messageDialog() { return _messageDialog.get(); }
    ImportIncompleteBox& importBox() { return _importBox.get(); }

public slots:
    void createTileSet(QString name, QUuid paletteId, int tileCount, bool hiRes);
    // The size comes by non-const reference, so a caller needs a QSize variable that lives through
    // the call, not a temporary.
    void createMap(QString name, QUuid tileSetId, QSize& size);
    void createBlocks(QString name, QUuid tileSetId);
    void createSprites(SpriteDialog::CreateOptions options, QString name, QUuid paletteId);
    void createMapFromSelection(QUuid mapId, QSize size);
    void copyItem(ProjectTree::ProjectNode node, QUuid id);
    void deleteItem(ProjectTree::ProjectNode node, QUuid id);
    void importMap(QString filePath);

private:
    Project* project() const;
    void connectRequests();
    void showImportIncomplete(const QString& text);
    // For the three helpers that return bool, false means the project refused and the user has
    // been told, so the item must stay in the tree.
    bool deletePalette(const QUuid& id);
    bool deleteTileSet(const QUuid& id);
    bool deleteBlocks(const QUuid& id);
    void deleteSpriteBank(const QUuid& id);
    void deleteMap(const QUuid& id);
    void closeDeletedDocument(ProjectTree::ProjectNode node, const QUuid& id);

    QWidget* _parent;
    // A copy, so a view set later in the caller's struct is not seen here.
    DocumentViews _views;
    // Guarded, as the controllers are not owned here and may be deleted first.
    QPointer<ProjectController> _projectController;
    QPointer<DocumentController> _documentController;
    LazyWidget<MessageDialog> _messageDialog;
    LazyWidget<ImportIncompleteBox> _importBox;
};

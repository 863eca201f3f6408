#pragma once

#include "menus/warningbox.h"
#include "widgets/dialogs/exportdialog.h"
#include "widgets/dialogs/importzxfontdialog.h"
#include "widgets/dialogs/paletteselectordialog.h"
#include "widgets/dialogs/tileanimationdialog.h"
#include "widgets/dialogs/tilesetdialog.h"
#include "widgets/lazywidget.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QUuid>

class Project;
class TileSet;

// The "Tiles" menu: asks for new tile sets and block lists and passes them
// on as requests, prepares the palette, font import and export dialogs for
// the active tile set, and writes its 8-bit tiles and tile attributes.
class TileMenu : public QMenu
{
    Q_OBJECT

public:
    explicit TileMenu(QWidget* parent);
    ~TileMenu() override;

    // With a project: the menu and "New Tile Set" on, the tile-set commands
    // off until a tile set becomes active. Without one only the menu goes off.
    void setProject(QPointer<Project> project);
    QPointer<Project> project() const { return _project; }

    // Every command looks the tile set up by this id when it runs.
    void setActiveTileSet(const QUuid& id) { _tileSetId = id; }
    QUuid activeTileSet() const { return _tileSetId; }

    QActionGroup* tileSetActions() { return &_tileSetActions; }
    QAction* newTileSetAction() { return &_newTileSet; }
    QAction* createAnimationsAction() { return &_createAnimations; }
    QAction* spectrumCharsAction() { return &_spectrumChars; }
    QAction* swapPaletteAction() { return &_swapPalette; }
    QAction* exportAction() { return &_export; }
    QAction* exportAttributesAction() { return &_exportAttributes; }
    QAction* nextTileAction() { return &_nextTile; }
    QAction* previousTileAction() { return &_previousTile; }
    QMenu* importMenu() { return &_importMenu; }
    QMenu* magnificationMenu() { return &_magnificationMenu; }

    TileSetDialog& tileSetDialog() { return _tileSetDialog.get(); }
    TileAnimationDialog& animationDialog() { return _animationDialog.get(); }
    PaletteSelectorDialog& paletteDialog() { return _paletteDialog.get(); }
    ImportZXFontDialog& fontDialog() { return _fontDialog.get(); }
    TileEditor::ExportDialog& exportDialog() { return _exportDialog.get(); }
    QFileDialog& attributeDialog() { return _attributeDialog.get(); }

    WarningBox _warning;

signals:
    void createTiles(QString name, QUuid paletteId, int tileCount, bool hiRes);
    void swapPalette(QUuid id);
    void importZXFont(int index, int foreIndex, int backIndex, int offset, QString file);
    void createBlocks(QString name, QUuid tileSetId);
    void nextTile();
    void previousTile();

public slots:
    void displayNewTilesDialog();
    void displayPaletteDialog();
    void displayImportFontDialog();
    void displayAnimDialog();
    void displayExportDialog();

private slots:
    void exportAccepted(QString name, int first, int last, bool rotate);
    void exportAttributesAccepted();

private:
    void buildMenu();
    QPointer<TileSet> activeTiles() const;

    QUuid _tileSetId;
    QPointer<Project> _project;
    QActionGroup _tileSetActions;
    QAction _newTileSet;
    QAction _createAnimations;
    QAction _spectrumChars;
    QAction _swapPalette;
    QAction _export;
    QAction _exportAttributes;
    QAction _nextTile;
    QAction _previousTile;
    QMenu _importMenu;
    QMenu _magnificationMenu;
    LazyWidget<TileSetDialog> _tileSetDialog;
    LazyWidget<TileAnimationDialog> _animationDialog;
    LazyWidget<PaletteSelectorDialog> _paletteDialog;
    LazyWidget<ImportZXFontDialog> _fontDialog;
    LazyWidget<TileEditor::ExportDialog> _exportDialog;
    LazyWidget<QFileDialog> _attributeDialog;
};

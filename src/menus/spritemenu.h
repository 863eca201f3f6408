#pragma once

#include "menus/warningbox.h"
#include "widgets/dialogs/importbinarydialog.h"
#include "widgets/dialogs/importimagedialog.h"
#include "widgets/dialogs/paletteselectordialog.h"
#include "widgets/dialogs/spritedialog.h"
#include "widgets/lazywidget.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QUuid>

class Palette;
class Project;
class SpriteBank;

// The "Sprites" menu: asks for new sprite banks and another palette and
// passes them on as requests, imports Next sprite files and images as
// sprites, and exports the current sprite bank as a Next sprite file.
class SpriteMenu : public QMenu
{
    Q_OBJECT

public:
    explicit SpriteMenu(QWidget* parent);
    ~SpriteMenu() override;

    // The menu on exactly with a project; "Swap Palette" and "Export Data"
    // off either way until a sprite bank becomes current.
    void setProject(QPointer<Project> project);
    QPointer<Project> project() const { return _project; }

    // The bank that export and the appending imports work on.
    void setCurrentSpriteBank(QPointer<SpriteBank> bank) { _currentBank = bank; }
    QPointer<SpriteBank> currentSpriteBank() const { return _currentBank; }

    QActionGroup* spriteBankActions() { return &_bankActions; }
    QAction* newAction() { return &_new; }
    QAction* importAction() { return &_import; }
    QAction* swapPaletteAction() { return &_swapPalette; }
    QAction* exportAction() { return &_export; }

    QFileDialog& importFileDialog() { return _importFileDialog.get(); }
    QFileDialog& exportFileDialog() { return _exportFileDialog.get(); }
    SpriteDialog& spriteDialog() { return _spriteDialog.get(); }
    SpriteEditor::ImportBinaryDialog& binaryDialog() { return _binaryDialog.get(); }
    SpriteEditor::ImportImageDialog& imageDialog() { return _imageDialog.get(); }
    PaletteSelectorDialog& paletteDialog() { return _paletteDialog.get(); }

    WarningBox _warning;

signals:
    void create(SpriteDialog::CreateOptions options, QString name, QUuid paletteId);
    void swapPalette(QUuid id);

public slots:
    void displayExportFileDialog();
    void displayCreateDialog();
    void displayImportDialog();
    void displaySwapPaletteDialog();
    void exportFileSelected();
    void importFileSelected();
    void removeSpriteBank(QPointer<SpriteBank> sprites);

private slots:
    void importBinaryData(SpriteEditor::ImportBinaryDialog::ImportActions flags, QUuid paletteId);
    void importImage(SpriteEditor::ImportImageDialog::ImportActions actions, QUuid paletteId);

private:
    void buildMenu();
    QList<QPointer<Palette>> projectPalettes() const;
    QString importFile();
    void fillPalettes(QComboBox& box) const;
    void showBinaryDialog(const QString& fileName);
    void showImageDialog(const QString& fileName);

    QPointer<Project> _project;
    QPointer<SpriteBank> _currentBank;
    LazyWidget<QFileDialog> _importFileDialog;
    QActionGroup _bankActions;
    QAction _new;
    QAction _import;
    QAction _swapPalette;
    QAction _export;
    LazyWidget<SpriteDialog> _spriteDialog;
    LazyWidget<SpriteEditor::ImportBinaryDialog> _binaryDialog;
    LazyWidget<SpriteEditor::ImportImageDialog> _imageDialog;
    LazyWidget<PaletteSelectorDialog> _paletteDialog;
    LazyWidget<QFileDialog> _exportFileDialog;
};

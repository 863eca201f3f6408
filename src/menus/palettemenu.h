#pragma once

#include "menus/warningbox.h"
#include "model/project.h"
#include "widgets/dialogs/palettedialog.h"
#include "widgets/lazywidget.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QUuid>

// The "Palette" menu: new palettes in the open project, the import of a Next
// palette file into a new palette, the export of the current palette, and a
// disabled entry naming the current palette.
class PaletteMenu : public QMenu
{
    Q_OBJECT

public:
    explicit PaletteMenu(QWidget* parent);
    ~PaletteMenu() override;

    void setProject(QPointer<Project> project);
    QPointer<Project> project() const { return _project; }
    QUuid currentPalette() const { return _paletteId; }

    // Makes the palette with this id current, or none when the id names no
    // palette of the project.
    void setPalette(const QUuid& id);

    QAction* newPaletteAction() { return &_newPalette; }
    QAction* importAction() { return &_import; }
    QAction* currentPaletteAction() { return &_current; }
    QAction* exportAction() { return &_export; }
    QFileDialog& importDialog() { return _importDialog.get(); }
    QFileDialog& exportDialog() { return _exportDialog.get(); }
    PaletteDialog& paletteDialog() { return _paletteDialog.get(); }

    WarningBox _warning;

public slots:
    void showPaletteDialog();

private slots:
    void showImportDialog();
    void showExportDialog();
    void exportAccepted();
    void importAccepted();
    void createPalette(CreateAction action, QString name);

private:
    void importPalette(const QString& fileName);

    QPointer<Project> _project;
    QUuid _paletteId;
    QAction _newPalette;
    QAction _import;
    QAction _current;
    QAction _export;
    LazyWidget<QFileDialog> _importDialog;
    LazyWidget<QFileDialog> _exportDialog;
    LazyWidget<PaletteDialog> _paletteDialog;
};

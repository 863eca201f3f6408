/*
 * Runs the palette commands on two pieces of shared state: the open project, held as a weak
 * pointer, and the id of the current palette. Each command opens a dialog whose accepted signal
 * leads back to a slot here, which creates, reads or writes a palette. A dialog can stay open
 * while the project closes, so the slots check the project again instead of relying on the check
 * made at opening. Changing the project drops the current palette.
 */
#include "menus/palettemenu.h"

#include "menus/formats/fileresult.h"

#include <QDir>
#include <QFileInfo>
#include <QKeySequence>

PaletteMenu::PaletteMenu(QWidget* parent)
    : QMenu(tr("Palette"), parent)
    , _newPalette(tr("New Palette"))
    , _import(tr("Import"))
    , _current(tr("No Palette"))
    , _export(tr("Export"))
    , _importDialog([this, parent] {
        auto* dialog = new QFileDialog(parent, tr("Import Palette"));
        // Only palette files are offered: whatever is chosen is read as one.
        dialog->setNameFilter(tr("Palette (*.pal *.npl)"));
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        connect(dialog, &QDialog::accepted, this, &PaletteMenu::importAccepted);
        return dialog;
    })
    , _exportDialog([this, parent] {
        auto* dialog = new QFileDialog(parent, tr("Export Palette"));
        dialog->setNameFilter(tr("Palette (*.pal *.npl)"));
        // Qt drops the leading dot and adds the suffix to a name typed without one: "hero" comes
        // back from selectedFiles() as hero.pal.
        dialog->setDefaultSuffix(QStringLiteral(".pal"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        connect(dialog, &QDialog::accepted, this, &PaletteMenu::exportAccepted);
        return dialog;
    })
    , _paletteDialog([this, parent] {
        auto* dialog = new PaletteDialog(parent);
        connect(dialog, &PaletteDialog::accepted, this, &PaletteMenu::createPalette);
        return dialog;
    })
{
    _newPalette.setShortcut(QKeySequence(tr("Ctrl+Alt+P")));
    _current.setEnabled(false);

    addAction(&_newPalette);
    addAction(&_import);
    addSeparator();
    addAction(&_current);
    addAction(&_export);

    connect(&_newPalette, &QAction::triggered, this, &PaletteMenu::showPaletteDialog);
    connect(&_import, &QAction::triggered, this, &PaletteMenu::showImportDialog);
    connect(&_export, &QAction::triggered, this, &PaletteMenu::showExportDialog);

    setEnabled(false);
    // Brings the entries into their state for no current palette: "Export" off and the entry with
    // the name hidden.
    setPalette(QUuid());
}

PaletteMenu::~PaletteMenu() = default;

void PaletteMenu::setProject(QPointer<Project> project)
{
    _project = project;
    setEnabled(!_project.isNull());
    // An id from the previous project must not stay current in the new one.
    setPalette(QUuid());
}

void PaletteMenu::setPalette(const QUuid& id)
{
    QPointer<Palette> palette;
    if (_project && !id.isNull())
        palette = _project->palette(id);
    // The id is stored only once the lookup has found a palette, so an unknown id leaves the same
    // state as a null one.
    _paletteId = palette ? id : QUuid();
    _export.setEnabled(!palette.isNull());
    _current.setVisible(!palette.isNull());
    if (palette)
        _current.setText(palette->name());
}

void PaletteMenu::showPaletteDialog()
{
    if (_project)
        paletteDialog().show(_project->paletteNames());
}

void PaletteMenu::createPalette(CreateAction action, QString name)
{
    // The current id goes along whatever the action is, and is null when no palette is current.
    if (_project)
        _project->createPalette(action, name, _paletteId);
}

void PaletteMenu::showImportDialog()
{
    if (_project)
        importDialog().open();
}

void PaletteMenu::showExportDialog()
{
    if (_project)
        exportDialog().open();
}

void PaletteMenu::importAccepted()
{
    const QStringList files = importDialog().selectedFiles();
    // This check also covers importPalette, which uses _project without testing it.
    if (!_project || files.size() != 1)
        return;
    importPalette(files.first());
}

// The file is read into a palette of its own first, so that a refused file
// leaves no palette behind in the project.
void PaletteMenu::importPalette(const QString& fileName)
{
    Palette read;
    if (!read.importData(fileName)) {
        qWarning("Read error");
        _warning.show(FileResult::readFailed(fileName).title(),
                      tr("%1 is not a Next palette file: it must hold 512 bytes, or 513 when its name "
                         "ends in .npl")
                          .arg(QDir::toNativeSeparators(fileName)));
        return;
    }
    // The new palette starts blank and takes its entries from the one just read. baseName() stops
    // at the first dot, so "my.hero.pal" gives a palette named "my".
    const QPointer<Palette> palette
        = _project->createPalette(CreateAction::BlankPalette, QFileInfo(fileName).baseName(), QUuid());
    if (palette)
        palette->setEntries(read.entries());
}

void PaletteMenu::exportAccepted()
{
    const QStringList files = exportDialog().selectedFiles();
    if (!_project || _paletteId.isNull() || files.size() != 1)
        return;
    // Only the id is kept, so the palette is looked up afresh; if it has gone since it became
    // current, nothing is written.
    const QPointer<Palette> palette = _project->palette(_paletteId);
    if (!palette)
        return;
    if (!palette->exportData(files.first()))
        _warning.show(FileResult::exportFailed(files.first()));
}

/*
 * Collects a target file, a block range and a rotate flag, and sends them out through accepted()
 * once Ok passes the checks. The two spin boxes limit each other through their change handlers.
 * The path may be typed or come from the file dialog, and a file chosen there also decides whether
 * the rotate box can be used.
 */
#include "widgets/dialogs/exportdialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "model/tileset.h"

namespace TileEditor {

ExportDialog::ExportDialog(QWidget* parent)
    : DialogBase(parent)
{
    setTitle(tr("Export Tiles"));
    _fileDialog = new QFileDialog(this, tr("Export Tile Data"));
    _fileDialog->setNameFilters({ tr("Tile data (*.nxt)"), tr("Blocks (*.bin)") });
    // Added to a name entered without a suffix: "tiles" becomes "tiles.nxt". Qt drops the leading
    // dot itself.
    _fileDialog->setDefaultSuffix(QStringLiteral(".nxt"));
    _fileDialog->setAcceptMode(QFileDialog::AcceptSave);
    _fileName = new QLineEdit(this);
    _fileName->setPlaceholderText(tr("Select a file to export..."));
    _browse = new QPushButton(QStringLiteral("..."), this);
    _startBlock = new QSpinBox(this);
    _startBlock->setRange(1, 512);
    _endBlock = new QSpinBox(this);
    _endBlock->setRange(1, 512);
    // The start box already stands at 1, the lowest value of its range, so the initial range is 1
    // to 512.
    _endBlock->setValue(512);
    _rotate = new QCheckBox(tr("Rotate 90° counter clockwise"), this);
    _rotate->setEnabled(false);

    auto* file = new QHBoxLayout();
    file->setContentsMargins(0, 0, 0, 0);
    file->setSpacing(1);
    file->addWidget(_fileName);
    file->addWidget(_browse);
    addRow(tr("File"), file);
    addRow(tr("Start Block"), _startBlock);
    addRow(tr("End Block"), _endBlock);
    addRow(QString(), _rotate);

    // Connected after the initial ranges and values are set, so those do not run the handlers.
    connect(_startBlock, qOverload<int>(&QSpinBox::valueChanged), this, &ExportDialog::startBlockUpdated);
    connect(_endBlock, qOverload<int>(&QSpinBox::valueChanged), this, &ExportDialog::endBlockUpdated);
    // open() returns at once; the choice arrives later in fileAccepted.
    connect(_browse, &QPushButton::clicked, _fileDialog, [this] { _fileDialog->open(); });
    connect(_fileDialog, &QFileDialog::accepted, this, &ExportDialog::fileAccepted);
}

// Each handler moves only the bound of the spin box that changed, so a start
// can never pass the end nor an end fall below the start.
void ExportDialog::startBlockUpdated(int)
{
    // Narrowing the range can clamp the value, and the blocker keeps that from calling this
    // handler again. With the end at 10, a start of 15 gets the range 1 to 10 and is pulled back
    // to 10.
    const QSignalBlocker blocker(_startBlock);
    _startBlock->setRange(1, _endBlock->value());
}

void ExportDialog::endBlockUpdated(int)
{
    const QSignalBlocker blocker(_endBlock);
    // With the start at 10, an end of 5 is raised to 10. The upper limit is the tile count, or the
    // present maximum when there is no tile set.
    _endBlock->setRange(_startBlock->value(), _tiles ? _tiles->tileCount() : _endBlock->maximum());
}

void ExportDialog::fileAccepted()
{
    const QStringList files = _fileDialog->selectedFiles();
    // Anything but exactly one file leaves the path and the rotate box as they were.
    if (files.size() != 1)
        return;
    _fileName->setText(files.first());
    // suffix() is the part after the last dot, compared without regard to case: "a.BIN" enables
    // the box, "a.bin.nxt" disables it.
    _rotate->setEnabled(QFileInfo(files.first()).suffix().compare(QLatin1String("bin"), Qt::CaseInsensitive)
                        == 0);
}

bool ExportDialog::tryAccept()
{
    const QString name = _fileName->text();
    if (name.isEmpty()) {
        setError(tr("Please choose a file!"));
        return false;
    }
    // The handlers bound the boxes as they change; this also covers values and ranges set from
    // outside. Equal numbers pass, so 3 to 3 exports one block.
    if (_startBlock->value() > _endBlock->value()) {
        setError(tr("The starting block is greater than then end block!"));
        return false;
    }
    // Emitted before done() closes the dialog, so directly connected slots run while it is still
    // open.
    emit accepted(name, _startBlock->value(), _endBlock->value(), _rotate->isChecked());
    return true;
}

} // namespace TileEditor

#include "widgets/dialogs/importzxfontdialog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "widgets/colour/colourselector.h"

ImportZXFontDialog::ImportZXFontDialog(QWidget* parent)
    : DialogBase(parent)
{
    setTitle(tr("Import ZX Font Data"));
    _fileDialog
        = new QFileDialog(this, tr("Choose a file to import"), QString(), tr("Raw Data (*.bin *.raw *.ch8)"));
    _fileDialog->setFileMode(QFileDialog::ExistingFile);
    _fileDialog->setAcceptMode(QFileDialog::AcceptOpen);
    _fileDialog->setDefaultSuffix(QStringLiteral("bin"));
    _startTile = new QSpinBox(this);
    _startTile->setRange(0, 256);
    _colours = new ColourSelector(this);
    _colours->setFixedWidth(250);
    _paletteOffset = new QSpinBox(this);
    _paletteOffset->setRange(0, 15);
    _fileName = new QLineEdit(this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);

    auto* file = new QHBoxLayout();
    file->setSpacing(1);
    file->addWidget(_fileName);
    file->addWidget(browse);
    auto* colours = new QHBoxLayout();
    colours->addWidget(_colours);
    colours->addWidget(_paletteOffset, 0, Qt::AlignRight);
    addRow(tr("File"), file);
    addRow(tr("Start Tile"), _startTile);
    addRow(tr("Colours"), colours);

    connect(_paletteOffset, qOverload<int>(&QSpinBox::valueChanged), this, &ImportZXFontDialog::updateOffset);
    connect(browse, &QPushButton::clicked, this, &ImportZXFontDialog::showOpenDialog);
    connect(_fileDialog, &QFileDialog::accepted, this, &ImportZXFontDialog::setFileName);
}

// The selector counts banks from 1; both colours move into the new bank, so
// they always lie in the bank the offset names.
void ImportZXFontDialog::updateOffset(int offset)
{
    _colours->setOffset(offset + 1);
    _colours->setForeIndex((_colours->foreIndex() & 15) + offset * 16);
    _colours->setBackIndex((_colours->backIndex() & 15) + offset * 16);
    _colours->repaint();
}

void ImportZXFontDialog::showOpenDialog()
{
    _fileDialog->open();
}

void ImportZXFontDialog::setFileName()
{
    const QStringList files = _fileDialog->selectedFiles();
    if (!files.isEmpty())
        _fileName->setText(files.first());
    _file = _fileName->text();
}

bool ImportZXFontDialog::tryAccept()
{
    // The field is what the user sees, so it is also what is imported: a
    // typed path, or one chosen and then edited, is the file handed on.
    _file = _fileName->text();
    if (_file.isEmpty()) {
        setError(tr("No file selected"));
        return false;
    }
    emit accepted(_startTile->value(), _colours->foreIndex(), _colours->backIndex(), _paletteOffset->value(),
                  _file);
    return true;
}

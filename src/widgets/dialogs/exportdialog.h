#pragma once

#include <QPointer>
#include <QString>

#include "widgets/dialogs/dialogbase.h"

class QCheckBox;
class QFileDialog;
class QLineEdit;
class QPushButton;
class QSpinBox;
#include "model/tileset.h"

namespace TileEditor {

// Asks for the file and the range of tiles (numbered from 1) to export. The
// Tiles menu sets _tiles, the two ranges and the rotate box before each
// opening. Rotating only applies to the "Blocks (*.bin)" export, so the box
// is enabled only while such a file is chosen.
class ExportDialog : public DialogBase
{
    Q_OBJECT

public:
    explicit ExportDialog(QWidget* parent);

    bool tryAccept() override;

    QPointer<TileSet> _tiles;
    QPointer<QFileDialog> _fileDialog;
    QPointer<QLineEdit> _fileName;
    QPointer<QPushButton> _browse;
    QPointer<QSpinBox> _startBlock;
    QPointer<QSpinBox> _endBlock;
    QPointer<QCheckBox> _rotate;

signals:
    void accepted(QString name, int first, int last, bool rotate);

private slots:
    void startBlockUpdated(int value);
    void endBlockUpdated(int value);
    void fileAccepted();
};

} // namespace TileEditor

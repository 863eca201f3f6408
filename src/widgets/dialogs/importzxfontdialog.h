#pragma once

#include <QPointer>
#include <QString>

#include "widgets/dialogs/dialogbase.h"

class ColourSelector;
class QFileDialog;
class QLineEdit;
class QSpinBox;

// Asks for a ZX font file and how its characters become tiles: the first
// tile, the two colours and the palette bank they come from. The Tiles menu
// clears the file, bounds the start tile by the current tile set and gives
// the colour selector the tile set's palette before each opening; the start
// tile, the bank and the colours persist.
class ImportZXFontDialog : public DialogBase
{
    Q_OBJECT

public:
    explicit ImportZXFontDialog(QWidget* parent);

    // Hands on the file in the file field, whether chosen or typed.
    bool tryAccept() override;

    QPointer<QFileDialog> _fileDialog;
    // A tile index counted from 0.
    QPointer<QSpinBox> _startTile;
    QPointer<ColourSelector> _colours;
    QPointer<QSpinBox> _paletteOffset;
    QPointer<QLineEdit> _fileName;
    // The file last taken from the file dialog.
    QString _file;

signals:
    // foreIndex and backIndex are full palette indices inside the bank offset.
    void accepted(int index, int foreIndex, int backIndex, int offset, QString file);

private slots:
    void updateOffset(int offset);
    void showOpenDialog();
    void setFileName();
};

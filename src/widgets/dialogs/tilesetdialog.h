#pragma once

#include <QPointer>

#include "widgets/dialogs/dialogbase.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// Asks for a new tile set: name, tile count, resolution and palette (a new
// empty one or one of the project's). The Tiles menu fills the fields before
// each opening; tile count and resolution persist between openings.
class TileSetDialog : public DialogBase
{
    Q_OBJECT

public:
    explicit TileSetDialog(QWidget* parent);

    bool tryAccept() override;

    QPointer<QCheckBox> _hiRes;
    QPointer<QLineEdit> _name;
    QPointer<QComboBox> _palettes;
    QPointer<QCheckBox> _newPalette;
    QPointer<QRadioButton> _count256;
    QPointer<QRadioButton> _count512;

signals:
    // paletteId is null for a new empty palette.
    void accepted(QString name, QUuid paletteId, int tileCount, bool hiRes);

private slots:
    void createPaletteChanged(bool check);
};

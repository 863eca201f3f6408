#pragma once

#include <QList>
#include <QPointer>
#include <QUuid>

#include "widgets/dialogs/dialogbase.h"

#include "model/palette.h"
class QComboBox;

// Picks one of the project's palettes.
class PaletteSelectorDialog : public DialogBase
{
    Q_OBJECT

public:
    explicit PaletteSelectorDialog(QWidget* parent);

    // Lists the palettes in the order given and opens the dialog, also with
    // no palettes (Ok then hands on the null id).
    void show(const QList<QPointer<Palette>>& palettes);

    bool tryAccept() override;

signals:
    void accepted(QUuid paletteId);

private:
    QPointer<QComboBox> _palettes;
};

#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFlags>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QUuid>

#include "widgets/dialogs/dialogbase.h"

class SpriteBank;

namespace SpriteEditor {

// Asks how sprites read from a ".spr" file are taken in: appended to the
// current bank or as a new bank, with a new standard palette or one of the
// project's. The Sprites menu fills the fields before each opening and shows
// the append box only while there is a current bank.
class ImportBinaryDialog : public DialogBase
{
    Q_OBJECT

public:
    enum ImportAction { Append = 1, CreatePalette = 2, UseExistingPalette = 4 };
    Q_DECLARE_FLAGS(ImportActions, ImportAction)
    Q_FLAG(ImportActions)

    explicit ImportBinaryDialog(QWidget* parent);

    // Never refuses.
    bool tryAccept() override;

    QLabel _file;
    QCheckBox _append;
    QComboBox _palette;
    QRadioButton _newPalette;
    QRadioButton _existingPalette;
    QPointer<SpriteBank> _currentBank;

signals:
    // paletteId: the listed palette unless a new palette is chosen.
    void accepted(SpriteEditor::ImportBinaryDialog::ImportActions flags, QUuid paletteId);
};

} // namespace SpriteEditor

Q_DECLARE_OPERATORS_FOR_FLAGS(SpriteEditor::ImportBinaryDialog::ImportActions)

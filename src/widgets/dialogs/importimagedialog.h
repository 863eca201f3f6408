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

// Asks how sprites cut from an image are taken in: appended to the current
// bank or as a new bank, with a palette made from the image or one of the
// project's. The Sprites menu fills the fields before each opening and
// disables the append box while there is no current bank.
class ImportImageDialog : public DialogBase
{
    Q_OBJECT

public:
    enum ImportAction { Append = 1, ImagePalette = 2, ProjectPalette = 4 };
    Q_DECLARE_FLAGS(ImportActions, ImportAction)
    Q_FLAG(ImportActions)

    explicit ImportImageDialog(QWidget* parent);

    // Never refuses.
    bool tryAccept() override;

    QPointer<SpriteBank> _currentBank;
    QLabel _file;
    QCheckBox _append;
    QRadioButton _imagePalette;
    QRadioButton _existingPalette;
    QComboBox _palette;

signals:
    // paletteId: the listed palette when an existing palette is chosen, else
    // null.
    void accepted(SpriteEditor::ImportImageDialog::ImportActions append, QUuid paletteId);
};

} // namespace SpriteEditor

Q_DECLARE_OPERATORS_FOR_FLAGS(SpriteEditor::ImportImageDialog::ImportActions)

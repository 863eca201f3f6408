#pragma once

#include "widgets/dialogs/dialogbase.h"

class QCheckBox;

// Asks which of a map's export files to write. The map view runs one for each
// export and reads the boxes after exec() returns Accepted.
class ExportMapDialog : public DialogBase
{
    Q_OBJECT

public:
    explicit ExportMapDialog(QWidget* parent);

    // Refuses until at least one box is checked.
    bool tryAccept() override;

    QCheckBox* _mapData;
    QCheckBox* _tileData;
    QCheckBox* _paletteData;
};

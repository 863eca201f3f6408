#pragma once

#include <QPointer>

#include "widgets/dialogs/dialogbase.h"

class QLineEdit;

// Asks for a new project's name. It emits nothing of its own: the owner reads
// _name when QDialog::accepted() fires.
class ProjectDialog : public DialogBase
{
    Q_OBJECT

public:
    explicit ProjectDialog(QWidget* parent);

    bool tryAccept() override;

    QPointer<QLineEdit> _name;

public slots:
    void showCreate();
};

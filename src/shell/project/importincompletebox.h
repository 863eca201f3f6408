#pragma once

#include <QMessageBox>
#include <QString>

// The box in which a map import that stopped tells why: titled "Map Editor",
// with the application's icon, the text "Import Incomplete" and the reason
// as informative text. Opened window-modal; returns at once.
class ImportIncompleteBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit ImportIncompleteBox(QWidget* parent = nullptr);
    ~ImportIncompleteBox() override;

    void showReason(const QString& reason);
};

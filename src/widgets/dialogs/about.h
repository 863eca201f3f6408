#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QPushButton;

// The program's logo, its version with the Qt version in use, and the state of
// the check for a newer version. The dialog does not check by itself: it asks
// for a check on every showing and on its button, and the application writes
// the answer into the status label.
class About : public QDialog
{
    Q_OBJECT

public:
    explicit About(QWidget* parent);

signals:
    void checkForUpdates();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDialogButtonBox* _buttons;
    QPushButton* _ok;
    QPushButton* _check;
    QLabel* _status;
};

#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QDialogButtonBox;
class QLabel;

// The main window's reusable warning box: an icon, a header, a wrapped text
// and a single Ok button. It never blocks: showWarning opens it window-modal
// and returns at once.
class MessageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MessageDialog(QWidget* parent);

    void showWarning(const QString& header, const QString& text);

private:
    QPointer<QLabel> _icon;
    QPointer<QLabel> _text;
    QPointer<QDialogButtonBox> _buttons;
    QPointer<QLabel> _header;
};

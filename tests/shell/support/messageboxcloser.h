#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

// While it lives, closes every QMessageBox that becomes the active modal
// window with a click on its Ok button, and records what each one showed.
class MessageBoxCloser : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
    };

    MessageBoxCloser();
    ~MessageBoxCloser() override;

    QList<Box> boxes() const;

private:
    void poll();

    QTimer _timer;
    QList<Box> _boxes;
};

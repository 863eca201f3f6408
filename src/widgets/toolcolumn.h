#pragma once

#include <QScrollArea>

// The column that holds an editor's tool buttons (and colours, where the
// editor has them). A column of buttons can be taller than a laptop's screen
// leaves for its editor, and would hold the whole window taller than the
// screen or be squeezed under its neighbours: it scrolls instead when the
// editor is shorter, and widens by the scroll bar only while it does.
class ToolColumn : public QScrollArea
{
    Q_OBJECT

public:
    // The column takes the buttons' widget as its scrolled content.
    explicit ToolColumn(QWidget* buttons, QWidget* parent = nullptr);
    ~ToolColumn() override;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The content at its hinted width, as tall as that width makes it.
    QSize contentSize() const;
    void fitWidth();
};

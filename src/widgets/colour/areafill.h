#pragma once

#include <QColor>
#include <QWidget>

// A plain swatch of one colour. Its owner writes _colour and calls update().
class AreaFill : public QWidget
{
    Q_OBJECT

public:
    explicit AreaFill(QWidget* parent);
    ~AreaFill() override;

    QColor _colour;

protected:
    void paintEvent(QPaintEvent* event) override;
};

#pragma once

#include <QWidget>

namespace ImageEditor {

// The empty strip above the image canvas, laid out right-aligned for
// buttons an editor may add.
class ToolBar : public QWidget
{
    Q_OBJECT

public:
    explicit ToolBar(QWidget* parent = nullptr);
    ~ToolBar() override;
};

} // namespace ImageEditor

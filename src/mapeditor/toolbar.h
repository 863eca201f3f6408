#pragma once

#include <QSize>
#include <QToolBar>

class QAction;
class QLabel;
class QSpinBox;

namespace MapEditor {

// The main window's one map tool bar: the three layer switches of the
// current map, its view-port size, background tile, transparency index and
// snap size, and its size in cells and bytes. The current map view fills
// the controls directly and listens to the signals; setting a control from
// code reports nothing for the layer switches.
class ToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit ToolBar(QWidget* parent = nullptr);
    ~ToolBar() override;

    // The controls, filled by the current map view.
    QAction* tilesAction() const { return _tilesAction; }
    QAction* objectsAction() const { return _objectsAction; }
    QAction* spritesAction() const { return _spritesAction; }
    QSpinBox* viewPortWidth() const { return _viewPortWidth; }
    QSpinBox* viewPortHeight() const { return _viewPortHeight; }
    QSpinBox* transparency() const { return _transparency; }
    QSpinBox* snap() const { return _snap; }
    QSpinBox* background() const { return _background; }
    QLabel* sizeLabel() const { return _sizeLabel; }

signals:
    void transparencyIndexChanged(int index);
    void snapToValueChanged(int value);
    void mapVisibilityChanged(bool visible);
    void objectVisibilityChanged(bool visible);
    void spriteVisibilityChanged(bool visible);
    void backgroundTileIndexChanged(int index);
    void viewPortChanged(QSize size);

private:
    QAction* addLayerAction(QAction* action, const char* icon, const QString& toolTip);
    void addLabel(const QString& text);

    QAction* _tilesAction;
    QAction* _objectsAction;
    QAction* _spritesAction;
    QSpinBox* _viewPortWidth;
    QSpinBox* _viewPortHeight;
    QSpinBox* _transparency;
    QSpinBox* _snap;
    QSpinBox* _background;
    QLabel* _sizeLabel;
};

} // namespace MapEditor

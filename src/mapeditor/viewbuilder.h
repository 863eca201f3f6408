#pragma once

#include <QObject>
#include <QPointer>

class ResizeMapDialog;

namespace MapEditor {

class SpritePropertiesPopover;
class View;

// Makes a map view's connections, and the parts it makes when first asked
// for; lives only while it builds.
class ViewBuilder : public QObject
{
    Q_OBJECT

public:
    explicit ViewBuilder(View* view);
    ~ViewBuilder() override;

    void wireUp();
    // The parts a view makes when first asked for, wired to it.
    ResizeMapDialog* makeResizeDialog();
    SpritePropertiesPopover* makeSpritePopover();

private:
    QPointer<View> _view;
};

} // namespace MapEditor

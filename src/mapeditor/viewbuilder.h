#pragma once

#include <QObject>
#include <QPointer>

namespace MapEditor {

class View;

// Makes a map view's connections; lives only while the view is built.
class ViewBuilder : public QObject
{
    Q_OBJECT

public:
    explicit ViewBuilder(View* view);
    ~ViewBuilder() override;

    void wireUp();

private:
    QPointer<View> _view;
};

} // namespace MapEditor

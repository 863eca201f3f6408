#include "editors/image/toolbar.h"

#include <QHBoxLayout>

namespace ImageEditor {

ToolBar::ToolBar(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setAlignment(Qt::AlignRight);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
}

ToolBar::~ToolBar() = default;

} // namespace ImageEditor

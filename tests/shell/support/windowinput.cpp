#include "shell/support/windowinput.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include "editors/canvas/canvas.h"

namespace WindowInput {

QPushButton* button(QWidget* dialog, const QString& text)
{
    for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
        if (candidate->text().remove('&') == text)
            return candidate;
    }
    return nullptr;
}

QPoint pixelCentre(const Canvas* canvas, QPoint pixel)
{
    return canvas->area().topLeft()
        + QPoint((pixel.x() - canvas->scroll().x()) * canvas->zoom() + canvas->zoom() / 2,
                 (pixel.y() - canvas->scroll().y()) * canvas->pixelHeight() + canvas->pixelHeight() / 2);
}

void clickTab(QTabWidget* tabs, const QString& text)
{
    QTabBar* bar = tabs->tabBar();
    for (int index = 0; index < bar->count(); ++index) {
        if (bar->tabText(index) == text)
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
}

} // namespace WindowInput

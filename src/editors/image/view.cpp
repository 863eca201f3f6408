#include "editors/image/view.h"

#include "editors/image/imagefile.h"
#include "model/picturereader.h"
#include "widgets/quorvaneui.h"

#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>

namespace ImageEditor {

View::View(QWidget* parent)
    : QWidget(parent)
    , _exportDialog([this] {
        QFileDialog* dialog = makeDialog(tr("Export Image"), QFileDialog::AcceptSave);
        connect(dialog, &QFileDialog::fileSelected, this, &View::exportImage);
        return dialog;
    })
    , _importDialog([this] {
        QFileDialog* dialog = makeDialog(tr("Import Image"), QFileDialog::AcceptOpen);
        connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) { importImage(file); });
        return dialog;
    })
{
    _builder = new ViewBuilder(this);
    _builder->build();
    connect(_canvas, &Canvas::imageChanged, this, [this] { emit imageChanged(_canvas->image()); });
    connect(_canvas, &Canvas::edited, this, &View::recordEdit);
}

View::~View() = default;

QFileDialog* View::makeDialog(const QString& title, QFileDialog::AcceptMode mode)
{
    auto* dialog = new QFileDialog(this);
    dialog->setWindowTitle(title);
    dialog->setNameFilter(tr("Images (*.png *.xpm *.jpg *.bmp)"));
    dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    dialog->setAcceptMode(mode);
    dialog->setDefaultSuffix(QStringLiteral(".png"));
    return dialog;
}

void View::updateScrollAmounts(int horizontal, int vertical)
{
    // Both bars stay shown, even with nothing to scroll. A page is the part
    // of the image in view: the handle's length shows how much that is.
    const QRect area = _canvas->area();
    _verticalScrollBar->setPageStep(qMax(1, area.height() / _canvas->pixelHeight()));
    _horizontalScrollBar->setPageStep(qMax(1, area.width() / _canvas->zoom()));
    _verticalScrollBar->setRange(0, vertical);
    _horizontalScrollBar->setRange(0, horizontal);
}

void View::updateScrollBars(QPoint pos)
{
    _verticalScrollBar->setValue(pos.y());
    _horizontalScrollBar->setValue(pos.x());
}

void View::changeMode(Quorvane::Ui::ToolButton action, bool checked)
{
    if (action == Quorvane::Ui::Open)
        importDialog()->open();
    else if (action == Quorvane::Ui::Save)
        exportDialog()->open();
    else
        _canvas->setMode(action, checked);
}

bool View::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && _canvas)
        _canvas->scrollByKey(static_cast<QKeyEvent*>(event));
    // The notice lies over the laid-out widgets, outside the layout.
    if (event->type() == QEvent::Resize && _notice)
        _notice->setGeometry(rect());
    return QWidget::event(event);
}

void View::setNotice(const QString& text)
{
    const bool shown = !text.isEmpty();
    if (!_notice) {
        if (!shown)
            return;
        _notice = new QLabel(this);
        _notice->setAlignment(Qt::AlignCenter);
        _notice->setWordWrap(true);
        _notice->setMargin(20);
        _notice->setAutoFillBackground(true);
    }
    _notice->setText(text);
    // Hidden, the canvas and the tools can hold no focus, so neither the
    // pointer nor the tools' keys reach them.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != _notice && !child->isWindow())
            child->setVisible(!shown);
    }
    _notice->setGeometry(rect());
    _notice->setVisible(shown);
    if (shown)
        _notice->raise();
}

void View::setForeIndex(int index)
{
    _toolPalette->setState(Quorvane::Ui::Draw);
    _colourPalette->setPrimaryColour(index);
}

void View::setBackIndex(int index)
{
    _toolPalette->setState(Quorvane::Ui::Draw);
    _colourPalette->setSecondaryColour(index);
}

void View::recordEdit(const QString& text, const QImage& before, const QImage& after,
                      PixelEditCommand::Kind kind)
{
    if (!_undoStack)
        return;
    QPointer<View> self = this;
    auto apply = [self](const QImage& image) {
        if (self && self->_canvas)
            self->_canvas->setImage(image);
    };
    // The view's address keeps the moves of two views from merging.
    const QVariant key = QVariant::fromValue(quint64(reinterpret_cast<quintptr>(this)));
    _undoStack->push(new PixelEditCommand(text, before, after, apply, key, kind));
}

void View::exportImage(QString name)
{
    QString error;
    if (ImageFile::save(_canvas->image(), name, &error))
        return;
    qWarning("Could not export the image to %s: %s", qPrintable(name), qPrintable(error));
    warn(tr("Export Image"),
         tr("Could not export the image to %1.\n%2").arg(QDir::toNativeSeparators(name), error));
}

void View::importImage(const QString& file)
{
    PictureReader reader(file);
    const QImage loaded = reader.read();
    if (loaded.isNull()) {
        QString reason = reader.message();
        if (reason.isEmpty()) {
            qWarning("Could not read the image %s", qPrintable(file));
            reason = tr("Could not read the image %1.").arg(QDir::toNativeSeparators(file));
        } else {
            qWarning("%s", qPrintable(reason));
        }
        warn(tr("Import Image"), reason);
        return;
    }
    const QImage indexed = loaded.convertToFormat(QImage::Format_Indexed8);
    _canvas->setImage(indexed);
    if (Palette* palette = _colourPalette->palette()) {
        const QList<QRgb> table = indexed.colorTable();
        for (int i = 0; i < table.size() && i < Palette::EntryCount; ++i)
            palette->setColour(i, QColor::fromRgba(table.at(i)), false);
    }
}

void View::warn(const QString& title, const QString& text)
{
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void View::cut()
{
    if (noticeShown())
        return;
    _canvas->clipboard()->copyToClipboard();
    _canvas->eraseSelected();
}

void View::copy()
{
    if (noticeShown())
        return;
    _canvas->clipboard()->copyToClipboard();
}

void View::paste()
{
    if (noticeShown())
        return;
    _canvas->clipboard()->pasteFromClipboard();
}

void View::selectAll()
{
    if (noticeShown())
        return;
    _canvas->selectAll();
}

void View::selectNone()
{
    if (noticeShown())
        return;
    _canvas->selectNone();
}

} // namespace ImageEditor

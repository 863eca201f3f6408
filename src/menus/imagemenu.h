#pragma once

#include "model/quorvane.h"
#include "widgets/dialogs/imagedialog.h"
#include "widgets/lazywidget.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QUuid>

class Project;

// The "Image" menu: "New Image" makes a full-screen image in the open
// project, with a new palette for it when the user asks for one.
class ImageMenu : public QMenu
{
    Q_OBJECT

public:
    explicit ImageMenu(QWidget* parent);
    ~ImageMenu() override;

    void setProject(QPointer<Project> project);
    QPointer<Project> project() const { return _project; }

    QAction* newImageAction() { return _newImage; }
    ImageDialog& imageDialog() { return _imageDialog.get(); }

private slots:
    void createImage(QString name, Quorvane::ImageMode mode, QUuid id);

private:
    void showImageDialog();

    QPointer<Project> _project;
    LazyWidget<ImageDialog> _imageDialog;
    QAction* _newImage = nullptr;
};

#pragma once

#include "model/quorvane.h"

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
    // The palette choices of the new-image dialog that make a palette.
    static const QUuid NewBlankPalette; // {00000000-0000-0000-0000-000000000000}
    static const QUuid NewDefaultPalette; // {00000000-0000-0000-0000-000000000001}

    explicit ImageMenu(QWidget* parent);
    ~ImageMenu() override;

    void setProject(QPointer<Project> project);
    QPointer<Project> project() const { return _project; }

    QAction* newImageAction() { return _newImage; }

private slots:
    void createImage(QString name, Quorvane::ImageMode mode, QUuid id);

private:
    void showImageDialog();

    QPointer<Project> _project;
    QAction* _newImage = nullptr;
};

/*
 * Keeps the one open project and decides when it may be replaced, written or dropped. ProjectStore
 * does the reading and writing, while this class holds the project and _savedContent, the content
 * that counts as saved. Creating, opening and closing on request pass through maybeSave first and
 * then through close, whose signals tell listeners to let go. The questions to the user are stored
 * functions, so they can be exchanged.
 */
#include "shell/controllers/projectcontroller.h"

#include "model/project.h"

#include <QMessageBox>
#include <QWidget>

ProjectController::ProjectController(QWidget* parent)
    : QObject(parent)
    , _parent(parent)
    , _store(this)
    , _saveDialog([parent] {
        auto* dialog = new QFileDialog(parent, tr("Save project"), QString(), tr("Project file (*.quorvane)"));
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an ending gets this one: "demo" becomes "demo.quorvane".
        dialog->setDefaultSuffix("quorvane");
        return dialog;
    })
    , _backupOnSave([] { return false; })
    , _isClean([] { return true; })
    , _markClean([] {})
    , _askSaveChanges([this](const QString& name) { return askSaveChanges(name); })
    , _chooseSaveFile([this] { return chooseSaveFile(); })
{ }

ProjectController::~ProjectController() = default;

Project* ProjectController::project() const
{
    return _project.data();
}

// Asks the clean check first and compares the whole content only if that finds nothing.
bool ProjectController::isModified() const
{
    if (!_project)
        return false;
    if (!_isClean())
        return true;
    return _store.content() != _savedContent;
}

// Takes the present content as saved, for a project just created or loaded. markWritten takes what
// the store gives as its saved content instead.
void ProjectController::markSaved()
{
    _savedContent = _store.content();
    _markClean();
}

void ProjectController::markWritten()
{
    _savedContent = _store.savedContent();
    _markClean();
}

// True means the caller may go on, false that it must stop and leave the project alone.
bool ProjectController::maybeSave()
{
    if (!_project || !isModified())
        return true;
    switch (_askSaveChanges(_project->name())) {
    case Save:
        save();
        // A failed or cancelled save stops whatever asked.
        return !isModified();
    case Discard:
        return true;
    case Cancel:
        break;
    }
    return false;
}

ProjectController::SaveChoice ProjectController::askSaveChanges(const QString& projectName)
{
    const auto answer = QMessageBox::warning(
        _parent, tr("Unsaved Changes"), tr("Save the changes to %1 before closing it?").arg(projectName),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return Save;
    if (answer == QMessageBox::Discard)
        return Discard;
    // Anything but the two other buttons counts as Cancel, including the box being dismissed.
    return Cancel;
}

QFileDialog& ProjectController::saveDialog()
{
    return _saveDialog.get();
}

QString ProjectController::chooseSaveFile()
{
    QFileDialog& dialog = saveDialog();
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

void ProjectController::newProject(QString name)
{
    if (!maybeSave())
        return;
    close();
    _project = _store.createProject(name);
    if (!_project) {
        emit error(tr("Unable to create a new project"));
        return;
    }
    emit projectOpened(_project);
    // Marked after projectOpened, so what listeners change while opening counts as saved and does
    // not raise the question about unsaved changes.
    markSaved();
}

// The former project is closed before the file is read, so a failed load leaves no project open.
void ProjectController::openProject(QString filePath)
{
    if (!maybeSave())
        return;
    close();
    // Everything the window does on projectOpened runs while its updates are off.
    if (_parent)
        _parent->setUpdatesEnabled(false);
    _project = _store.createProject(QStringLiteral("loading..."));
    if (_project && _store.load(filePath)) {
        emit projectOpened(_project);
        emit addRecentProject(filePath);
        markSaved();
    } else {
        // The store has reported why; the placeholder goes.
        _store.close();
        _project.clear();
    }
    if (_parent)
        _parent->setUpdatesEnabled(true);
}

void ProjectController::save()
{
    if (!_project)
        return;
    emit aboutToSave();
    if (!_store.filePath().isEmpty()) {
        if (_store.save(_backupOnSave()))
            markWritten();
    } else {
        saveAsNew();
    }
    // Sent after a failed or cancelled save too, so it does not mean that anything was written.
    emit saveFinished();
}

void ProjectController::saveAsNew()
{
    const QString path = _chooseSaveFile();
    if (path.isEmpty())
        return;
    // The store writes to the path it holds, so the path is set first. A failure clears it again,
    // and the next save asks for a file once more.
    _store.setFilePath(path);
    // A first save into a file never keeps a backup of what was there.
    if (_store.save(false)) {
        emit addRecentProject(path);
        markWritten();
    } else {
        _store.setFilePath(QString());
    }
}

// Emptying the path makes save() ask for a file. If the dialog is cancelled or the write fails,
// the path is still empty and the old one is put back.
void ProjectController::saveAs()
{
    const QString kept = _store.filePath();
    _store.setFilePath(QString());
    save();
    if (_store.filePath().isEmpty())
        _store.setFilePath(kept);
}

// Does not ask about unsaved changes; callers go through maybeSave first. Listeners to
// projectClosing can still reach the project, while at projectClosed it is gone.
void ProjectController::close()
{
    if (!_project)
        return;
    // Nobody may hear from the project once its closing is announced.
    QObject::disconnect(_project, nullptr, nullptr, nullptr);
    emit projectClosing();
    _store.close();
    _project.clear();
    _savedContent = ProjectContent();
    emit projectClosed();
}

void ProjectController::closeProject()
{
    if (maybeSave())
        close();
}

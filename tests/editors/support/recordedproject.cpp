/*
 * Builds a project whose edits are recorded on undo stacks under a hand-moved clock, and takes it
 * down in dependency order. The clock is one variable shared by the instances, so two alive at
 * once would disturb each other.
 */
#include "editors/support/recordedproject.h"

#include <QCoreApplication>

#include "undo/undoclock.h"

namespace EditorTest {

namespace {

qint64 clockNow = 1'000'000;

qint64 readClock()
{
    return clockNow;
}

} // namespace

RecordedProject::RecordedProject()
    : _project(std::make_unique<Project>())
{
    // Drops the advances of an earlier test, so each project starts at the same time.
    clockNow = 1'000'000;
    UndoClock::setSource(&readClock);
    _palette = _project->createPalette(CreateAction::DefaultPalette, QStringLiteral("Palette"));
    _recorder = std::make_unique<EditRecorder>(_project.get(), _provider.recorderProvider());
}

RecordedProject::~RecordedProject()
{
    // As the shell does: the recorder first, then the stacks, then the project.
    _recorder.reset();
    _provider.clear();
    _project.reset();
    UndoClock::setSource(nullptr);
}

void RecordedProject::advanceClock(qint64 ms)
{
    clockNow += ms;
}

void RecordedProject::settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QToolButton* buttonFor(const QWidget* parent, const QAction* action)
{
    for (QToolButton* button : parent->findChildren<QToolButton*>()) {
        // Compares pointers, so a button whose action merely has the same text does not match.
        if (button->defaultAction() == action)
            return button;
    }
    return nullptr;
}

} // namespace EditorTest

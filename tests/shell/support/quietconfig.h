#pragma once

#include <QString>

// The configuration a shell test starts the main window with, under the
// temporary HOME that QUORVANE_SHELL_TEST_MAIN sets.
namespace ShellTest {

// The application's configuration folder.
QString configFolder();

// Preferences that keep the update check off, so no test reaches the
// network.
void writeQuietPreferences();

} // namespace ShellTest

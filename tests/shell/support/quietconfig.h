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

// A configuration folder emptied of what an earlier test left, holding only
// the quiet preferences.
void freshQuietConfig();

} // namespace ShellTest

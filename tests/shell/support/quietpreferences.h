#pragma once

// Writes preferences with the update check off into the test's home folder,
// so no test that shows the main window reaches the network.
void writeQuietPreferences();

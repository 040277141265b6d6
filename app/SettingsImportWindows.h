// Plugs the settings import into the main window: the "Import configuration" and "Restore backup" commands
// of the Preferences menu, and the importer's progress window and messages.
#pragma once

void RegisterSettingsImportWindows();

// The main window's EEPROM configuration commands as windows of the later-window registry: the save of the
// ECU's EEPROM configuration and the upload of a ".quorcfg2" file, both over the main window's device link.
#pragma once

/// Registers "EepromCfgSaver" and "QuorCfg2Upload" (its "file" argument skips the file dialog).
void RegisterEepromConfigWindows();

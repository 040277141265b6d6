// The main window's firmware transfers (upload, patch upload, verify) as windows of the later-window
// registry: each chooses the release and runs the transfer over the main window's device link.
#pragma once

/// Registers "FirmwareUpload", "FirmwarePatchUpload" and "FirmwareVerify".
void RegisterFirmwareTransferWindows();

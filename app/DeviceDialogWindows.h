// The connection and device dialogs in the running program: the port setup at start ("Serial port
// settings"), the link settings ("ECU Communication" and the preferences' "ECUCommunicationDialog" panel)
// over the application controller's links, the communication lock window ("PasswordProtectionDialog"),
// the communication terminal ("Show Terminal") and the block log viewer ("QuorLogViewer").
#pragma once

#include <memory>

class ECULinkHost;
class QuorDeskController;

/// The application controller's links as the link settings panel sees them.
std::shared_ptr<ECULinkHost> MakeECULinkHost(QuorDeskController* controller);

/// Registers the windows and the panel maker (at start-up).
void RegisterDeviceDialogWindows();

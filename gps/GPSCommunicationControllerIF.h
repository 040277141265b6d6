// The GPS link as the central controller starts, stops and asks it; its packets reach the controller as
// InputEvents posted to the handler it was created for.
#pragma once

#include <wx/string.h>

class GPSCommunicationControllerIF
{
public:
    /// Why the link is offline, so a display can tell a receiver switched off in the settings from one
    /// that is on but not running.
    enum OfflineCause
    {
        NOT_STARTED = 0,
        DISABLED = 1,
        STOPPED = 2,
        PORT_FAILED = 3,
        /// Switched on, but no port was ever chosen for the receiver: none is opened on a guess.
        NO_PORT = 4
    };

    virtual ~GPSCommunicationControllerIF() = default;

    /// (Re)starts the link from the "/gps" settings.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() = 0;
    /// 0 when there is no receiver.
    virtual int getGpsState() = 0;
    /// What the last start, stop or failure left (meaningless while the link runs).
    virtual int offlineCause() { return NOT_STARTED; }
    /// The port the link last failed to open or lost; empty before any failure.
    virtual wxString failedPort() { return wxString(); }
    /// Whether the "/gps" settings switch the receiver on.
    virtual bool enabledInSettings() { return false; }
};

// What the GPS settings panel needs of the running program: the application controller lives in the
// program's top module, so it answers through this interface, installed when the panel is made.
#pragma once

#include <wx/string.h>

#include <memory>

class GPSCommunicationController;
class wxEvtHandler;

class GPSLinkHost
{
public:
    virtual ~GPSLinkHost() = default;

    /// Whether the program's GPS link runs now.
    virtual bool isGPSRunning() = 0;
    /// Starts the link from the stored "/gps" settings, or stops it.
    virtual void setGPSOnline(bool on) = 0;
    /// A controller for one port test or search reporting to `handler`; the search leaves `leftOutPort`
    /// (the ECU's) out. The program's host searches the listed serial ports.
    virtual std::unique_ptr<GPSCommunicationController> makeSearch(wxEvtHandler* handler,
                                                                   const wxString& leftOutPort);
};

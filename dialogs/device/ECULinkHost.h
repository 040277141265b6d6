// What the link settings panel needs of the running program's links: the application controller lives
// in the program's top module, so it answers through this interface, installed when the panel is made.
#pragma once

#include <wx/string.h>

#include <vector>

class CommunicationConfig;

class ECULinkHost
{
public:
    virtual ~ECULinkHost() = default;

    /// Takes the ECU link and the GPS link offline, so that a scan may open the ports.
    virtual void takeLinksOffline() = 0;
    /// Asks for both links to run again with the stored settings ("restartthreads").
    virtual void requestLinkRestart() = 0;
    virtual bool isECUOnline() = 0;
    /// The live ECU link's byte counts; false when there is no transport.
    virtual bool linkByteCounts(unsigned& received, unsigned& sent) = 0;
    /// The baud rate of the connected device as text.
    virtual wxString currentBaudRate() = 0;
    /// Hands a record with the link switched off to the device controller, which keeps the link idle.
    virtual void applyDisabledLink(const CommunicationConfig& record) = 0;
    /// The baud rates the device controller tries from now on.
    virtual void setSupportedBaudrates(const std::vector<int>& rates) = 0;
};

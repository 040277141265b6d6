// The face every SD-card controller shows to the SD-card dialog and the connection dialogs: the card
// operations, and the routing of the clients' SDCardEvents back to the controller.
#pragma once

#include "common/Descriptors.h"
#include "common/DeviceEvents.h"

#include <wx/event.h>

class SDCardControllerBase : public wxEvtHandler
{
public:
    virtual void search() = 0;
    virtual void download(const MMCFilesDesc& file) = 0;
    virtual void createSummary(const MMCFilesDesc& file) = 0;
    virtual void abort() = 0;
    virtual void startLog() = 0;
    virtual void stopLog() = 0;
    virtual void erase() = 0;
    virtual void getFwVersion() = 0;
    virtual void getStatus() = 0;
    virtual bool isBusy() = 0;
    virtual void reenableRealtime() = 0;
    /// Back to the link's own rate `rate` after card work (0: the settings' rate of normal communication).
    virtual void resume(int rate = 0) = 0;
    virtual void OnSDCardEvent(SDCardEvent& event) = 0;
    /// Ends the running operation without a further request or event, for its owner that tells the end
    /// itself (the link went); an answer that comes after it is not taken.
    virtual void abandon() = 0;
    /// Blocks the running operation was answered with.
    virtual unsigned blocksRead() const = 0;
    /// Blocks the running download reads in all; 0 when its log names no end.
    virtual unsigned downloadBlocks() const = 0;
    /// Blocks of the running download kept so far.
    virtual unsigned downloadedBlocks() const = 0;
    /// Where the controller's SDCardEvents go; null: nowhere.
    virtual void setEventHandler(wxEvtHandler* handler) = 0;
    /// Routes this handler's SDCardEvents (any id) to OnSDCardEvent.
    virtual void ConnectEvtHandler();
    /// The baud rate for card work, from the communication settings read afresh: the preferred rate
    /// when the rate is fixed, else the card's own.
    static int getConfigBaudrate();
    /// The baud rate of normal ECU communication, from the same settings.
    static int getControllerBaudrate();
    virtual void DisconnectEvtHandler();

    wxDECLARE_ABSTRACT_CLASS(SDCardControllerBase);
};

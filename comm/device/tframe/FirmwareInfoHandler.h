// The identity of an ECU in trigger-frame mode: asks for its four ECU details and posts the filled
// FirmwareInfo as "FirmwareInfoFetched" once the signature, asked for last, has arrived after the serial
// number.
#pragma once

#include "comm/packets/TriggerFrame.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/event.h>

class TriggerFrameCommunicationController;

class FirmwareInfoHandler : public wxEvtHandler
{
public:
    static const char* const COMPILATION_TIME;
    static const char* const SERIAL_NUMBER;
    static const char* const SIGNATURE;
    static const char* const MTCODEVER;

    FirmwareInfoHandler(TriggerFrameCommunicationController* queue, wxEvtHandler* receiver);

    void fetchFirmwareInfo();
    void requestSerialNumber() { request(3); }
    void requestCompilationtime() { request(2); }
    void requestMtCodeVer() { request(5); }
    void requestSignature() { request(4); }
    void request(unsigned char code);
    void onReceiveTriggerFrame(const TriggerFrameExPtr& frame);
    const FirmwareInfo& getInfo() const { return m_info; }

    static wxString getSubTypeAsString(unsigned char code);
    /// The body bytes before the last two as ISO 8859-1 text; empty for a body under 3 bytes.
    static wxString getDataAsString(const TriggerFrameEx& frame);

private:
    void sendFirmwareInfoFetchedEvent();

    TriggerFrameCommunicationController* m_queue;
    wxEvtHandler* m_receiver;
    FirmwareInfo m_info;
    /// The serial number was answered since this handler asked for it.
    bool m_serialCame = false;
};

/// Applies a signature text: options, then the version the text names ("1.2.3" or "1.2.38").
/// `twoDigitPatch` demands two digits in the third number.
void applyFirmwareSignature(FirmwareInfo& info, const wxString& text, bool twoDigitPatch);

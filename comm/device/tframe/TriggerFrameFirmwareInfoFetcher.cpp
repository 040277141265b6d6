/*
 * Gathers four named values from incoming general events into one identity kept between events, so
 * they may arrive together or one by one. The code version triggers the post: the listener is then
 * queued an event with what is known so far.
 */
#include "comm/device/tframe/TriggerFrameFirmwareInfoFetcher.h"

#include "comm/device/tframe/FirmwareInfoHandler.h"
#include "common/Logger.h"

TriggerFrameFirmwareInfoFetcher::TriggerFrameFirmwareInfoFetcher(TriggerFrameCommunicationController* queue,
                                                                 wxEvtHandler* listener)
    : m_listener(listener)
{
    Bind(wxEVT_GENERAL, &TriggerFrameFirmwareInfoFetcher::OnFirmwareInfoHandler, this);
}

void TriggerFrameFirmwareInfoFetcher::OnFirmwareInfoHandler(GeneralEvent& event)
{
    Logger::setTextAttrib(Logger::attribFromRgb(0, 255, 0));
    const wxVariantHash values = event.GetValues();
    // A missing key leaves `out` untouched, so `value` may still hold an earlier text and counts
    // only after true.
    auto text = [&values](const char* key, wxString& out) {
        auto it = values.find(key);
        if (it == values.end())
            return false;
        out = it->second.GetString();
        return true;
    };
    wxString value;
    if (text(FirmwareInfoHandler::SERIAL_NUMBER, value))
    {
        Logger::logf(LOG_MESSAGE, "%s", "SERIAL_NUMBER: >" + value + "<");
        m_info.setSerialNumber(value);
    }
    if (text(FirmwareInfoHandler::COMPILATION_TIME, value))
    {
        Logger::logf(LOG_MESSAGE, "%s", "COMPILATION_TIME: >" + value + "<");
        m_info.setCompilationTime(value);
    }
    if (text(FirmwareInfoHandler::SIGNATURE, value))
    {
        Logger::logf(LOG_MESSAGE, "%s", "SIGNATURE: >" + value + "<");
        applyFirmwareSignature(m_info, value, true);
    }
    // Tested last, so an event carrying all four values posts them together; a detail arriving
    // later waits for the next code version.
    if (text(FirmwareInfoHandler::MTCODEVER, value))
    {
        Logger::logf(LOG_MESSAGE, "%s", "MTCODEVER: >" + value + "<");
        m_info.setSignature(value);
        sendFirmwareInfoFetchedEvent();
    }
}

void TriggerFrameFirmwareInfoFetcher::sendFirmwareInfoFetchedEvent()
{
    if (!m_listener)
        return;
    GeneralEvent event(0);
    event.SetString("FirmwareInfoFetched");
    // A copy, since m_info may change before the queued event is handled.
    event.SetClientObject(new FirmwareInfo(m_info));
    m_listener->AddPendingEvent(event);
}

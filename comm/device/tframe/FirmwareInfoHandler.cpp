#include "comm/device/tframe/FirmwareInfoHandler.h"

#include "comm/device/tframe/TriggerFrameCommunicationController.h"
#include "common/GeneralEvent.h"
#include "common/Logger.h"

#include <wx/regex.h>

const char* const FirmwareInfoHandler::COMPILATION_TIME = "COMPILATION_TIME";
const char* const FirmwareInfoHandler::SERIAL_NUMBER = "SERIAL_NUMBER";
const char* const FirmwareInfoHandler::SIGNATURE = "SIGNATURE";
const char* const FirmwareInfoHandler::MTCODEVER = "MTCODEVER";

namespace {
void logGreen(const wxString& text)
{
    Logger::setTextAttrib(Logger::attribFromRgb(0, 255, 0));
    Logger::logf(LOG_MESSAGE, "%s", text);
}
} // namespace

void applyFirmwareSignature(FirmwareInfo& info, const wxString& text, bool twoDigitPatch)
{
    info.setFirmwareOptions(text);
    wxRegEx version(twoDigitPatch ? "(\\d{1}.\\d{1}.\\d{2})" : "(\\d{1}.\\d{1}.(?:\\d{2}|\\d{1}))",
                    wxRE_ADVANCED);
    if (version.Matches(text))
    {
        const wxString found = version.GetMatch(text, 1);
        info.setFirmwareVersion(found);
        logGreen(" FIRMWARE_VERSION: >" + found + "<");
    }
}

FirmwareInfoHandler::FirmwareInfoHandler(TriggerFrameCommunicationController* queue, wxEvtHandler* receiver)
    : m_queue(queue), m_receiver(receiver)
{
}

void FirmwareInfoHandler::fetchFirmwareInfo()
{
    m_serialCame = false;
    if (m_queue)
        m_queue->takeIdentityReadBroken();
    requestSerialNumber();
    requestCompilationtime();
    requestMtCodeVer();
    requestSignature();
}

void FirmwareInfoHandler::request(unsigned char code)
{
    // Who answers is asked by the link itself, never for a command's ECU.
    const LinksOwnRequests own;
    if (m_queue)
        m_queue->request(TriggerFrameRequest(
            std::make_shared<TriggerFrameEx>(TriggerFrameEx::READ_ECU_DETAILS_REQUEST, &code, 1), 1000, 1));
}

wxString FirmwareInfoHandler::getSubTypeAsString(unsigned char code)
{
    switch (code)
    {
    case 2:
        return COMPILATION_TIME;
    case 3:
        return SERIAL_NUMBER;
    case 4:
        return SIGNATURE;
    case 5:
        return MTCODEVER;
    default:
        return wxString();
    }
}

wxString FirmwareInfoHandler::getDataAsString(const TriggerFrameEx& frame)
{
    const IntArray& body = frame.getData();
    wxString text;
    if (body.size() < 3)
        return text;
    for (size_t i = 0; i + 2 < body.size(); ++i)
        text += wxUniChar(static_cast<unsigned>(body[i] & 0xFF));
    return text;
}

void FirmwareInfoHandler::onReceiveTriggerFrame(const TriggerFrameExPtr& frame)
{
    if (!frame)
        return;
    const IntArray& body = frame->getData();
    if (body.size() <= 2)
    {
        Logger::setTextAttrib(Logger::attribFromRgb(255, 0, 0));
        Logger::logf(LOG_MESSAGE, "Invalid TriggerFrame size!");
        return;
    }
    const int code = body[body.size() - 2];
    const wxString text = getDataAsString(*frame);
    switch (code)
    {
    case 3:
        logGreen("SERIAL_NUMBER: >" + text + "<");
        m_info.setSerialNumber(text);
        m_serialCame = true;
        break;
    case 2:
        logGreen("COMPILATION_TIME: >" + text + "<");
        m_info.setCompilationTime(text);
        break;
    case 5:
        logGreen("MTCODEVER: >" + text + "<");
        m_info.setSignature(text);
        break;
    case 4:
        logGreen("SIGNATURE: >" + text + "<");
        applyFirmwareSignature(m_info, text, false);
        // Requests of an identity read that ended unanswered (the ECU taken at a wrong rate) may still lead
        // the queue, its signature answered before this read's serial number: an identity without it would
        // take the same ECU for an unnamed one. This read's own signature follows its serial number.
        if (m_serialCame && m_queue && m_queue->takeIdentityReadBroken())
        {
            // A time-out or a silence of the line fell within this read: its answers may be of two ECUs, the
            // serial number of one and the rest of the other behind it. It names neither: read again whole.
            // It is made again for as long as the link lasts: a line that never gives four answers without a
            // break names no ECU.
            Logger::logf(LOG_MESSAGE, "a gap fell within the ECU's details: they are read again");
            fetchFirmwareInfo();
        }
        else if (m_serialCame)
            sendFirmwareInfoFetchedEvent();
        else
            logGreen("SIGNATURE before the serial number: the identity waits for it");
        break;
    default:
        break;
    }
}

void FirmwareInfoHandler::sendFirmwareInfoFetchedEvent()
{
    if (!m_receiver)
        return;
    GeneralEvent event(0);
    event.SetString("FirmwareInfoFetched");
    event.SetClientObject(new FirmwareInfo(m_info));
    m_receiver->AddPendingEvent(event);
}

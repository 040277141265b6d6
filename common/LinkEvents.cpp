/*
 * Builds the device-link events and turns their numeric codes into text. Each constructor ties its
 * class to one event type, and Clone() supplies the copy that wxWidgets queues when an event is
 * posted. A sender fills in code and payload before posting, and the receiver asks the event for
 * the wording. Reader, writer and SD card number their results differently, so a code has a
 * meaning only together with its event class.
 */
#include "common/LinkEvents.h"

wxDEFINE_EVENT(wxEVT_COMMUNICATION, CommunicationEvent);
// Creation by class name calls the constructor without arguments, so the id must keep its default
// value.
wxIMPLEMENT_DYNAMIC_CLASS(CommunicationEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_TRIGGERFRAMEREADER, TriggerFrameReaderEvent);
wxIMPLEMENT_DYNAMIC_CLASS(TriggerFrameReaderEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_TRIGGERFRAMEWRITER, TriggerFrameWriterEvent);
wxIMPLEMENT_DYNAMIC_CLASS(TriggerFrameWriterEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_TRIGGERFRAMEFSDCARD, TriggerFrameSDCardEvent);
wxIMPLEMENT_DYNAMIC_CLASS(TriggerFrameSDCardEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_RAW_TRIGGER_LOG, RawTriggerLogEvent);
wxIMPLEMENT_DYNAMIC_CLASS(RawTriggerLogEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_MEMBUFFER, MemBufferEvent);
wxIMPLEMENT_DYNAMIC_CLASS(MemBufferEvent, wxEvent);

wxDEFINE_EVENT(wxEVT_EEPROM_RAWDATA, EepromRawDataEvent);
wxIMPLEMENT_DYNAMIC_CLASS(EepromRawDataEvent, wxEvent);

// As the code travels as the event's id, a handler bound to one id gets that condition only;
// wxID_ANY gets them all.
CommunicationEvent::CommunicationEvent(int id) : wxEvent(id, wxEVT_COMMUNICATION) {}

wxEvent* CommunicationEvent::Clone() const
{
    auto* copy = new CommunicationEvent(*this);
    // Rebuilding the text from its characters gives the clone a buffer of its own; a plain copy
    // may share a reference-counted one, depending on how wxString was built.
    copy->m_reason = wxString(m_reason.wc_str());
    return copy;
}

wxString CommunicationEvent::toString() const
{
    return toString(GetId());
}

wxString CommunicationEvent::toString(int code)
{
    switch (code)
    {
    case CANNOT_OPEN_PORT:
        return "CANNOT_OPEN_PORT";
    case COMMUNICATION_ERROR:
        return "COMMUNICATION_ERROR";
    case TIMEOUT:
        return "TIMEOUT";
    case PORT_CLOSED:
        return "PORT_CLOSED";
    case REMOVE_USB:
        return "REMOVE_USB";
    default:
        return "INVALID";
    }
}

wxString CommunicationEvent::inWords(int code)
{
    switch (code)
    {
    case CANNOT_OPEN_PORT:
        return "the ECU's port cannot be opened";
    case COMMUNICATION_ERROR:
        return "the line to the ECU failed";
    case TIMEOUT:
        return "the ECU did not answer in time";
    case PORT_CLOSED:
        return "the ECU's port was closed";
    case REMOVE_USB:
        return "the ECU's USB adapter was unplugged";
    case TRIGGER_LOG_NO_DATA:
        return "the ECU sent no trigger input";
    case TRIGGER_LOG_BAUDRATE_RESET:
        return "the ECU's line rate was set back to 19200";
    case TRIGGER_LOG_STRANGE_REPLY:
        return "the ECU answered with something else than its menu";
    default:
        return "the link to the ECU failed";
    }
}

wxString CommunicationEvent::inWords() const
{
    return m_reason.empty() ? inWords(GetId()) : m_reason;
}

TriggerFrameReaderEvent::TriggerFrameReaderEvent(int id) : wxEvent(id, wxEVT_TRIGGERFRAMEREADER) {}

// Members are listed by hand, so a field added to the class must be added here too, or clones
// carry its default value. Passing `other` to wxEvent keeps the id and the event type.
TriggerFrameReaderEvent::TriggerFrameReaderEvent(const TriggerFrameReaderEvent& other)
    : wxEvent(other), m_responseCode(other.m_responseCode), m_values(other.m_values), m_data(other.m_data)
{
}

wxString TriggerFrameReaderEvent::getResponseCodeAsString() const
{
    return responseCodeAsString(m_responseCode);
}

// These numbers run one ahead of the writer's: 2 is "Timeout" here but "OK" there. Code 0, which a
// new event holds, reads "Unknown".
wxString TriggerFrameReaderEvent::responseCodeAsString(int code)
{
    switch (code)
    {
    case 1:
        return "Reading progress...";
    case 2:
        return "Timeout";
    case 3:
        return "OK";
    case 4:
        return "Short response";
    case 5:
        return "Bad response id";
    case 6:
        return "Bad length";
    case 7:
        return "Bad address";
    default:
        return "Unknown";
    }
}

TriggerFrameWriterEvent::TriggerFrameWriterEvent(int id) : wxEvent(id, wxEVT_TRIGGERFRAMEWRITER) {}

TriggerFrameWriterEvent::TriggerFrameWriterEvent(const TriggerFrameWriterEvent& other)
    : wxEvent(other), m_responseCode(other.m_responseCode), m_values(other.m_values)
{
}

wxString TriggerFrameWriterEvent::getResponseCodeAsString() const
{
    return responseCodeAsString(m_responseCode);
}

// Code 0 is also the value of a new event, so one posted without SetResponseCode() reads as a
// write in progress.
wxString TriggerFrameWriterEvent::responseCodeAsString(int code)
{
    switch (code)
    {
    case 0:
        return "Write in progress";
    case 1:
        return "Timed out";
    case 2:
        return "OK";
    case 3:
        return "Short response";
    case 4:
        return "Bad response ID";
    case 5:
        return "Bad response length";
    case 6:
        return "Bad address";
    case 7:
        return "The connection to the ECU was lost";
    default:
        // Receivers log and compare this text as it has always been spelt.
        return "Unkown error";
    }
}

// A new event holds response 0, which toString() words as "Command OK", so any other outcome must
// be set before posting.
TriggerFrameSDCardEvent::TriggerFrameSDCardEvent(int id) : wxEvent(id, wxEVT_TRIGGERFRAMEFSDCARD) {}

wxString TriggerFrameSDCardEvent::toString() const
{
    switch (m_response)
    {
    case 0:
        return "Command OK";
    case 1:
        return "Other command in progress!";
    case 2:
        return wxString::Format("Block read%d", static_cast<int>(m_blockNumber));
    case 3:
        return wxString::Format("CRC error%d", static_cast<int>(m_blockNumber));
    case 4: {
        // The position in this table is the state number, so the order must not change.
        static const char* const states[] = {" unknown",     " disabled", " running",
                                             " not running", " starting", " not started"};
        wxString text = "Status: ";
        // The limit follows the table's length: states 0 to 5 get a word, while -1 or 6 leaves the
        // bare "Status: " instead of reading outside the table.
        if (m_ecuState >= 0 && m_ecuState < static_cast<int>(sizeof(states) / sizeof(states[0])))
            text += states[m_ecuState];
        return text;
    }
    case 5:
        return "Erasing";
    case 6:
        return "Response error";
    default:
        return wxString();
    }
}

RawTriggerLogEvent::RawTriggerLogEvent(int id) : wxEvent(id, wxEVT_RAW_TRIGGER_LOG) {}

MemBufferEvent::MemBufferEvent(int id) : wxEvent(id, wxEVT_MEMBUFFER) {}

EepromRawDataEvent::EepromRawDataEvent(int id) : wxEvent(id, wxEVT_EEPROM_RAWDATA) {}

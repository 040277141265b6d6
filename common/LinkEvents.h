// Device-link events that need nothing above this layer: link conditions (CommunicationEvent), the
// results of trigger-frame memory reads and writes and SD-card commands, and blocks of raw bytes.
#pragma once

#include "common/EventSupport.h"
#include "common/wxVariantHash.h"

#include <wx/buffer.h>
#include <wx/event.h>

// A condition of the port or the link; the id is the code.
class CommunicationEvent : public wxEvent
{
public:
    enum Code
    {
        CANNOT_OPEN_PORT = 0,
        COMMUNICATION_ERROR = 1,
        TIMEOUT = 2,
        PORT_CLOSED = 3,
        REMOVE_USB = 4,
        TRIGGER_LOG_NO_DATA = 5,
        TRIGGER_LOG_BAUDRATE_RESET = 6,
        /// The ECU answered the trigger logger's link check with something else than its menu banner.
        TRIGGER_LOG_STRANGE_REPLY = 7
    };

    explicit CommunicationEvent(int id = 0);

    /// Deep copy: the reason text crosses from the link's worker thread.
    wxEvent* Clone() const override;

    // The code's name for 0 to 4, "INVALID" for any other id.
    wxString toString() const;
    static wxString toString(int code);
    /// What `code` means in a user's words ("the ECU's port cannot be opened"), for every code: a box
    /// never shows a code's name.
    static wxString inWords(int code);
    /// The reason when the link gave one, else the code in words.
    wxString inWords() const;

    /// What went wrong, in words a user can act on ("the ECU sent 0 lines"); empty when only the code
    /// is known.
    const wxString& getReason() const { return m_reason; }
    void setReason(const wxString& reason) { m_reason = reason; }

    /// The link worker's registration of the client whose run ended on the failure told (-1: not told by
    /// the worker): a run from before the link was resumed, restarted or lent failed on a port the link no
    /// longer uses.
    long getRun() const { return m_run; }
    void setRun(long run) { m_run = run; }

private:
    wxString m_reason;
    long m_run = -1;

    wxDECLARE_DYNAMIC_CLASS(CommunicationEvent);
};

// The result of one memory read over trigger frames; on success "address" in the values and the bytes.
class TriggerFrameReaderEvent : public wxEvent
{
public:
    explicit TriggerFrameReaderEvent(int id = 0);
    TriggerFrameReaderEvent(const TriggerFrameReaderEvent& other);

    wxEvent* Clone() const override { return new TriggerFrameReaderEvent(*this); }

    wxString getResponseCodeAsString() const;
    static wxString responseCodeAsString(int code);

    int GetResponseCode() const { return m_responseCode; }
    void SetResponseCode(int code) { m_responseCode = code; }
    wxVariantHash GetValues() const { return m_values; }
    void SetValues(const wxVariantHash& values) { m_values = values; }
    // A copy of the bytes; clones share them without copying.
    wxMemoryBuffer GetData() const { return ToMemoryBuffer(m_data); }
    // Takes a copy, so that the sender may go on using its buffer.
    void SetData(const wxMemoryBuffer& data) { m_data = MakeSharedBytes(data); }
    const SharedBytes& GetSharedData() const { return m_data; }
    void SetSharedData(const SharedBytes& data) { m_data = data; }

private:
    TriggerFrameReaderEvent& operator=(const TriggerFrameReaderEvent&) = delete;

    int m_responseCode = 0;
    wxVariantHash m_values;
    SharedBytes m_data;

    wxDECLARE_DYNAMIC_CLASS(TriggerFrameReaderEvent);
};

// Progress ("progress", per cent, with code 0) and result of a memory write over trigger frames, with the
// bytes the device answered ("written").
class TriggerFrameWriterEvent : public wxEvent
{
public:
    explicit TriggerFrameWriterEvent(int id = 0);
    TriggerFrameWriterEvent(const TriggerFrameWriterEvent& other);

    wxEvent* Clone() const override { return new TriggerFrameWriterEvent(*this); }

    wxString getResponseCodeAsString() const;
    static wxString responseCodeAsString(int code);

    int GetResponseCode() const { return m_responseCode; }
    void SetResponseCode(int code) { m_responseCode = code; }
    wxVariantHash GetValues() const { return m_values; }
    void SetValues(const wxVariantHash& values) { m_values = values; }

private:
    TriggerFrameWriterEvent& operator=(const TriggerFrameWriterEvent&) = delete;

    int m_responseCode = 0;
    wxVariantHash m_values;

    wxDECLARE_DYNAMIC_CLASS(TriggerFrameWriterEvent);
};

// The ECU's answer to an SD-card command over trigger frames, with the card block it read.
class TriggerFrameSDCardEvent : public wxEvent
{
public:
    explicit TriggerFrameSDCardEvent(int id = 0);

    wxEvent* Clone() const override { return new TriggerFrameSDCardEvent(*this); }

    // Meaningful with responses 2 and 3.
    unsigned int getBlockNumber() const { return m_blockNumber; }
    void setBlockNumber(unsigned int number) { m_blockNumber = number; }
    // The block's bytes, null when the event carries none.
    const unsigned char* getBlock() const { return m_block && !m_block->empty() ? m_block->data() : nullptr; }
    size_t getBlockSize() const { return m_block ? m_block->size() : 0; }
    const SharedBytes& getSharedBlock() const { return m_block; }
    // Shares the block with every clone; a null block removes it.
    void setBlock(const SharedBytes& block) { m_block = block; }
    int getResponse() const { return m_response; }
    void setResponse(int response) { m_response = response; }
    // Meaningful with response 4.
    int getECUState() const { return m_ecuState; }
    void setECUState(int state) { m_ecuState = state; }

    wxString toString() const;

private:
    SharedBytes m_block;
    unsigned int m_blockNumber = 0;
    int m_response = 0;
    int m_ecuState = 0;

    wxDECLARE_DYNAMIC_CLASS(TriggerFrameSDCardEvent);
};

// Raw trigger-log bytes of the text-command link.
class RawTriggerLogEvent : public wxEvent
{
public:
    explicit RawTriggerLogEvent(int id = 0);

    wxEvent* Clone() const override { return new RawTriggerLogEvent(*this); }

    // A copy of the bytes; clones share them without copying.
    wxMemoryBuffer GetData() const { return ToMemoryBuffer(m_data); }
    void SetData(const wxMemoryBuffer& data) { m_data = MakeSharedBytes(data); }
    const SharedBytes& GetSharedData() const { return m_data; }

private:
    SharedBytes m_data;

    wxDECLARE_DYNAMIC_CLASS(RawTriggerLogEvent);
};

// Raw input bytes of the trigger-frame link during a trigger-log capture.
class MemBufferEvent : public wxEvent
{
public:
    explicit MemBufferEvent(int id = 0);

    wxEvent* Clone() const override { return new MemBufferEvent(*this); }

    wxMemoryBuffer GetData() const { return ToMemoryBuffer(m_data); }
    void SetData(const wxMemoryBuffer& data) { m_data = MakeSharedBytes(data); }
    const SharedBytes& GetSharedData() const { return m_data; }

private:
    SharedBytes m_data;

    wxDECLARE_DYNAMIC_CLASS(MemBufferEvent);
};

// The EEPROM image read over trigger frames.
class EepromRawDataEvent : public wxEvent
{
public:
    explicit EepromRawDataEvent(int id = 0);

    wxEvent* Clone() const override { return new EepromRawDataEvent(*this); }

    wxMemoryBuffer GetData() const { return ToMemoryBuffer(m_data); }
    void SetData(const wxMemoryBuffer& data) { m_data = MakeSharedBytes(data); }
    const SharedBytes& GetSharedData() const { return m_data; }

private:
    SharedBytes m_data;

    wxDECLARE_DYNAMIC_CLASS(EepromRawDataEvent);
};

wxDECLARE_EVENT(wxEVT_COMMUNICATION, CommunicationEvent);
wxDECLARE_EVENT(wxEVT_TRIGGERFRAMEREADER, TriggerFrameReaderEvent);
wxDECLARE_EVENT(wxEVT_TRIGGERFRAMEWRITER, TriggerFrameWriterEvent);
wxDECLARE_EVENT(wxEVT_TRIGGERFRAMEFSDCARD, TriggerFrameSDCardEvent);
wxDECLARE_EVENT(wxEVT_RAW_TRIGGER_LOG, RawTriggerLogEvent);
wxDECLARE_EVENT(wxEVT_MEMBUFFER, MemBufferEvent);
wxDECLARE_EVENT(wxEVT_EEPROM_RAWDATA, EepromRawDataEvent);

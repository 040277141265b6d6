// The in-memory trigger log of one recording or file: the link bytes as received, the decoded frames,
// the event times per kind, the counts per decode result and the header info; the unescaper of the
// trigger-frame byte stuffing; TriggerLogEvt/TriggerLogK7 (a live log that posts every decoded frame)
// and TriggerLogImg (a log read from a ".triggerlog" file).
#pragma once

#include "comm/packets/TriggerFrame.h"
#include "common/Containers.h"
#include "common/Observable.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/event.h>
#include <wx/string.h>

#include <memory>
#include <vector>

class wxFile;

using TriggerFrameArray = std::vector<std::unique_ptr<TriggerFrame>>;

// Removes the escapes 0x7D 0x5E (0x7E) and 0x7D 0x5D (0x7D), one byte at a time.
class Unescaper
{
public:
    Unescaper() = default;
    void init();
    /// Feeds one escaped byte; true when `out` holds one unescaped byte.
    bool parse(unsigned char in, unsigned char& out);

    int m_state = 0;
    int m_escapeCount = 0;
    int m_errorCount = 0;
};

class TriggerLog : public ObserverBase
{
public:
    static constexpr int FRAME_END = 0x7E;

    TriggerLog();
    virtual ~TriggerLog() = default;

    /// Empties bytes, frames, time lists and counts; the header texts and firmware info stay.
    virtual void clearData();

    void setFirmwareInfo(const FirmwareInfo& info);
    void getHeaderInfo(wxString& version, wxString& creationTime, wxString& serialNumber) const;

    /// Appends the unescaped bytes of `in` to `out`; returns the number of escape pairs decoded.
    static int unescape(const IntArray& in, IntArray& out);
    /// Positions of every 0x7E element.
    static IntArray getFramesIdx(const IntArray& bytes);
    /// The elements of frame `n`: after end n - 1 up to, not including, end n.
    static IntArray getFrame(const IntArray& bytes, const IntArray& ends, unsigned n);

    /// Decodes a whole escaped stream into frames, counting every decode result.
    void fillTRDataArray(const IntArray& bytes, TriggerFrameArray& frames);
    /// Converts frames into m_timeLines. Realtime answers carry no stamps and are passed over: taken as
    /// an event at stamp 0 they would count as a timer overflow and shift every later time.
    void _fillTimeLine(const TriggerFrameArray& frames);
    void fillTriggerData();
    /// The times of `kind`, an empty list when it has none.
    const DoubleArray& getNthTimeLine(unsigned kind) const;

    /// Decodes one unescaped frame, counts its result and, for a result up to 255, posts it as a
    /// TriggerLogEvent to `handler` (when set) and copies it to `decoded` (when given). Returns the result.
    int completeFrame(const IntArray& bytes, wxEvtHandler* handler, TriggerFrame* decoded = nullptr);

    IntArray m_rawData;
    TriggerFrameArray m_frames;
    Int2DoubleArrayHash m_timeLines;
    DoubleArray m_emptyTimeLine;
    wxString m_version;
    wxString m_creationTime;
    wxString m_serialNumber;
    Int2IntHashBase m_resultCounts;
    FirmwareInfo m_firmwareInfo;

private:
    void countResult(int result);
};

// A log that decodes a byte feed itself and posts every decoded frame to its handler.
class TriggerLogEvt : public TriggerLog
{
public:
    explicit TriggerLogEvt(wxEvtHandler* handler) : m_eventHandler(handler) {}

    /// Feeds one received (escaped) byte.
    void parseTrigger(unsigned char byte);
    /// Any notification detaches the handler: no more events are posted.
    void notify(int) override { m_eventHandler = nullptr; }
    void clearData() override;

    wxEvtHandler* m_eventHandler;
    IntArray m_byteBuffer;
};

// The log of a live recording.
class TriggerLogK7 : public TriggerLogEvt
{
public:
    explicit TriggerLogK7(wxEvtHandler* handler) : TriggerLogEvt(handler) {}
};

// The log of a ".triggerlog" file (or a header-less dump of link bytes), complete once constructed.
class TriggerLogImg : public TriggerLog
{
public:
    /// Files above this size are refused: a trigger log of hours is far below it.
    static constexpr long long MAX_FILE_BYTES = 256LL * 1024 * 1024;
    static constexpr size_t CHUNK_BYTES = 524288;

    explicit TriggerLogImg(const wxString& fileName);
    /// Reads the header, fills the header texts and leaves the file at the first data byte.
    void parseHeader(wxFile& file, const wxString& fileName);
    /// Builds the log from bytes in memory, as if read from a file of that content.
    static std::unique_ptr<TriggerLogImg> fromBytes(const unsigned char* bytes, size_t count);

    /// Why the file could not be read; empty when it was.
    const wxString& getError() const { return m_error; }

private:
    TriggerLogImg() = default;
    void headerFromHash(const StringHash& header, const wxString& fallbackTime);

    wxString m_error;
};

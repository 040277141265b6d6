/*
 * Turns the escaped byte stream of trigger frames into decoded frames, time lines and counts of
 * the decoding results. A recorded log, from a file or from memory, has its header read first,
 * then its bytes gathered and decoded in one go by fillTriggerData(). Live bytes come one at a
 * time through parseTrigger(), and a frame that decodes is posted to an event handler instead of
 * being stored. On both ways the stream is cut at FRAME_END before a frame is unescaped.
 */
#include "triggerlog/TriggerLog.h"

#include "comm/packets/PacketEvents.h"
#include "comm/packets/QuorLogReader.h"
#include "common/Logger.h"

#include <wx/datetime.h>
#include <wx/file.h>
#include <wx/filename.h>

void Unescaper::init()
{
    m_state = 0;
    m_escapeCount = 0;
    m_errorCount = 0;
}

// Returns true only when out has been given a byte. 0x7D is held back and changes the byte after
// it: 41 7D 5E 42 comes out as 41 7E 42, and 7D 5D as 7D.
bool Unescaper::parse(unsigned char in, unsigned char& out)
{
    if (m_state == 0)
    {
        if (in == 0x7D)
        {
            m_state = 1;
            return false;
        }
        out = in;
        return true;
    }
    // The state is reset before the second byte is judged, so a bad pair costs just its own two
    // bytes and the byte after it is read afresh.
    m_state = 0;
    if (in == 0x5E || in == 0x5D)
    {
        out = in == 0x5E ? 0x7E : 0x7D;
        ++m_escapeCount;
        return true;
    }
    ++m_errorCount;
    Logger::log(LOG_ERROR,
                wxString::Format("Unescaper::parse(() Escaping error %i, v: %02x", m_errorCount, in));
    return false;
}

TriggerLog::TriggerLog() = default;

void TriggerLog::clearData()
{
    m_rawData.clear();
    m_frames.clear();
    m_timeLines.clear();
    m_resultCounts.clear();
}

void TriggerLog::setFirmwareInfo(const FirmwareInfo& info)
{
    m_firmwareInfo = info;
    m_version = info.getFirmwareVersionText();
    m_serialNumber = info.getSerialNumber();
}

void TriggerLog::getHeaderInfo(wxString& version, wxString& creationTime, wxString& serialNumber) const
{
    version = m_version;
    creationTime = m_creationTime;
    serialNumber = m_serialNumber;
}

// Appends to out without clearing it, so a caller that reuses the array has to empty it. The state
// lives for one call: a 0x7D at the very end is dropped without being counted.
int TriggerLog::unescape(const IntArray& in, IntArray& out)
{
    Unescaper unescaper;
    unsigned char byte = 0;
    for (int value : in)
        if (unescaper.parse(static_cast<unsigned char>(value & 0xFF), byte))
            out.push_back(byte);
    return unescaper.m_escapeCount;
}

// Has to run on bytes that are still escaped, so that a byte restored by unescaping is not taken
// for the end of a frame.
IntArray TriggerLog::getFramesIdx(const IntArray& bytes)
{
    IntArray ends;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == FRAME_END)
            ends.push_back(static_cast<int>(i));
    return ends;
}

// The mark itself is left out: with marks at 4 and 9, frame 0 is bytes 0 to 3 and frame 1 is bytes
// 5 to 8. Bytes after the last mark belong to no frame.
IntArray TriggerLog::getFrame(const IntArray& bytes, const IntArray& ends, unsigned n)
{
    IntArray frame;
    if (n >= ends.size())
        return frame;
    const size_t first = n == 0 ? 0 : static_cast<size_t>(ends[n - 1]) + 1;
    const size_t end = static_cast<size_t>(ends[n]);
    for (size_t i = first; i < end && i < bytes.size(); ++i)
        frame.push_back(bytes[i]);
    return frame;
}

void TriggerLog::countResult(int result)
{
    ++m_resultCounts[result];
}

void TriggerLog::fillTRDataArray(const IntArray& bytes, TriggerFrameArray& frames)
{
    // Only the escape count of the whole stream is used: it tells whether the bytes look escaped at all.
    int escapes = 0;
    {
        Unescaper unescaper;
        unsigned char byte = 0;
        for (int value : bytes)
            unescaper.parse(static_cast<unsigned char>(value & 0xFF), byte);
        escapes = unescaper.m_escapeCount;
    }
    if (escapes == 0)
        Logger::log(LOG_MESSAGE, "TriggerLog::fillTRDataArray() unescape UNKNOWN!");
    const IntArray ends = getFramesIdx(bytes);
    if (ends.empty())
    {
        Logger::log(LOG_MESSAGE, wxString::Format("TriggerLog::fillTRDataArray() unescape OK!: %i", escapes));
        return;
    }
    IntArray raw;
    IntArray unescaped;
    for (unsigned n = 0; n < ends.size(); ++n)
    {
        raw = getFrame(bytes, ends, n);
        unescaped.clear();
        unescape(raw, unescaped);
        auto frame = std::make_unique<TriggerFrame>();
        const int result = frame->addFrame(unescaped);
        if (result == TriggerFrame::EMPTY)
            continue;
        // Results above 255 are counted but their frames are not kept; an empty frame is neither
        // counted nor kept.
        countResult(result);
        if (result <= 255)
            frames.push_back(std::move(frame));
    }
    Logger::log(LOG_MESSAGE, "TriggerLog::fillTriggerData() END");
}

void TriggerLog::_fillTimeLine(const TriggerFrameArray& frames)
{
    int64_t offset = 0;
    int64_t highest = 0;
    for (const auto& frame : frames)
        if (frame->m_type != TriggerFrameEx::READ_REALTIME_RESPONSE)
            frame->convertFrame2Time(m_timeLines, offset, highest);
}

// Needs m_rawData filled, and the frames before the time lines made from them. Frames are
// appended, so a second call without clearData() would add them again.
void TriggerLog::fillTriggerData()
{
    fillTRDataArray(m_rawData, m_frames);
    _fillTimeLine(m_frames);
}

const DoubleArray& TriggerLog::getNthTimeLine(unsigned kind) const
{
    const auto it = m_timeLines.find(static_cast<int>(kind));
    return it == m_timeLines.end() ? m_emptyTimeLine : it->second;
}

// Takes bytes already unescaped and without their end mark. A frame with a result above 255 is
// counted but neither copied nor posted; decoded and handler may each be null.
int TriggerLog::completeFrame(const IntArray& bytes, wxEvtHandler* handler, TriggerFrame* decoded)
{
    TriggerLogEvent event(0);
    TriggerFrame frame;
    const int result = frame.addFrame(bytes);
    if (result == TriggerFrame::EMPTY)
        return result;
    countResult(result);
    if (result <= 255)
    {
        if (decoded)
            *decoded = frame;
        if (handler)
        {
            event.SetFrame(frame);
            // AddPendingEvent() queues a copy, so the local event may end with this call.
            handler->AddPendingEvent(event);
        }
    }
    return result;
}

void TriggerLogEvt::parseTrigger(unsigned char byte)
{
    if (byte != FRAME_END)
    {
        m_byteBuffer.push_back(byte);
        return;
    }
    IntArray unescaped;
    unescape(m_byteBuffer, unescaped);
    completeFrame(unescaped, m_eventHandler);
    // Emptied whatever the result was, so a rejected frame does not spill into the next one.
    m_byteBuffer.clear();
}

void TriggerLogEvt::clearData()
{
    // Drops a half received frame as well, which would otherwise be joined to the first bytes that
    // come next.
    m_byteBuffer.clear();
    TriggerLog::clearData();
}

TriggerLogImg::TriggerLogImg(const wxString& fileName)
{
    if (!wxFileName::FileExists(fileName))
    {
        Logger::log(LOG_ERROR, "TriggerLogImg::TriggerLogImg() - file does not exist:" + fileName);
        m_error = "The trigger log \"" + fileName + "\" does not exist.";
        return;
    }
    wxFile file;
    if (!file.Open(fileName, wxFile::read))
    {
        m_error = "The trigger log \"" + fileName + "\" cannot be opened.";
        Logger::log(LOG_ERROR, m_error);
        return;
    }
    const wxFileOffset length = file.Length();
    if (length > MAX_FILE_BYTES)
    {
        m_error = wxString::Format("The file \"%s\" holds %lld bytes, more than a trigger log of %lld bytes "
                                   "can hold; it is not read.",
                                   fileName, static_cast<long long>(length), MAX_FILE_BYTES);
        Logger::log(LOG_ERROR, m_error);
        return;
    }
    // Leaves the file position at the first data byte, where the loop below goes on reading.
    parseHeader(file, fileName);
    std::vector<unsigned char> chunk(CHUNK_BYTES);
    for (;;)
    {
        // A failed read ends the loop like the end of the file does, and the bytes gathered so far
        // are still decoded.
        const ssize_t got = file.Read(chunk.data(), CHUNK_BYTES);
        if (got == wxInvalidOffset || got <= 0)
            break;
        m_rawData.reserve(m_rawData.size() + static_cast<size_t>(got));
        for (ssize_t i = 0; i < got; ++i)
            m_rawData.push_back(chunk[static_cast<size_t>(i)]);
        if (static_cast<size_t>(got) < CHUNK_BYTES)
            break;
    }
    file.Close();
    Logger::log(LOG_MESSAGE, wxString::Format("TriggerLogImg::TriggerLogImg() no of bytes read from file: %d",
                                              static_cast<int>(m_rawData.size())));
    fillTriggerData();
}

void TriggerLogImg::headerFromHash(const StringHash& header, const wxString& fallbackTime)
{
    m_version.clear();
    m_creationTime.clear();
    m_serialNumber.clear();
    // This key alone decides whether there is a header: without it the three texts stay empty even
    // if other keys were found. Both callers test the same key to choose where the data starts.
    const auto version = header.find("Version");
    if (version == header.end())
    {
        Logger::log(LOG_MESSAGE,
                    "TriggerLogImg::parseHeader() - no valid header found, use log as raw byte stream");
        Logger::log(LOG_MESSAGE, "TriggerLogImg::parseHeader() - read data from beginning of the file");
        return;
    }
    m_version = version->second;
    const auto time = header.find("CurrentTime");
    if (time != header.end())
        m_creationTime = time->second;
    if (m_creationTime.empty())
        m_creationTime = fallbackTime;
    const auto serial = header.find("SerialNumber");
    if (serial != header.end())
        m_serialNumber = serial->second;
    Logger::log(LOG_MESSAGE, "TriggerLogImg::parseHeader() - TriggerLog header found");
    Logger::log(LOG_MESSAGE, "Creation date =" + m_creationTime + ", serial# = " + m_serialNumber +
                                 ", firmware version = " + m_version);
    Logger::log(LOG_MESSAGE, "TriggerLogImg::parseHeader() - read data from pos 512");
}

void TriggerLogImg::parseHeader(wxFile& file, const wxString& fileName)
{
    file.Seek(0);
    const QuorLogHeaderParser parser(file);
    const StringHash header = parser.getHeaderHash();
    wxString modified;
    const wxDateTime when = wxFileName(fileName).GetModificationTime();
    if (when.IsValid())
        modified = when.Format("%Y-%m-%d %H:%M:%S");
    headerFromHash(header, modified);
    file.Seek(header.find("Version") != header.end() ? QuorLogHeaderParser::HEADER_SIZE : 0);
}

std::unique_ptr<TriggerLogImg> TriggerLogImg::fromBytes(const unsigned char* bytes, size_t count)
{
    std::unique_ptr<TriggerLogImg> log(new TriggerLogImg());
    const QuorLogHeaderParser parser(bytes, count);
    const StringHash header = parser.getHeaderHash();
    // Bytes in memory have no modification time to fall back on, so the creation time stays empty
    // when the header gives none.
    log->headerFromHash(header, wxString());
    const size_t first = header.find("Version") != header.end() ? QuorLogHeaderParser::HEADER_SIZE : 0;
    log->m_rawData.reserve(count - first);
    for (size_t i = first; i < count; ++i)
        log->m_rawData.push_back(bytes[i]);
    log->fillTriggerData();
    return log;
}

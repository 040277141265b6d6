#include "comm/device/boot/TriggerFrameMemoryClients.h"

#include "comm/device/tframe/TriggerFrameAnswer.h"
#include "comm/packets/TriggerFrame.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/Logger.h"
#include "common/wxVariantHash.h"

#include <algorithm>

namespace {
/// The ECU detail that is its serial number.
constexpr int SerialDetail = 3;

/// The wire form of an unescaped body: escaped body, escaped CRC low and high byte, 0x7E.
IntArray wireOf(const std::vector<int>& body)
{
    TriggerFrameEx frame;
    IntArray values;
    for (int value : body)
        values.Add(value);
    frame.setData(values);
    return frame.getEscapedData();
}
} // namespace

TriggerFrameWriterClient::TriggerFrameWriterClient(std::shared_ptr<const std::vector<unsigned char>> data,
                                                   unsigned size, uint16_t address, uint8_t frameType,
                                                   wxEvtHandler* handler)
    : TriggerFrameRequestClient(SEND_CHUNK, WAIT_ANSWER, TIMED_OUT, MaxIdleCycles), m_data(std::move(data)),
      m_size(size), m_startAddress(address), m_address(address), m_frameType(frameType),
      m_eventHandler(handler)
{
    // The caller's size must not reach past its bytes.
    if (!m_data || m_size > m_data->size())
        m_size = m_data ? uint32_t(m_data->size()) : 0;
}

void TriggerFrameWriterClient::write(unsigned char* buffer, int& length)
{
    if (m_state != SEND_CHUNK)
        return;
    if (m_size == 0)
    {
        m_state = DONE;
        return;
    }
    m_chunkLength = int(std::min<uint32_t>(ChunkBytes, m_size - m_bytesWritten));
    std::vector<int> body((*m_data).begin() + m_bytesWritten,
                          (*m_data).begin() + m_bytesWritten + m_chunkLength);
    body.push_back(int((m_address >> 8) & 0xFF));
    body.push_back(int(m_address & 0xFF));
    body.push_back(m_frameType);
    sendFrame(wireOf(body), buffer, length);
}

void TriggerFrameWriterClient::checkAnswer()
{
    const IntArray& frame = m_frameParser.getFrame();
    // The body without the CRC: address high and low, count, type.
    const int size = int(frame.size()) - 2;
    if (m_frameParser.getType() != ((m_frameType - 128) & 0xFF))
        m_state = BAD_RESPONSE_ID;
    else if (size < 4)
        m_state = SHORT_RESPONSE;
    else if (answersAnotherChunk(uint32_t(frame[0] * 256 + frame[1]), uint32_t(frame[2])))
        // The ECU answered an earlier request late; this one's answer is still to come, within the wait.
        return;
    else if (frame[2] != m_chunkLength)
        m_state = BAD_LENGTH;
    else if (uint32_t(frame[0] * 256 + frame[1]) != (m_address & 0xFFFF))
        m_state = BAD_ADDRESS;
    else if (m_bytesWritten + uint32_t(frame[2]) == m_size)
        m_state = DONE;
    else
    {
        m_address += uint32_t(frame[2]);
        m_bytesWritten += uint32_t(frame[2]);
        if (m_progressHandler)
        {
            TriggerFrameWriterEvent event;
            event.SetResponseCode(0);
            wxVariantHash values;
            values["progress"] = double(m_bytesWritten) * 100.0 / double(m_size);
            event.SetValues(values);
            reportEvent(m_progressHandler, event);
        }
        m_state = SEND_CHUNK;
    }
}

bool TriggerFrameWriterClient::answersAnotherChunk(uint32_t address, uint32_t count) const
{
    // Chunks start every ChunkBytes from the block's start; addresses wrap at 16 bits, as on the wire.
    const uint32_t offset = (address - m_startAddress) & 0xFFFF;
    return address != (m_address & 0xFFFF) && offset % ChunkBytes == 0 && offset < m_size &&
           count == std::min<uint32_t>(ChunkBytes, m_size - offset);
}

bool TriggerFrameWriterClient::isFinished()
{
    return m_state > 0;
}

void TriggerFrameWriterClient::finish()
{
    if (!m_eventHandler)
        return;
    TriggerFrameWriterEvent event;
    event.SetResponseCode(m_state);
    // What the device answered of the block: a writer that ended early says how far it got.
    wxVariantHash values;
    values["written"] = static_cast<long>(m_state == DONE ? m_size : m_bytesWritten);
    event.SetValues(values);
    reportEvent(m_eventHandler, event);
}

void TriggerFrameWriterClient::linkFailed()
{
    // The worker runs no client after a port that failed: the write's owner waits for this end.
    if (isFinished())
        return;
    m_state = LINK_LOST;
    finish();
}

int TriggerFrameSerialReader::Id()
{
    static const int id = wxNewId();
    return id;
}

TriggerFrameSerialReader::TriggerFrameSerialReader(wxEvtHandler* handler)
    : TriggerFrameRequestClient(SEND_REQUEST, WAIT_ANSWER, TIMED_OUT, MaxIdleCycles), m_eventHandler(handler)
{
}

void TriggerFrameSerialReader::write(unsigned char* buffer, int& length)
{
    if (m_state != SEND_REQUEST)
        return;
    sendFrame(wireOf({SerialDetail, TriggerFrameEx::READ_ECU_DETAILS_REQUEST}), buffer, length);
}

void TriggerFrameSerialReader::checkAnswer()
{
    // The answer: the text, the detail asked, the type, then the CRC.
    const IntArray& frame = m_frameParser.getFrame();
    if (m_frameParser.getType() != TriggerFrameEx::READ_ECU_DETAILS_RESPONSE || frame.size() < 4 ||
        frame[frame.size() - 4] != SerialDetail)
        return;
    m_serial.clear();
    for (size_t i = 0; i + 4 < frame.size(); ++i)
        m_serial += wxUniChar(static_cast<unsigned>(frame[i] & 0xFF));
    m_state = DONE;
}

void TriggerFrameSerialReader::finish()
{
    if (!m_eventHandler)
        return;
    GeneralEvent event;
    event.SetInt(Id());
    event.SetString(m_state == DONE ? m_serial : wxString());
    reportEvent(m_eventHandler, event);
}

void TriggerFrameSerialReader::linkFailed()
{
    if (isFinished())
        return;
    m_state = LINK_LOST;
    finish();
}

const char* const EepromReaderTFFormat::AnsweredKey = "answered";
const char* const EepromReaderTFFormat::ReadsKey = "reads";

EepromReaderTFFormat::EepromReaderTFFormat(wxEvtHandler* handler) : m_eventHandler(handler)
{
    m_image.reserve(EepromBytes);
}

void EepromReaderTFFormat::write(unsigned char* buffer, int& length)
{
    if (m_state != SEND_REQUEST)
        return;
    TriggerFrameRequestClient::copyWire(wireOf({int(m_unit & 0xFF), TriggerFrameEx::EEPROM_READ_REQUEST}),
                                        buffer, length);
    m_idleCount = 0;
    m_state = WAIT_DATA;
}

void EepromReaderTFFormat::read(unsigned char* data, int length)
{
    if (m_state != WAIT_DATA)
        return;
    if (length == 0)
    {
        sleepMs(2);
        if (++m_idleCount > MaxIdleCycles)
            m_state = READ_TIMEOUT;
        return;
    }
    m_idleCount = 0;
    if (!m_frameParser.parse(data[0]))
        return;
    // A realtime record still on the line belongs to the poll that ran before this read took the link:
    // it is no answer of this read, which waits on for its own.
    if (m_frameParser.getType() == TriggerFrameEx::READ_REALTIME_RESPONSE)
        return;
    if (m_frameParser.getType() != TriggerFrameEx::EEPROM_READ_RESPONSE)
    {
        m_state = READ_ERROR;
        return;
    }
    takeAnswer();
}

void EepromReaderTFFormat::takeAnswer()
{
    const IntArray& frame = m_frameParser.getFrame();
    // Data, the two echo bytes, the type and the CRC.
    const int dataBytes = int(frame.size()) - 5;
    const unsigned position = m_unit * 16;
    const unsigned expected = std::min(AnswerBytes, EepromBytes - position);
    // The bytes must be the ones asked for: a short or long answer would shift every later byte.
    // The last answer may carry only the bytes up to the end of the EEPROM, or a full 240.
    const bool lengthOk =
        dataBytes == int(expected) || (expected < AnswerBytes && dataBytes == int(AnswerBytes));
    if (!lengthOk || m_image.size() != position)
    {
        LOG_HERE(wxString::Format("EEPROM answer of %d bytes for address %u", dataBytes, position));
        m_state = READ_ERROR;
        return;
    }
    for (int i = 0; i < dataBytes && m_image.size() < EepromBytes; ++i)
        m_image.push_back(static_cast<unsigned char>(frame[size_t(i)]));
    postProgress();
    m_unit += UnitsPerAnswer;
    if (m_unit >= 256)
    {
        if (m_image.size() != EepromBytes)
        {
            m_state = READ_ERROR;
            return;
        }
        if (m_eventHandler)
        {
            EepromRawDataEvent event(0);
            wxMemoryBuffer buffer(m_image.size());
            buffer.AppendData(m_image.data(), m_image.size());
            event.SetData(buffer);
            reportEvent(m_eventHandler, event);
        }
        m_state = READ_DONE;
    }
    else
        m_state = SEND_REQUEST;
}

void EepromReaderTFFormat::postProgress()
{
    if (!m_eventHandler)
        return;
    GeneralEvent event;
    event.SetString("EEPROM_DL_PROGRESS");
    event.SetDouble(double(m_image.size()) * (1.0 / EepromBytes) * 100.0);
    reportEvent(m_eventHandler, event);
}

bool EepromReaderTFFormat::isFinished()
{
    return m_state == READ_ERROR || m_state == READ_TIMEOUT || m_state == READ_DONE ||
           m_state == READ_LINK_LOST;
}

void EepromReaderTFFormat::finish()
{
    if (!m_eventHandler || m_state == READ_DONE)
        return;
    GeneralEvent event;
    event.SetInt(3);
    event.SetString(m_state == READ_TIMEOUT     ? "TIMEOUT"
                    : m_state == READ_LINK_LOST ? "LINKLOST"
                                                : "READERROR");
    wxVariantHash values;
    values[AnsweredKey] = static_cast<long>(m_unit / UnitsPerAnswer);
    values[ReadsKey] = static_cast<long>(Reads);
    event.SetValues(values);
    reportEvent(m_eventHandler, event);
}

void EepromReaderTFFormat::linkFailed()
{
    // The worker runs no client after a port that failed: the read's owner waits for this end.
    if (isFinished())
        return;
    m_state = READ_LINK_LOST;
    finish();
}

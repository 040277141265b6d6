// Raw realtime records in fixed blocks.
#include "loghistory/RTDataRawLogger.h"

#include "common/QuietWxLog.h"
#include "data/RawLogHelper.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/log.h>

#include <algorithm>
#include <cstring>

// The 16 spare bytes keep MARK_BYTE inside the buffer even when the length is 0.
RawGPSData::RawGPSData(int length) : m_length(std::max(length, 0)), m_data(m_length + 16, 0) {}

void RawGPSData::set(const unsigned char* fix)
{
    std::memcpy(m_data.data(), fix, m_length);
    // Stamped after the copy, so it replaces byte 13 of the fix; get() hands it out only when the
    // length exceeds 13.
    m_data[MARK_BYTE] = m_recordMark;
}

void RawGPSData::get(unsigned char* out) const
{
    std::memcpy(out, m_data.data(), m_length);
}

RTDataRawLogger::RTDataRawLogger(FirmwareInfo* info, RawGPSData* gps) : m_gps(gps), m_info(info) {}

RTDataRawLogger::~RTDataRawLogger() = default;

int RTDataRawLogger::SetBlockSize(int size)
{
    m_blockSize = std::max(size, 1);
    m_block.assign(m_blockSize, 0);
    fillBuffer();
    m_writePos = 0;
    return calcMaxRTDataCount();
}

int RTDataRawLogger::SetSize(int recordSize)
{
    // At least 1, since calcMaxRTDataCount() divides by it.
    m_recordSize = std::max(recordSize, 1);
    return calcMaxRTDataCount();
}

void RTDataRawLogger::SetGPSInBlocks(bool on)
{
    m_gpsInBlocks = on;
    calcMaxRTDataCount();
}

int RTDataRawLogger::calcMaxRTDataCount()
{
    // With 512-byte blocks and 56-byte records 9 fit; a 16-byte fix leaves 496 bytes and room for
    // 8. A fix larger than the block gives 0, and Write() then refuses records.
    const int room = m_gpsInBlocks ? m_blockSize - m_gps->getLength() : m_blockSize;
    m_perBlock = std::max(room, 0) / m_recordSize;
    return m_perBlock;
}

void RTDataRawLogger::fillBuffer()
{
    std::fill(m_block.begin(), m_block.end(), 0);
    if (!m_block.empty())
        m_block.back() = '\n';
}

void RTDataRawLogger::AddHeaderItem(const wxString& key, const wxString& value)
{
    for (auto& item : m_headerItems)
        if (item.first == key)
        {
            item.second = value;
            return;
        }
    m_headerItems.emplace_back(key, value);
}

bool RTDataRawLogger::WriteHeader()
{
    if (m_block.empty())
        return false;
    if (m_info)
    {
        AddHeaderItem(RawLogHelper::VERSION, m_info->getFirmwareVersionText());
        AddHeaderItem(RawLogHelper::COMPILATION_TIME, m_info->getCompilationTime());
        AddHeaderItem(RawLogHelper::SERIAL_NUMBER, m_info->getSerialNumber());
        AddHeaderItem(RawLogHelper::SIGNATURE, m_info->getSignature());
    }
    AddHeaderItem(RawLogHelper::GPS_DATA_LENGTH,
                  wxString::Format("%i", m_gpsInBlocks ? m_gps->getLength() : 0));
    wxString text = "# Quor Log Header, 512 byte\n";
    for (const auto& item : m_headerItems)
        text << item.first << "=" << item.second << "\n";
    const wxScopedCharBuffer bytes = text.mb_str(wxConvLibc);
    // The block keeps its final line feed; a cut header would lose keys without a trace.
    if (bytes.length() + 1 > m_block.size() || (bytes.length() == 0 && !text.empty()))
        return false;

    // The file is created only after the header is known to fit, so a refused header leaves an
    // existing file of that name untouched.
    m_file = std::make_unique<wxFile>();
    m_error = false;
    {
        QuietWxLog quiet;
        if (!m_file->Create(m_fileName, true))
        {
            m_file.reset();
            return false;
        }
    }
    m_writePos = 0;
    m_recordCounter = 0;
    fillBuffer();
    WriteHeader(bytes.data(), static_cast<unsigned int>(bytes.length()));
    // The header takes a whole block, so records start at the next block boundary.
    return Flush();
}

bool RTDataRawLogger::WriteHeader(const char* bytes, unsigned int count)
{
    if (!m_file || m_writePos + static_cast<size_t>(count) > m_block.size())
        return false;
    std::memcpy(m_block.data() + m_writePos, bytes, count);
    m_writePos += static_cast<int>(count);
    return true;
}

// A full block is written only when the next record arrives: with 9 records per block the tenth
// call writes the block and starts the next one with its record. The last block therefore waits
// for Flush() or Close().
bool RTDataRawLogger::Write(const char* record, int length)
{
    if (!m_file || length < 0 || length > m_recordSize || m_perBlock <= 0)
        return false;
    bool written = true;
    if (m_recordCounter == m_perBlock)
    {
        WriteGPSData();
        written = Flush();
        // The old mark counted records of the block just written, so it is dropped only after the
        // fix has been copied into that block.
        m_gps->captureEcuBlock(RawGPSData::NO_RECORD);
        m_recordCounter = 1;
    }
    else
    {
        ++m_recordCounter;
    }
    std::memcpy(m_block.data() + m_writePos, record, length);
    m_writePos += length;
    return written;
}

void RTDataRawLogger::captureEcuBlock()
{
    m_gps->captureEcuBlock(static_cast<unsigned char>(m_recordCounter & 0xFF));
}

bool RTDataRawLogger::WriteGPSData()
{
    if (!m_gpsInBlocks || !m_rawLog)
        return true;
    const int length = m_gps->getLength();
    const int rest = m_blockSize % m_recordSize;
    // The fix goes into the bytes left over after whole records or, if those are too few, into the
    // place of the last record: 512 and 56 leave 8, so a 16-byte fix starts at 512 - 56 - 8 = 448,
    // right after 8 records.
    const int offset = rest >= length ? m_blockSize - rest : m_blockSize - m_recordSize - rest;
    if (offset < m_perBlock * m_recordSize || offset + length > m_blockSize)
        return false;
    m_gps->get(m_block.data() + offset);
    return true;
}

bool RTDataRawLogger::Flush()
{
    // The buffer is reset even if the file write fails: that block is lost and m_error stays set.
    const bool written = Flush(m_block.data());
    fillBuffer();
    m_writePos = 0;
    return written;
}

// The size written is that of m_block, so the passed buffer must hold at least as many bytes.
bool RTDataRawLogger::Flush(const unsigned char* block)
{
    if (!m_file)
        return false;
    QuietWxLog quiet;
    if (m_file->Write(block, m_block.size()) != m_block.size())
    {
        m_error = true;
        return false;
    }
    return true;
}

// Advances the counter as Write() does but stores nothing; true means that the record opens a new
// block.
bool RTDataRawLogger::getNextRTDataIdx()
{
    if (m_recordCounter == m_perBlock)
    {
        m_recordCounter = 1;
        return true;
    }
    ++m_recordCounter;
    return false;
}

bool RTDataRawLogger::Close()
{
    if (!m_file)
        return false;
    bool written = true;
    if (m_writePos > 0)
        written = Flush(m_block.data());
    QuietWxLog quiet;
    const bool closed = m_file->Close();
    m_file.reset();
    // m_error makes a write that failed earlier count here too.
    return written && closed && !m_error;
}

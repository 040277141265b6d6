#include "comm/packets/QuorLogReader.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/tokenzr.h>

#include "common/Logger.h"
#include "common/Math.h"

QuorLogReader* QuorLogReaderHelper::s_instance = nullptr;

namespace {
constexpr int kMaxBlockSize = 1 << 20;
constexpr int kMaxDataLength = VEZAPacket::VEZA_MAX_INT_DATA;
constexpr int kGpsRecordLength = 14;
constexpr int kGpsSubtype = 32;
constexpr int kRealtimeSubtype = 1;
// Blocks are read from the system this many at a time; they are still handed out one by one.
constexpr int kChunkBytes = 256 * 1024;
// CRC errors are logged one by one up to this count per file, then only counted.
constexpr unsigned kLoggedCRCErrors = 10;

bool toStrictLong(const wxString& text, long& value)
{
    return !text.empty() && text.ToLong(&value, 10);
}
} // namespace

QuorLogHeaderParser::QuorLogHeaderParser(wxFile& file)
{
    std::memset(m_buffer, 0, sizeof(m_buffer));
    if (file.IsOpened() && file.Read(m_buffer, HEADER_SIZE) == HEADER_SIZE)
        parse();
}

QuorLogHeaderParser::QuorLogHeaderParser(const unsigned char* bytes, size_t count)
{
    std::memset(m_buffer, 0, sizeof(m_buffer));
    if (bytes && count >= static_cast<size_t>(HEADER_SIZE))
    {
        std::memcpy(m_buffer, bytes, HEADER_SIZE);
        parse();
    }
}

void QuorLogHeaderParser::parse()
{
    const wxString text(reinterpret_cast<const char*>(m_buffer), wxConvISO8859_1, HEADER_SIZE);
    wxStringTokenizer lines(text, "\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens())
    {
        const wxString line = lines.GetNextToken();
        if (line.StartsWith("#"))
            continue;
        const int equals = line.Find('=');
        if (equals == wxNOT_FOUND)
            continue;
        const wxString key = line.Left(equals);
        wxString value = line.Mid(equals + 1);
        // The value is the rest of the line, "=" signs included, except trailing ones: logs written
        // by older versions were read that way.
        while (value.EndsWith("="))
            value.RemoveLast();
        if (value.empty())
            continue;
        m_header[key] = value;
    }
}

QuorLogReader::QuorLogReader() : m_fd(-1), m_sink(nullptr)
{
    init();
}

QuorLogReader::~QuorLogReader()
{
    closeFile();
}

void QuorLogReader::closeFile()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool QuorLogReader::SetInputFile(const wxString& name)
{
    m_fileName = name;
    init();
    return true;
}

void QuorLogReader::init()
{
    closeFile();
    m_header.clear();
    m_chunk.clear();
    m_chunkBytes = nullptr;
    m_chunkLength = 0;
    m_chunkNext = 0;
    m_chunkStart = 0;
    m_block = nullptr;
    m_blockFill = 0;
    m_gpsLength = 0;
    m_gpsOffset = 0;
    m_dataLength = 0;
    m_blockSize = 0;
    m_pos = 0;
    m_rtPending = false;
    m_headerParsed = false;
    m_seekBlock = 0;
    m_seekPending = false;
    m_atEnd = false;
    m_logVersion = 1;
    m_crcErrors = 0;
    m_cutShort = false;
    m_lastWholeEnd = -1;
}

int QuorLogReader::parseHeaderPriv()
{
    m_header.clear();
    closeFile();
    m_fd = ::open(m_fileName.fn_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return HEADER_NOT_READABLE;
    unsigned char bytes[QuorLogHeaderParser::HEADER_SIZE];
    size_t got = 0;
    while (got < sizeof(bytes))
    {
        const ssize_t n = ::read(m_fd, bytes + got, sizeof(bytes) - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    const QuorLogHeaderParser parser(bytes, got);
    m_header = parser.getHeaderHash();
    return m_header.empty() ? HEADER_NOT_READABLE : HEADER_OK;
}

int QuorLogReader::ParseHeader()
{
    m_headerParsed = false;
    m_atEnd = false;
    m_rtPending = false;
    m_crcErrors = 0;
    m_cutShort = false;
    m_lastWholeEnd = -1;
    if (parseHeaderPriv() != HEADER_OK)
    {
        closeFile();
        return HEADER_NOT_READABLE;
    }
    long blockSize = 0;
    if (m_header.find("BlockSize") == m_header.end() || !toStrictLong(m_header["BlockSize"], blockSize) ||
        blockSize < 1 || blockSize > kMaxBlockSize)
    {
        closeFile();
        return HEADER_NO_BLOCKSIZE;
    }
    m_blockSize = static_cast<int>(blockSize);

    long version = 1;
    if (m_header.find("LogVersion") == m_header.end() || !toStrictLong(m_header["LogVersion"], version) ||
        (version != 2 && version != 3))
        version = 1;
    m_logVersion = static_cast<int>(version);
    Logger::logf(LOG_MESSAGE, "QuorLogReader::ParseHeader() version:%i", m_logVersion);

    if (m_logVersion == 1)
    {
        long dataLength = 0;
        if (m_header.find("DataLength") == m_header.end() ||
            !toStrictLong(m_header["DataLength"], dataLength))
        {
            closeFile();
            return HEADER_NO_DATALENGTH;
        }
        long gpsLength = 0;
        if (m_header.find("GPSDataLength") != m_header.end() &&
            !toStrictLong(m_header["GPSDataLength"], gpsLength))
            gpsLength = 0;
        // A negative GPS length would let records reach past the block; more than a block leaves none.
        if (gpsLength < 0)
            gpsLength = 0;
        if (dataLength < 1 || dataLength > kMaxDataLength || dataLength + gpsLength >= m_blockSize)
        {
            closeFile();
            return HEADER_BAD_DATALENGTH;
        }
        m_dataLength = static_cast<int>(dataLength);
        m_gpsLength = static_cast<int>(gpsLength);
        const int rest = m_blockSize % m_dataLength;
        m_gpsOffset = rest >= m_gpsLength ? m_blockSize - rest : m_blockSize - m_dataLength - rest;
    }

    m_headerParsed = true;
    const int wanted =
        m_chunkWanted ? static_cast<int>(std::min<size_t>(m_chunkWanted, kChunkBytes)) : kChunkBytes;
    m_chunk.assign(static_cast<size_t>(std::max(wanted / m_blockSize, 1)) * m_blockSize, 0);
    seekTo(QuorLogHeaderParser::HEADER_SIZE);
    m_pos = 0;
    if (loadNextBlock() != 0)
        m_atEnd = true;
    return HEADER_OK;
}

void QuorLogReader::seekTo(wxFileOffset offset)
{
    m_chunkStart = offset;
    m_chunkLength = 0;
    m_chunkNext = 0;
}

int QuorLogReader::loadNextBlock()
{
    if (m_fd < 0)
        return NEXT_END;
    if (m_seekPending)
    {
        // Data blocks start after the 512-byte header block whatever the block size.
        seekTo(QuorLogHeaderParser::HEADER_SIZE + (m_seekBlock - 1) * m_blockSize);
        m_seekPending = false;
    }
    if (m_chunkNext >= m_chunkLength)
    {
        m_chunkStart += static_cast<wxFileOffset>(m_chunkLength);
        m_chunkLength = 0;
        m_chunkNext = 0;
        m_chunkBytes = m_sink ? m_sink->room(m_chunk.size()) : m_chunk.data();
        while (m_chunkLength < m_chunk.size())
        {
            const ssize_t n = ::pread(m_fd, m_chunkBytes + m_chunkLength, m_chunk.size() - m_chunkLength,
                                      m_chunkStart + static_cast<wxFileOffset>(m_chunkLength));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            m_chunkLength += static_cast<size_t>(n);
        }
        if (m_sink)
            m_sink->use(m_chunkLength);
    }
    const size_t fill = std::min(m_chunkLength - m_chunkNext, static_cast<size_t>(m_blockSize));
    // A frame cut by the end of the previous block is dropped; this block is parsed from its start.
    m_block = m_chunkBytes + m_chunkNext;
    m_blockFill = static_cast<int>(fill);
    m_chunkNext += fill;
    m_pos = 0;
    if (fill > 0 && fill < static_cast<size_t>(m_blockSize))
        m_cutShort = true;
    if (fill > 0 && fill < static_cast<size_t>(m_blockSize))
        Logger::logf(LOG_WARNING,
                     "QuorLogReader: the last block of %s is cut short (%d of %d bytes); its whole frames "
                     "are still read",
                     m_fileName, m_blockFill, m_blockSize);
    if (m_observers.GetCount())
        notifyObservers(static_cast<int>(GetFilePos()), static_cast<int>(GetFileSize()));
    return fill > 0 ? NEXT_OK : NEXT_END;
}

int QuorLogReader::getNext(VEZAPacket& packet)
{
    if (!m_headerParsed)
        return NEXT_NO_HEADER;
    if (m_atEnd)
        return NEXT_END;
    const int result = m_logVersion == 1   ? getNextVersion1(packet)
                       : m_logVersion == 3 ? getNextVersion3(packet)
                                           : getNextVersion2(packet);
    if (result == NEXT_END)
        reachedEnd();
    return result;
}

void QuorLogReader::reachedEnd()
{
    m_atEnd = true;
    if (m_crcErrors > kLoggedCRCErrors)
        Logger::logf(LOG_WARNING, "QuorLogReader: %u damaged frames skipped in %s", m_crcErrors, m_fileName);
}

long QuorLogReader::readFrames(FrameSink& sink)
{
    if (!m_headerParsed || m_logVersion == 1)
        return -1;
    // The chunk in hand lies in the reader's own buffer: reading starts again in the sink's room.
    reset();
    m_sink = &sink;
    long frames = 0;
    if (!m_atEnd)
    {
        while (unsigned char* frame = nextFrame())
        {
            sink.frame(frame);
            ++frames;
        }
        reachedEnd();
    }
    m_sink = nullptr;
    // The sink's memory is not the reader's to read again.
    seekTo(GetFilePos());
    m_block = nullptr;
    m_blockFill = 0;
    m_pos = 0;
    return frames;
}

void QuorLogReader::reportCRCError(int position)
{
    if (++m_crcErrors <= kLoggedCRCErrors)
        Logger::logf(LOG_MESSAGE, "QuorLogReader::getNextVersion2() CRC_ER m_blockIdx:%i", position);
}

unsigned char* QuorLogReader::nextFrame()
{
    for (;;)
    {
        // A start sign is looked for only where a frame has ended: a 0x0A inside a frame, even inside
        // the payload of a damaged one, is data, so no packet is ever taken from another frame's bytes.
        while (m_pos < m_blockFill)
        {
            // Frames follow each other without a gap in a log: a whole one starting right here is checked
            // in place, anything else goes the long way.
            unsigned char* here = m_block + m_pos;
            const int left = m_blockFill - m_pos;
            if (here[0] == VEZAPacket::VEZA_SIGN && left >= VEZAPacket::HEADER_SIZE &&
                left >= here[3] + VEZAPacket::VEZA_FRAME_SIZE)
            {
                const int length = here[3];
                const unsigned short received =
                    static_cast<unsigned short>(here[4 + length] | (here[5 + length] << 8));
                if (Math::crc16_veza(0xFFFF, here + 1, static_cast<size_t>(length) + 3) == received)
                {
                    m_pos += length + VEZAPacket::VEZA_FRAME_SIZE;
                    m_lastWholeEnd = blockOffset() + m_pos;
                    return here;
                }
            }
            size_t start = 0;
            size_t end = 0;
            const char result =
                VEZAParser::findFrame(m_block + m_pos, static_cast<size_t>(m_blockFill - m_pos), start, end);
            unsigned char* frame = m_block + m_pos + start;
            const int at = m_pos + static_cast<int>(start);
            m_pos += static_cast<int>(end);
            if (result == VEZAParser::FRAME_OK)
            {
                m_lastWholeEnd = blockOffset() + m_pos;
                return frame;
            }
            if (result != VEZAParser::FRAME_BAD_CRC)
                break;
            reportCRCError(at);
            if (m_logVersion == 3)
                break;
        }
        if (loadNextBlock() != NEXT_OK)
            return nullptr;
    }
}

int QuorLogReader::getNextVersion2(VEZAPacket& packet)
{
    const unsigned char* frame = nextFrame();
    if (!frame)
        return NEXT_END;
    const unsigned char length = frame[3];
    packet.assign(frame[1], frame[2], length, frame + VEZAPacket::HEADER_SIZE,
                  static_cast<unsigned short>(frame[4 + length] | (frame[5 + length] << 8)));
    return NEXT_OK;
}

int QuorLogReader::getNextVersion1(VEZAPacket& packet)
{
    if (m_rtPending)
    {
        packet = std::move(m_rtPacket);
        m_rtPending = false;
        return NEXT_OK;
    }
    const int d = m_dataLength;
    const int g = m_gpsLength;
    while (m_blockSize - m_pos <= g + d || m_pos + d > m_blockFill)
    {
        if (loadNextBlock() != NEXT_OK)
            return NEXT_END;
    }
    unsigned char payload[VEZAPacket::VEZA_MAX_DATA_SIZE] = {0, 0, kRealtimeSubtype};
    std::memcpy(payload + 3, m_block + m_pos, d);
    VEZAPacket realtime(0, VezaTypesHelper::VEZA_READ_SENSORS, static_cast<unsigned char>(d + 3), payload, 0);

    const bool gpsInBlock =
        g == kGpsRecordLength && m_gpsOffset >= 0 && m_gpsOffset + kGpsRecordLength <= m_blockFill;
    if (gpsInBlock && m_pos / d == static_cast<signed char>(m_block[m_gpsOffset + 13]))
    {
        unsigned char gps[VEZAPacket::VEZA_MAX_DATA_SIZE] = {0, 0, kGpsSubtype};
        const int gpsBytes = std::min(d, kGpsRecordLength);
        std::memcpy(gps + 3, m_block + m_gpsOffset, gpsBytes);
        if (d > kGpsRecordLength)
            std::memcpy(gps + 3 + kGpsRecordLength, m_block + m_pos + kGpsRecordLength, d - kGpsRecordLength);
        packet = VEZAPacket(0, VezaTypesHelper::VEZA_READ_SENSORS, static_cast<unsigned char>(d + 3), gps, 0);
        m_rtPacket = std::move(realtime);
        m_rtPending = true;
    }
    else
    {
        packet = std::move(realtime);
    }
    m_pos += d;
    m_lastWholeEnd = blockOffset() + m_pos;
    return NEXT_OK;
}

wxFileOffset QuorLogReader::blockOffset() const
{
    return m_chunkStart + static_cast<wxFileOffset>(m_block - m_chunkBytes);
}

void QuorLogReader::reset()
{
    if (!m_headerParsed)
        return;
    m_rtPending = false;
    m_atEnd = false;
    m_seekBlock = 1;
    m_seekPending = true;
    m_pos = m_blockFill;
}

void QuorLogReader::start()
{
    m_seekBlock = 1;
    m_seekPending = true;
}

void QuorLogReader::SetFilePos(double fraction)
{
    if (m_fd < 0 || m_blockSize <= 0 || !std::isfinite(fraction))
        return;
    const wxFileOffset blocks = GetFileSize() / m_blockSize;
    wxFileOffset index = static_cast<wxFileOffset>(fraction * static_cast<double>(blocks));
    m_seekBlock = index < 1 ? 1 : index;
    m_seekPending = true;
    m_atEnd = false;
}

void QuorLogReader::seekToBlockOf(wxFileOffset offset)
{
    if (!m_headerParsed || m_blockSize <= 0)
        return;
    m_rtPending = false;
    m_atEnd = false;
    m_seekBlock = offset < QuorLogHeaderParser::HEADER_SIZE
                      ? 1
                      : (offset - QuorLogHeaderParser::HEADER_SIZE) / m_blockSize + 1;
    m_seekPending = true;
    m_pos = m_blockFill;
}

wxString QuorLogReader::getHeaderValue(const wxString& key) const
{
    const StringHash::const_iterator it = m_header.find(key);
    return it == m_header.end() ? wxString() : it->second;
}

wxFileOffset QuorLogReader::GetFileSize() const
{
    struct stat info;
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0)
        return 0;
    return info.st_size;
}

wxFileOffset QuorLogReader::GetFilePos() const
{
    return m_fd < 0 ? 0 : m_chunkStart + static_cast<wxFileOffset>(m_chunkNext);
}

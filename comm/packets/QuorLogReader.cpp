#include "comm/packets/QuorLogReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sched.h>

#include <wx/tokenzr.h>

#include "comm/packets/StoreMemory.h"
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

// Threads readFrames reads and checks blocks with by default, at most. Paging in, reading and checking a
// piece costs two to three times what filing its frames costs the caller (three when the sink's memory is
// fresh, as at the first open of a log): three keep the caller supplied; more only read further ahead, and
// on a busy machine each one more is a thread that waits for a processor while holding a piece the caller
// needs next.
constexpr unsigned kMaxReadThreads = 3;
// Frames ahead of the one being handed on whose bytes are fetched into the cache meanwhile.
constexpr size_t kPrefetchFrames = 8;
// Pieces the reading threads may be ahead of the one handing their frames on.
constexpr size_t kAheadPieces = 32;
// The sink is told how far the frames it has had reach once they reach this far (or an eighth of the file).
constexpr size_t kExpectAfterBytes = size_t(2) << 20;

bool toStrictLong(const wxString& text, long& value)
{
    return !text.empty() && text.ToLong(&value, 10);
}

/// Reads `count` bytes at `offset` as far as the file gives them; the count read.
size_t readAt(int fd, unsigned char* to, size_t count, wxFileOffset offset)
{
    size_t got = 0;
    while (got < count)
    {
        const ssize_t n = ::pread(fd, to + got, count - got, offset + static_cast<wxFileOffset>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    return got;
}

enum class BlockStep
{
    Frame,
    BadCRC,
    End
};

/// The next frame of a data block of `fill` bytes from `pos` on: a good one (Frame) or one dropped for
/// its CRC (BadCRC) starting at `at`, `pos` moved past it; End when the block holds no further frame.
BlockStep stepThroughBlock(const unsigned char* block, int fill, int& pos, int& at)
{
    // A start sign is looked for only where a frame has ended: a 0x0A inside a frame, even inside the
    // payload of a damaged one, is data, so no packet is ever taken from another frame's bytes.
    // Frames follow each other without a gap in a log: a whole one starting right here is checked in
    // place, anything else goes the long way.
    const unsigned char* here = block + pos;
    const int left = fill - pos;
    if (here[0] == VEZAPacket::VEZA_SIGN && left >= VEZAPacket::HEADER_SIZE &&
        left >= here[3] + VEZAPacket::VEZA_FRAME_SIZE)
    {
        const int length = here[3];
        const unsigned short received =
            static_cast<unsigned short>(here[4 + length] | (here[5 + length] << 8));
        if (Math::crc16_veza(0xFFFF, here + 1, static_cast<size_t>(length) + 3) == received)
        {
            at = pos;
            pos += length + VEZAPacket::VEZA_FRAME_SIZE;
            return BlockStep::Frame;
        }
    }
    size_t start = 0;
    size_t end = 0;
    const char result = VEZAParser::findFrame(here, static_cast<size_t>(left), start, end);
    at = pos + static_cast<int>(start);
    pos += static_cast<int>(end);
    if (result == VEZAParser::FRAME_OK)
        return BlockStep::Frame;
    return result == VEZAParser::FRAME_BAD_CRC ? BlockStep::BadCRC : BlockStep::End;
}

/// What a reading thread found in one piece of the data blocks (whole blocks, read at once): the bytes
/// the file gave and, in file order, the offset in the piece of each good frame and (with kBadCRC set)
/// of each frame dropped for its CRC.
struct Piece
{
    static constexpr uint32_t kBadCRC = uint32_t(1) << 31;
    size_t index = 0;
    bool done = false;
    size_t bytes = 0;
    // Just after the last good frame; -1 without one.
    long lastEnd = -1;
    std::vector<uint32_t> marks;

    /// Reads and checks the piece at `to`, `count` bytes at `offset` of the file.
    void read(int fd, unsigned char* to, size_t count, wxFileOffset offset, int blockSize, bool version3)
    {
        marks.clear();
        lastEnd = -1;
        storememory::pageIn(to, count);
        bytes = readAt(fd, to, count, offset);
        for (size_t b = 0; b < bytes; b += static_cast<size_t>(blockSize))
        {
            const int fill = static_cast<int>(std::min(bytes - b, static_cast<size_t>(blockSize)));
            int pos = 0;
            while (pos < fill)
            {
                int at = 0;
                const BlockStep step = stepThroughBlock(to + b, fill, pos, at);
                if (step == BlockStep::End)
                    break;
                if (step == BlockStep::Frame)
                {
                    marks.push_back(static_cast<uint32_t>(b) + static_cast<uint32_t>(at));
                    lastEnd = static_cast<long>(b) + pos;
                    continue;
                }
                marks.push_back(kBadCRC | (static_cast<uint32_t>(b) + static_cast<uint32_t>(at)));
                if (version3)
                    break;
            }
        }
    }
};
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
        if (m_sink)
            storememory::pageIn(m_chunkBytes, m_chunk.size());
        m_chunkLength = readAt(m_fd, m_chunkBytes, m_chunk.size(), m_chunkStart);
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
        noteCutBlock();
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

void QuorLogReader::noteCutBlock()
{
    m_cutShort = true;
    Logger::logf(LOG_WARNING,
                 "QuorLogReader: the last block of %s is cut short (%d of %d bytes); its whole frames "
                 "are still read",
                 m_fileName, m_blockFill, m_blockSize);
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
        // An observer sees each block as it is read and may act on the file in between: it gets the
        // blocks one by one.
        const unsigned threads = m_observers.GetCount() ? 1 : readThreads();
        const bool goOn = threads <= 1 || readFramesAhead(sink, threads, frames);
        // What is left: all of it, or a last block cut short and what the file grew by meanwhile.
        while (unsigned char* frame = goOn ? nextFrame() : nullptr)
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
        while (m_pos < m_blockFill)
        {
            int at = 0;
            const BlockStep step = stepThroughBlock(m_block, m_blockFill, m_pos, at);
            if (step == BlockStep::Frame)
            {
                m_lastWholeEnd = blockOffset() + m_pos;
                return m_block + at;
            }
            if (step == BlockStep::End)
                break;
            reportCRCError(at);
            if (m_logVersion == 3)
                break;
        }
        if (loadNextBlock() != NEXT_OK)
            return nullptr;
    }
}

unsigned QuorLogReader::readThreads() const
{
    if (m_readThreads)
        return m_readThreads;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int usable = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
    return static_cast<unsigned>(std::max(1, std::min(usable, static_cast<int>(kMaxReadThreads))));
}

bool QuorLogReader::readFramesAhead(FrameSink& sink, unsigned threads, long& frames)
{
    // The whole blocks the file holds now, from the first data block on, in pieces of a chunk each: the
    // threads page in, read and check pieces ahead while this one hands their frames to the sink in
    // order. A last block cut short and what the file grows by meanwhile are left to the caller.
    const wxFileOffset begin = QuorLogHeaderParser::HEADER_SIZE;
    const wxFileOffset size = GetFileSize();
    const size_t blockBytes = static_cast<size_t>(m_blockSize);
    const size_t pieceBytes = m_chunk.size();
    const size_t total = size > begin ? static_cast<size_t>(size - begin) / blockBytes * blockBytes : 0;
    const size_t pieces = (total + pieceBytes - 1) / pieceBytes;
    if (pieces < 2)
        return true;
    // This one reads a piece no thread has taken: a short file needs no thread for each of its pieces.
    threads = static_cast<unsigned>(std::min<size_t>(threads, pieces - 1));
    // The threads go ahead by up to a few megabytes, so that they seldom wait for this one; each list of
    // marks is long enough for a piece of the shortest frames, so that no thread but this one allocates.
    std::vector<Piece> slots(std::min(pieces, std::max<size_t>(kAheadPieces, threads * 2)));
    for (Piece& slot : slots)
        slot.marks.reserve(pieceBytes / VEZAPacket::VEZA_FRAME_SIZE + 1);
    unsigned char* const room = sink.room(total);

    std::mutex mutex;
    std::condition_variable ready;
    std::condition_variable space;
    size_t claimed = 0;
    size_t consumed = 0;
    bool stop = false;
    // The piece this thread waits for, none while it hands on frames; the threads that wait for room.
    constexpr size_t kNoPiece = ~size_t(0);
    size_t awaited = kNoPiece;
    unsigned waitingForRoom = 0;
    // A thread that finds every slot taken sleeps until this many are free again: it is woken once for
    // a run of pieces, not for each one handed on (a woken thread is often put on this one's processor,
    // where it waits for it or holds it up).
    const size_t resumeRoom = std::max<size_t>(slots.size() / 2, 1);
    const bool version3 = m_logVersion == 3;
    // Claims the next piece and reads it, the lock let go meanwhile.
    const auto readPiece = [&](std::unique_lock<std::mutex>& lock, bool tell) {
        const size_t k = claimed++;
        Piece& piece = slots[k % slots.size()];
        lock.unlock();
        const size_t from = k * pieceBytes;
        piece.read(m_fd, room + from, std::min(pieceBytes, total - from), begin + from, m_blockSize,
                   version3);
        lock.lock();
        piece.index = k;
        piece.done = true;
        if (tell && awaited == k)
            ready.notify_one();
    };
    const auto work = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;)
        {
            if (stop || claimed >= pieces)
                return;
            if (claimed < consumed + slots.size())
            {
                readPiece(lock, true);
                continue;
            }
            ++waitingForRoom;
            space.wait(lock, [&] {
                return stop || claimed >= pieces || claimed + resumeRoom <= consumed + slots.size();
            });
            --waitingForRoom;
        }
    };
    std::vector<std::thread> workers;
    // The threads stop and are joined however this ends, the sink's exceptions included.
    struct Join
    {
        std::vector<std::thread>& workers;
        std::mutex& mutex;
        bool& stop;
        std::condition_variable& space;
        ~Join()
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                stop = true;
            }
            space.notify_all();
            for (std::thread& worker : workers)
                worker.join();
        }
    } join{workers, mutex, stop, space};
    for (unsigned t = 0; t < threads; ++t)
    {
        try
        {
            workers.emplace_back(work);
        }
        catch (const std::system_error&)
        {
            break;
        }
    }
    if (workers.empty())
        return true;

    // The pieces start at the first data block, where reset() would have the next load seek to.
    m_seekPending = false;
    bool told = false;
    for (size_t k = 0; k < pieces; ++k)
    {
        Piece& piece = slots[k % slots.size()];
        {
            std::unique_lock<std::mutex> lock(mutex);
            // A piece no thread has taken yet (they wait for a processor on a busy machine) is read here.
            while (!(piece.done && piece.index == k))
            {
                if (claimed == k)
                {
                    readPiece(lock, false);
                    continue;
                }
                awaited = k;
                ready.wait(lock);
                awaited = kNoPiece;
            }
        }
        const size_t from = k * pieceBytes;
        const size_t wanted = std::min(pieceBytes, total - from);
        // The slot is another piece's once handed back below.
        const size_t got = piece.bytes;
        m_chunkStart = begin + static_cast<wxFileOffset>(from);
        m_chunkBytes = room + from;
        m_chunkLength = got;
        m_chunkNext = got;
        sink.use(got);
        const std::vector<uint32_t>& marks = piece.marks;
        for (size_t i = 0; i < marks.size(); ++i)
        {
            // The frames were read on another processor: the next ones are asked for while this one is
            // filed.
            if (i + kPrefetchFrames < marks.size())
                __builtin_prefetch(room + from + (marks[i + kPrefetchFrames] & ~Piece::kBadCRC));
            const uint32_t mark = marks[i];
            if (mark & Piece::kBadCRC)
            {
                reportCRCError(static_cast<int>((mark & ~Piece::kBadCRC) % blockBytes));
                continue;
            }
            sink.frame(room + from + mark);
            ++frames;
        }
        if (piece.lastEnd >= 0)
            m_lastWholeEnd = m_chunkStart + piece.lastEnd;
        // A few pieces in, the frames so far tell how many the whole file holds.
        if (!told && from + got >= std::min(kExpectAfterBytes, total / 8))
        {
            told = true;
            sink.expect(from + got, total);
        }
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            piece.done = false;
            ++consumed;
            wake = waitingForRoom > 0 && claimed + resumeRoom <= consumed + slots.size();
        }
        if (wake)
            space.notify_all();
        if (got < wanted)
        {
            // The file got shorter while it was read: it ends here, as a read of this piece alone ends.
            const size_t cut = got % blockBytes;
            m_block = room + from + (got - cut);
            m_blockFill = static_cast<int>(cut);
            m_pos = m_blockFill;
            if (cut > 0)
                noteCutBlock();
            return false;
        }
    }
    m_chunkStart = begin + static_cast<wxFileOffset>(total);
    m_chunkLength = 0;
    m_chunkNext = 0;
    m_block = nullptr;
    m_blockFill = 0;
    m_pos = 0;
    return true;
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

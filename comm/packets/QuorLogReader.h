// Reading of block logs (".quorlog"): the header block as key/value pairs, then the packets of the
// data blocks one at a time, by VEZA frames (log versions 2 and 3) or fixed-length records (version 1).
#pragma once
#include <cstdint>
#include <vector>

#include <wx/file.h>
#include <wx/string.h>

#include "comm/packets/VEZAPacket.h"
#include "comm/packets/VEZAParser.h"
#include "common/Containers.h"
#include "common/Observable.h"

/// The key/value pairs of a log's 512-byte text header block.
class QuorLogHeaderParser
{
public:
    static constexpr int HEADER_SIZE = 512;

    /// Reads the header block from the file's current position; empty when fewer than 512 bytes come.
    explicit QuorLogHeaderParser(wxFile& file);
    /// Parses a header block already in memory; empty when fewer than 512 bytes are given.
    QuorLogHeaderParser(const unsigned char* bytes, size_t count);

    StringHash getHeaderHash() const { return m_header; }

private:
    void parse();

    unsigned char m_buffer[HEADER_SIZE];
    StringHash m_header;
};

class QuorLogReader : public Observable
{
public:
    /// Where readFrames puts the bytes of a frame log and whom it hands each good frame.
    class FrameSink
    {
    public:
        virtual ~FrameSink() = default;
        /// At least `bytes` writable bytes in a row that stay put while the frames in them are kept; they
        /// need not be paged in (the reader pages in what it reads into).
        virtual unsigned char* room(size_t bytes) = 0;
        /// The first `bytes` of the room last given now hold data of the file.
        virtual void use(size_t bytes) = 0;
        /// A good frame (start sign to CRC high byte) lying in the room given before.
        virtual void frame(unsigned char* frame) = 0;
        /// Once, early in a long file: the frames handed in so far lay in the first `read` of the `whole`
        /// bytes the file holds, for a sink that makes room for the rest at once.
        virtual void expect(size_t /*read*/, size_t /*whole*/) {}
    };

    /// Results of ParseHeader.
    enum HeaderResult
    {
        HEADER_OK = 0,
        /// The file cannot be opened or read, or its header block yields no key (also a file shorter
        /// than the header block).
        HEADER_NOT_READABLE = -1,
        /// No "BlockSize" key, or its value is not a block size (1 to 1 MiB).
        HEADER_NO_BLOCKSIZE = -10,
        /// Log version 1 without "DataLength".
        HEADER_NO_DATALENGTH = -11,
        /// Log version 1 whose DataLength is below 1, above 252 or leaves no room in a block.
        HEADER_BAD_DATALENGTH = -12
    };
    /// Results of getNext.
    enum NextResult
    {
        NEXT_OK = 0,
        NEXT_NO_HEADER = -1,
        NEXT_END = -2
    };

    QuorLogReader();
    ~QuorLogReader() override;
    QuorLogReader(const QuorLogReader&) = delete;
    QuorLogReader& operator=(const QuorLogReader&) = delete;

    /// Names the file to read and clears the reading state; always true.
    bool SetInputFile(const wxString& name);
    void init();
    /// Opens the file, reads its header and loads the first data block (HeaderResult).
    int ParseHeader();
    /// Stores the next packet (NextResult). Damaged frames are skipped; the complete frames of a last
    /// block cut short (a crash or a full disk while logging) are still delivered before NEXT_END, and
    /// the cut block is logged as a warning.
    int getNext(VEZAPacket& packet);
    /// From the first data block on, reads the rest of a frame log (versions 2 and 3) into the sink's
    /// room and hands it the good frames where they lie, exactly those getNext would deliver; the frames
    /// are not copied again. Returns the count of frames, -1 without a header or for a version 1 log.
    /// Unless the reader is observed, further threads read and check the blocks ahead of the sink (see
    /// setReadThreads); the sink is called on the caller's thread only, in the file's order.
    long readFrames(FrameSink& sink);
    /// Threads readFrames reads and checks blocks with beside the caller's (0, the default: two, or one
    /// where the program may use one processor only; 1: the caller's thread reads alone).
    void setReadThreads(unsigned threads) { m_readThreads = threads; }
    /// Back to the first packet of the first data block.
    void reset();
    /// Arms a seek to the first data block for the next block load.
    void start();
    /// Arms a seek to the block at this fraction of the file for the next block load (never the
    /// header block).
    void SetFilePos(double fraction);
    /// Goes on from the start of the data block that holds the byte at `offset` (the first data block for
    /// an offset in the header block).
    void seekToBlockOf(wxFileOffset offset);

    wxString getHeaderValue(const wxString& key) const;
    const StringHash& getHeader() const { return m_header; }
    int getLogVersion() const { return m_logVersion; }
    int getBlockSize() const { return m_blockSize; }
    /// Bytes read from the system at a time once the header is parsed (whole blocks).
    size_t getChunkBytes() const { return m_chunk.size(); }
    /// Before ParseHeader: read this many bytes at a time (rounded down to whole blocks, at least one)
    /// instead of 256 KiB, for a reader that takes a few blocks here and there.
    void setChunkBytes(size_t bytes) { m_chunkWanted = bytes; }
    /// Frames dropped for a bad CRC since the header was parsed.
    unsigned getCRCErrorCount() const { return m_crcErrors; }
    wxFileOffset GetFileSize() const;
    wxFileOffset GetFilePos() const;
    /// True once a data block read is shorter than a block: the file ends early (a crash, a full disk or
    /// a copy cut short), and what it held after its last whole frame is not there.
    bool isCutShort() const { return m_cutShort; }
    /// The file offset just after the last whole frame (or record) read; -1 before one is read.
    wxFileOffset getLastWholeEnd() const { return m_lastWholeEnd; }

private:
    int parseHeaderPriv();
    int loadNextBlock();
    int getNextVersion1(VEZAPacket& packet);
    int getNextVersion2(VEZAPacket& packet);
    int getNextVersion3(VEZAPacket& packet) { return getNextVersion2(packet); }
    // The next good frame of the data blocks, null at the end; its bytes lie in the current chunk.
    unsigned char* nextFrame();
    /// readFrames' reading of the whole blocks the file holds by `threads` threads, their frames handed
    /// to the sink in order and counted in `frames` (nothing done for fewer than two chunks of blocks);
    /// false when the file turned out shorter, true when reading goes on from where it stopped.
    bool readFramesAhead(FrameSink& sink, unsigned threads, long& frames);
    /// Notes the current block as the last one, cut short.
    void noteCutBlock();
    unsigned readThreads() const;
    void reachedEnd();
    void closeFile();
    void seekTo(wxFileOffset offset);
    void reportCRCError(int position);
    /// The file offset of the current block's first byte.
    wxFileOffset blockOffset() const;

    StringHash m_header;
    bool m_cutShort = false;
    wxFileOffset m_lastWholeEnd = -1;
    int m_fd;
    wxString m_fileName;
    std::vector<unsigned char> m_chunk;
    size_t m_chunkWanted = 0;
    // The bytes of the current chunk: m_chunk, or the room of the sink while readFrames runs.
    unsigned char* m_chunkBytes;
    FrameSink* m_sink;
    size_t m_chunkLength;
    size_t m_chunkNext;
    wxFileOffset m_chunkStart;
    unsigned char* m_block;
    int m_blockFill;
    int m_gpsLength;
    int m_gpsOffset;
    int m_dataLength;
    int m_blockSize;
    int m_pos;
    bool m_rtPending;
    VEZAPacket m_rtPacket;
    bool m_headerParsed;
    wxFileOffset m_seekBlock;
    bool m_seekPending;
    bool m_atEnd;
    int m_logVersion;
    unsigned m_crcErrors;
    unsigned m_readThreads = 0;
};

/// The process-wide reader, created by the application on first use.
class QuorLogReaderHelper
{
public:
    virtual ~QuorLogReaderHelper() = default;
    static QuorLogReader* s_instance;
};

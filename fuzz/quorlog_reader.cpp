// Reads arbitrary bytes as a block log, with the bytes' own header or, when the first byte is odd, a
// valid header of the version its second byte picks, so that the data blocks are explored too; then
// loads the same file into the packet store. A frame log must give exactly the frames that a byte-wise
// parse of each data block finds, each of them lying whole and CRC-good inside one block of the input.
// The file opened as a log of the history, as the log windows open it, gives the markers the graph shows:
// each a record of the log, none twice. The converter's and the replay store's own loads of the file by its
// path agree with the packet store's; the converter's digest is of the bytes; a conversion without the
// firmware's description refuses with a message and writes nothing. Read by several threads ahead, a block
// at a time, the file gives the store the same packets.
#include "comm/packets/QUORLogBuffer.h"
#include "comm/packets/QuorLogReader.h"
#include "common/Logger.h"
#include "fuzz/FuzzFiles.h"
#include "loghistory/LogBufferSource.h"
#include "loghistory/LogCsvConverter.h"
#include "loghistory/LogHistoryMgr.h"

#include <wx/dir.h>

#include <wx/init.h>
#include <wx/log.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

namespace {
using Frame = std::vector<unsigned char>;

Frame frameOf(const VEZAPacket& packet)
{
    return Frame(packet.frame(), packet.frame() + packet.frameSize());
}

// The frames of each data block, the parser restarted at every block, fed one byte at a time: a start
// sign is looked for only after a frame has ended; version 3 drops the rest of a block after a bad CRC.
std::vector<Frame> referenceFrames(const std::string& file, int blockSize, int version)
{
    std::vector<Frame> frames;
    for (size_t start = QuorLogHeaderParser::HEADER_SIZE; start < file.size(); start += blockSize)
    {
        const size_t end = std::min(file.size(), start + static_cast<size_t>(blockSize));
        VEZAParser parser;
        for (size_t i = start; i < end; ++i)
        {
            const char result = parser.feed(static_cast<unsigned char>(file[i]));
            if (result == VEZAParser::FRAME_OK)
                frames.push_back(frameOf(parser.toPacket()));
            else if (result == VEZAParser::FRAME_BAD_CRC && version == 3)
                break;
        }
    }
    return frames;
}

// Whether the frame lies whole inside one data block of the file, with a good CRC.
bool liesWholeInOneBlock(const Frame& frame, const std::string& file, int blockSize)
{
    if (frame.size() < static_cast<size_t>(VEZAPacket::VEZA_FRAME_SIZE))
        return false;
    unsigned short crc = 0xFFFF;
    for (size_t i = 1; i + 2 < frame.size(); ++i)
        crc = Math::crc16_veza(crc, frame[i]);
    if ((crc & 0xFF) != frame[frame.size() - 2] || (crc >> 8) != frame.back())
        return false;
    const size_t header = QuorLogHeaderParser::HEADER_SIZE;
    for (size_t at = file.find(static_cast<char>(frame[0]), header); at != std::string::npos;
         at = file.find(static_cast<char>(frame[0]), at + 1))
    {
        if (at + frame.size() > file.size())
            break;
        if ((at - header) / blockSize == (at + frame.size() - 1 - header) / blockSize &&
            std::memcmp(file.data() + at, frame.data(), frame.size()) == 0)
            return true;
    }
    return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes;
    if (size >= 2 && (data[0] & 1))
    {
        static const char* const headers[] = {
            "BlockSize=512\nLogVersion=2\n", "BlockSize=512\nLogVersion=3\n",
            "BlockSize=512\nDataLength=37\nGPSDataLength=14\n",
            "BlockSize=512\nDataLength=9\nGPSDataLength=14\n", "BlockSize=300\nLogVersion=2\n"};
        bytes = headers[data[1] % 5];
        bytes.resize(512, '\0');
        bytes.append(reinterpret_cast<const char*>(data + 2), size - 2);
    }
    else
    {
        bytes.assign(reinterpret_cast<const char*>(data), size);
    }
    const int fd = memfd_create("quorlog", 0);
    if (fd < 0)
        return 0;
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    {
        close(fd);
        return 0;
    }
    const wxString path = wxString::Format("/proc/self/fd/%d", fd);

    QuorLogReader reader;
    reader.SetInputFile(path);
    if (reader.ParseHeader() == 0)
    {
        const bool frames = reader.getLogVersion() != 1;
        reader.reset();
        VEZAPacket packet;
        std::vector<Frame> got;
        while (reader.getNext(packet) == 0)
            got.push_back(frameOf(packet));
        if (frames && got != referenceFrames(bytes, reader.getBlockSize(), reader.getLogVersion()))
            abort();

        // Again with a seek in the middle: the frames come from other blocks, but never from anywhere
        // else than a whole good frame of the input.
        reader.reset();
        int count = 0;
        while (reader.getNext(packet) == 0)
        {
            if (++count == 3)
                reader.SetFilePos(0.5);
            if (frames && !liesWholeInOneBlock(frameOf(packet), bytes, reader.getBlockSize()))
                abort();
        }
    }
    QUORLogBuffer store;
    StringHash header;
    long version = 0;
    const bool loaded = store.loadLogFromFile(path, header, version);
    {
        // Read by several threads a block at a time, the log gives the store the same packets.
        QuorLogReader threaded;
        threaded.setReadThreads(3);
        threaded.setChunkBytes(1);
        threaded.SetInputFile(path);
        QUORLogBuffer byThreads;
        StringHash threadedHeader;
        long threadedVersion = 0;
        if (byThreads.loadLogFromReader(threaded, threadedHeader, threadedVersion) != loaded)
            abort();
        const unsigned count = store.getHistoryCount(QUORLogBuffer::CLASS_ALL);
        if (loaded && byThreads.getHistoryCount(QUORLogBuffer::CLASS_ALL) != count)
            abort();
        for (unsigned i = 0; loaded && i < count; ++i)
            if (frameOf(*byThreads.getPacket(i)) != frameOf(*store.getPacket(i)))
                abort();
        if (loaded && (byThreads.getCut().cut != store.getCut().cut ||
                       byThreads.getCut().lastWholeEnd != store.getCut().lastWholeEnd))
            abort();
    }
    LogBufferSource source;
    if (source.loadFromFile(path) != loaded ||
        (loaded && source.getPacketCount() != store.getHistoryCount(QUORLogBuffer::CLASS_ALL)))
        abort();
    const wxString md5 = LogCsvConverter::md5OfFile(path);
    if (md5.length() != 32 || md5.find_first_not_of("0123456789abcdef") != wxString::npos)
        abort();
    static const wxString csvFolder = fuzzfiles::folder("quorlogcsv");
    LogCsvConverter converter([](const FirmwareInfo&, CsvDescription&) { return false; });
    wxString message;
    wxArrayString written;
    if (converter.convert(path, csvFolder + "/out.csv", message) || message.empty() ||
        wxDir::GetAllFiles(csvFolder, &written, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN) != 0)
        abort();
    if (loaded)
    {
        const unsigned realtime = store.getHistoryCount(QUORLogBuffer::CLASS_REALTIME);
        for (unsigned n = 0; n <= realtime; ++n)
        {
            store.getPacketTime(n);
            int gps = 0;
            store.getGPSData(n, &gps);
            std::vector<VEZAPacket*> pages;
            store.getSTData(n, pages);
            store.getSRAMReadPackets(static_cast<int>(n));
        }
    }
    // One history for the process, as the program keeps one and opens log after log in it.
    static LogHistoryMgr& history = *new LogHistoryMgr(nullptr, nullptr, nullptr);
    if (history.loadHistoryFromLog(path))
    {
        const int records = static_cast<int>(history.getHistoryCount(QUORLogBuffer::CLASS_REALTIME));
        // The graph's two kinds: the user's markers (1) and the configuration changes (2).
        for (unsigned char kind : {1, 2})
        {
            IntArray markers;
            history.getMarkers(markers, kind);
            for (size_t i = 0; i < markers.size(); ++i)
                if (markers[i] < 0 || markers[i] >= records || markers.Index(markers[i]) != int(i))
                    abort();
        }
    }
    close(fd);
    return 0;
}

// Reads arbitrary bytes as a block log, with the bytes' own header or, when the first byte is odd, a
// valid header of the version its second byte picks, so that the data blocks are explored too; then
// loads the same file into the packet store.
#include "comm/packets/QUORLogBuffer.h"
#include "comm/packets/QuorLogReader.h"

#include <wx/init.h>
#include <wx/log.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static wxInitializer initializer;
    wxLog::EnableLogging(false);
    return 0;
}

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
        reader.reset();
        VEZAPacket packet;
        int count = 0;
        while (reader.getNext(packet) == 0)
        {
            if (++count == 3)
                reader.SetFilePos(0.5);
            if (!packet.isCRCValid() && reader.getLogVersion() != 1)
                abort();
        }
    }
    QUORLogBuffer store;
    StringHash header;
    long version = 0;
    if (store.loadLogFromFile(path, header, version))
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
    close(fd);
    return 0;
}

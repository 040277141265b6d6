// The Man-mode SD-card clients on any answer bytes, fed as the link's worker feeds them: write, then each
// received byte (up to 16 a pass) or one empty read, until the client finishes or the input runs out.
// The first byte picks the client; the clock is the fuzzer's own, so no sleep waits.
#include "comm/device/sdcard/SDCardManClients.h"
#include "common/DeviceEvents.h"
#include "fuzz/FuzzFiles.h"

#include <wx/event.h>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfiles::quietStart();
    static int64_t now = 0;
    static bool installed = false;
    if (!installed)
    {
        CommunicationClock::install([] { return now; }, [](unsigned ms) { now += ms; });
        installed = true;
    }
    if (size < 1)
        return 0;
    wxEvtHandler handler;
    MMCFilesDesc file;
    file.m_startIdx = 256;
    file.m_endIdx = 256 + data[0] % 200;
    file.m_stopIdx = file.m_endIdx + 3;
    file.m_dataType = (data[0] & 1) + 1;
    file.m_readBlockCount = 7;
    std::unique_ptr<CommunicationControllerClient> client;
    switch (data[0] % 7)
    {
    case 0:
        SDStaticInfo::setDirty(true);
        client = std::make_unique<SDCardFileSearch>(&handler);
        break;
    case 1:
        client = std::make_unique<SDCardFileDownloader>(file, &handler, 60);
        break;
    case 2:
        client = std::make_unique<SDCardFileDownloader>(file, &handler, 1);
        break;
    case 3:
        client = std::make_unique<SDCardFileSummary>(file, &handler);
        break;
    default:
        client = std::make_unique<SDCardK7Logger>(static_cast<SDLogCommand>(data[0] % 7 - 4), &handler);
        break;
    }
    size_t at = 1;
    unsigned char out[CommunicationControllerClient::MaxWriteLength];
    // Bytes run out: the line goes silent, which every client ends on within its bounds.
    for (int pass = 0; pass < 2000000 && !client->isFinished(); ++pass)
    {
        int length = 0;
        client->write(out, length);
        now += 1;
        if (at >= size)
        {
            client->read(out, 0);
            now += 50;
            continue;
        }
        const size_t chunk = std::min<size_t>(data[at] % 17, size - at - 1);
        ++at;
        if (chunk == 0)
            client->read(out, 0);
        for (size_t i = 0; i < chunk; ++i)
        {
            unsigned char byte = data[at++];
            client->read(&byte, 1);
        }
    }
    if (client->isFinished())
        client->finish();
    handler.ProcessPendingEvents();
    return 0;
}

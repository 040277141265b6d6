// The Man-mode SD-card clients on any answer bytes, fed as the link's worker feeds them: start, write, then
// each received byte (up to 16 a pass) or one empty read, until the client finishes or the input runs out.
// The first byte picks the client; the clock is the fuzzer's own, so no sleep waits. A download is asked
// of the Man-mode card controller as the SD-card window asks it, over a device link at the card's rate in
// Man mode (or, by the first byte, in MegaTune mode, so that the mode switch runs first): the clients it
// registers run one after the other on the same bytes, and the events go through it to the window.
#include "comm/device/SDCardControllerManMode.h"
#include "comm/device/sdcard/SDCardManClients.h"
#include "comm/link/CommunicationBase.h"
#include "common/DeviceEvents.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "fuzz/FuzzFiles.h"
#include "tests/support/BareDeviceController.h"

#include <wx/event.h>

#include <memory>

namespace {
int64_t s_now = 0;

/// A port that only keeps its rate: the clients' bytes go through the passes below.
class RatePort : public CommunicationBase
{
public:
    explicit RatePort(int rate) : CommunicationBase(PORT_KIND_OTHER), m_rate(rate) {}
    int SendString(const unsigned char*, unsigned length) override { return static_cast<int>(length); }
    int Read(unsigned char*, unsigned) override { return 0; }
    int ReadString(unsigned char*, unsigned) override { return 0; }
    void setBaudRate(int rate) override { m_rate = rate; }
    int getBaudRate() override { return m_rate; }
    void setPortName(const wxString&) override {}
    wxString getPortName() const override { return wxString(); }
    int open() override { return 0; }
    void close() override {}
    int clear() override { return 1; }
    bool IsOpen() override { return true; }

private:
    int m_rate;
};

/// The device link under the card controller: a K7 at the card's rate, without a worker of its own.
class Link : public BareDeviceController
{
public:
    explicit Link(ECUInfo::EcuMode mode) : m_port(SDCardControllerManMode::configBaudRate())
    {
        m_commBase = &m_port;
        m_supportedBaudrates = {19200, 115200};
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        SetDeviceMode(mode);
    }

private:
    RatePort m_port;
};

/// Passes of the worker over one client from the input at `at`; true when the client finished.
bool drive(CommunicationControllerClient& client, const uint8_t* data, size_t size, size_t& at)
{
    unsigned char out[CommunicationControllerClient::MaxWriteLength];
    // Bytes run out: the line goes silent, which every client ends on within its bounds.
    for (int pass = 0; pass < 2000000 && !client.isFinished(); ++pass)
    {
        client.startProcess();
        int length = 0;
        client.write(out, length);
        s_now += 1;
        if (at >= size)
        {
            client.read(out, 0);
            s_now += 50;
            continue;
        }
        const size_t chunk = std::min<size_t>(data[at] % 17, size - at - 1);
        ++at;
        if (chunk == 0)
            client.read(out, 0);
        for (size_t i = 0; i < chunk; ++i)
        {
            unsigned char byte = data[at++];
            client.read(&byte, 1);
        }
    }
    return client.isFinished();
}

/// A download asked of the Man-mode controller: every client it registers in turn (mode switch, then the
/// download) runs until it finishes and reports, the next one on the rest of the input.
void download(const MMCFilesDesc& file, ECUInfo::EcuMode mode, const uint8_t* data, size_t size)
{
    wxEvtHandler window;
    Link link(mode);
    SDCardControllerManMode controller(&link, &window);
    controller.download(file);
    size_t at = 1;
    CommunicationControllerClient* client = link.getClient();
    for (int stage = 0; stage < 4 && client; ++stage)
    {
        if (!drive(*client, data, size, at))
            break;
        client->finish();
        fuzzfiles::deliverEvents();
        CommunicationControllerClient* next = link.getClient();
        if (next == client)
            break;
        client = next;
    }
    fuzzfiles::deliverEvents();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    // The card's rate comes from the settings file: one of this process, never written.
    DirHelper::SetPath(DH_CONFIG, fuzzfiles::folder("sdman"));
    ConfigHelper2::init();
    CommunicationClock::install([] { return s_now; }, [](unsigned ms) { s_now += ms; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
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
        download(file, (data[0] / 7) & 1 ? ECUInfo::MODE_MEGATUNE : ECUInfo::MODE_MAN, data, size);
        return 0;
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
    drive(*client, data, size, at);
    if (client->isFinished())
        client->finish();
    fuzzfiles::deliverEvents();
    return 0;
}

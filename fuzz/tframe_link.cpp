// Outside bytes into the trigger-frame side of the device link as the program wires it: the ECU's answers
// go through the link client and the request queue into the link object's handlers, the syncer that reads
// every page, the firmware-details reader, and the identity assembled from named details; then into the
// SRAM controller's reads and writes of firmware structures, its clients run over the same fake port.
//
// Input: byte 0 picks what runs. With bits 5-7 clear, the link's requests (bit 0: the syncer reads every
// page for a synchronisation, else for a plain read; bit 1: firmware details; bit 2: realtime; bit 3: an
// SRAM read; bit 4: a baud change), then the named details. Otherwise the SRAM controller (bit 5: the ECU
// is in trigger-frame mode already; bits 6-7: read every structure, read one, write scattered bytes). The
// rest is passes as fuzz/FuzzPorts.h reads them.
//
// What must hold: every page size the syncer stores is of a page the read asked for and not negative; the
// synchronisation completes only with every page of the read stored; an SRAM answer hands over as many
// bytes as it says; the identity from named details agrees with the one the details reader built; the SRAM
// controller's image holds bytes only at the structures it read, each result as long as its structure.
#include "comm/device/ModeSelectors.h"
#include "comm/device/tframe/FirmwareInfoHandler.h"
#include "comm/device/tframe/SRAMTriggerFrameController.h"
#include "comm/device/tframe/TriggerFrameCommunicationClient.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFrameFirmwareInfoFetcher.h"
#include "comm/device/tframe/TriggerFramePageStore.h"
#include "comm/device/tframe/TriggerFrameReaderClient.h"
#include "comm/packets/TriggerFrame.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "data/QuorCommand.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzPorts.h"

#include <wx/app.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace {
using fuzzports::FakePort;
using fuzzports::Feed;

/// What the link object reports to its owner, kept as the checks need it; event payloads freed as the
/// real receivers free them.
class Owner : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        if (auto* general = dynamic_cast<GeneralEvent*>(event))
        {
            const wxString name = general->GetString();
            names.push_back(name);
            if (name == "FirmwareInfoFetched")
            {
                if (auto* info = dynamic_cast<FirmwareInfo*>(general->GetClientObject()))
                    fetched.push_back(*info);
            }
            else if (name.empty() && general->GetClientData())
            {
                // An SRAM answer: its length and its bytes.
                if (general->GetInt() < 0)
                    abort();
                ++sramAnswers;
            }
            if (name == "FirmwareDataSynced" || name == "AllPagesReceived")
                syncedPages = pageStore ? pageStore->pageSizes.size() : 0;
            delete general->GetClientObject();
            delete[] static_cast<unsigned char*>(general->GetClientData());
        }
        delete event;
    }
    void AddPendingEvent(const wxEvent& event) override { QueueEvent(event.Clone()); }

    const TriggerFramePageStore* pageStore = nullptr;
    std::vector<wxString> names;
    std::vector<FirmwareInfo> fetched;
    int sramAnswers = 0;
    size_t syncedPages = 0;
};

/// The program's event loop: what was queued, and what that queued in turn.
void flush()
{
    for (int round = 0; round < 256 && wxTheApp->HasPendingEvents(); ++round)
        wxTheApp->ProcessPendingEvents();
}

/// The link, wired as the device controller wires it, fed one input.
void link(Feed& feed, uint8_t choice)
{
    VEZADescriptor descriptor;
    fuzzports::describePages(descriptor);
    TriggerFramePageStore pages;
    Owner owner;
    owner.pageStore = &pages;
    FakePort port(&feed);
    TriggerFrameController controller(&owner, &descriptor, &pages, &port);
    TriggerFrameCommunicationClient client(controller.getQueue(), &port);

    const TriggerFrameCommandFactory factory(&descriptor);
    const std::vector<int> readIds = factory.readAllPageIds();
    if (choice & 1)
        controller.sync();
    else
        controller.getAllPages();
    if (choice & 2)
        controller.fetchFirmwareInfo();
    if (choice & 4)
        controller.enableRealtime();
    if (choice & 8)
        controller.readSRAMAddress(0x0120, &owner);
    if (choice & 16)
        controller.changeBaudrate(57600, &owner);
    controller.request(std::make_unique<ReadPageCommand>(2));

    fuzzports::drive(client, feed, [&] { flush(); });
    flush();

    const std::set<int> asked(readIds.begin(), readIds.end());
    for (const auto& entry : pages.pageSizes)
        if (entry.second < 0 || asked.count(entry.first) == 0)
            abort();
    if (owner.syncedPages != 0 && owner.syncedPages < asked.size())
        abort();
    controller.cleanup();
}

/// The details of an ECU handed over as named values, one per answer found in the input: the identity
/// reported carries the last serial number, compilation time and code version given.
void namedDetails(Feed& feed)
{
    Owner listener;
    TriggerFrameFirmwareInfoFetcher fetcher(nullptr, &listener);
    wxString serial, compiled, code;
    bool anySerial = false, anyCompiled = false;
    fuzzports::frames(
        feed,
        [&](const TriggerFrameExPtr& answer) {
            const TriggerFrameEx& frame = *answer;
            const IntArray& body = frame.getData();
            if (body.size() < 3)
                return;
            const wxString key =
                FirmwareInfoHandler::getSubTypeAsString(static_cast<unsigned char>(body[body.size() - 2]));
            if (key.empty())
                return;
            const wxString text = FirmwareInfoHandler::getDataAsString(frame);
            GeneralEvent event(0);
            wxVariantHash values;
            values[key] = text;
            event.SetValues(values);
            const size_t before = listener.fetched.size();
            fetcher.ProcessEvent(event);
            if (key == FirmwareInfoHandler::SERIAL_NUMBER)
            {
                FirmwareInfo expected;
                expected.setSerialNumber(text);
                serial = expected.getSerialNumber();
                anySerial = true;
            }
            else if (key == FirmwareInfoHandler::COMPILATION_TIME)
            {
                FirmwareInfo expected;
                expected.setCompilationTime(text);
                compiled = expected.getCompilationTime();
                anyCompiled = true;
            }
            else if (key == FirmwareInfoHandler::MTCODEVER)
                code = text;
            // Only a code version completes an identity, and each one does.
            const bool reported = listener.fetched.size() == before + 1;
            if (reported != (key == FirmwareInfoHandler::MTCODEVER) || listener.fetched.size() > before + 1)
                abort();
            if (!reported)
                return;
            const FirmwareInfo& info = listener.fetched.back();
            if ((anySerial && info.getSerialNumber() != serial) ||
                (anyCompiled && info.getCompilationTime() != compiled) || info.getSignature() != code)
                abort();
        },
        [] {});
}

/// The SRAM controller with the device controller's side played here: the ECU is in trigger-frame mode
/// or not (then a mode selector runs first), and every client it starts runs over the fake port.
class Sram : public SRAMTriggerFrameController
{
public:
    Sram(Feed& feed, FakePort& port, ECUInfo::EcuMode mode)
        : SRAMTriggerFrameController(nullptr, nullptr, nullptr), m_feed(feed), m_port(port), m_mode(mode)
    {
    }

    /// Runs the clients the operations start, one after the other, each to its end.
    void runAll()
    {
        for (int run = 0; run < 16 && !m_clients.empty(); ++run)
        {
            std::unique_ptr<CommunicationControllerClient> client(m_clients.front());
            m_clients.erase(m_clients.begin());
            fuzzports::drive(*client, m_feed, [] { flush(); });
            flush();
        }
        for (CommunicationControllerClient* left : m_clients)
            delete left;
        m_clients.clear();
    }

protected:
    ECUInfo::EcuMode currentMode() const override { return m_mode; }
    void runClient(CommunicationControllerClient* client) override { m_clients.push_back(client); }
    void selectMode(ECUInfo::EcuMode source, ECUInfo::EcuMode target) override
    {
        runClient(
            new DeviceModeSelector(this, this, &m_port, {19200, 57600}, source, target, nullptr, false));
    }
    void restartDetection() override {}

private:
    Feed& m_feed;
    FakePort& m_port;
    ECUInfo::EcuMode m_mode;
    std::vector<CommunicationControllerClient*> m_clients;
};

StructureVar structure(int size, int count)
{
    StructureVar var;
    var.m_struct.m_size = size;
    var.m_count = count;
    return var;
}

void sram(Feed& feed, uint8_t choice)
{
    FakePort port(&feed);
    Sram controller(feed, port, (choice & 0x20) ? ECUInfo::MODE_TRIGGER_FRAME : ECUInfo::MODE_MEGATUNE);
    SRAMTriggerFrameController::AddressTable addresses;
    SRAMTriggerFrameController::LayoutTable layouts;
    addresses["engine"] = 0x0100;
    layouts["engine"] = structure(16, 1);
    addresses["sensors"] = 0x0200;
    layouts["sensors"] = structure(8, 3);
    addresses["outputs"] = 0x0F00;
    layouts["outputs"] = structure(16, 2);
    SRAMTriggerFrameController::ResultMap result;
    switch ((choice >> 6) & 3)
    {
    case 0:
        controller.readSRAM(addresses, layouts, &result);
        break;
    case 1:
        controller.readStruct(addresses, layouts, "sensors", &result);
        break;
    default: {
        auto bytes = std::make_shared<SRAMTriggerFrameController::ByteMap>();
        for (unsigned i = 0; i < 6; ++i)
            (*bytes)[0x0300 + i + (i > 2 ? 4 : 0)] = static_cast<unsigned char>(i * 17);
        controller.writeAddresses(bytes);
        break;
    }
    }
    controller.runAll();

    std::vector<bool> read(SRAMTriggerFrameController::SramBytes, false);
    for (const wxString& name : addresses.keys())
    {
        const int start = addresses[name];
        const long long size = layouts[name].size();
        for (long long i = 0; i < size && start + i < (long long)read.size(); ++i)
            read[size_t(start + i)] = true;
    }
    const auto& image = controller.sramImage();
    for (size_t i = 0; i < image.size(); ++i)
        if (image[i] != 0 && !read[i])
            abort();
    for (const auto& entry : result)
        if (!layouts.contains(entry.first) || (long long)entry.second.size() != layouts[entry.first].size())
            abort();
    // A read that went through is kept as a dump; removed here, so the folder does not fill up.
    if (!controller.lastDump().empty())
        wxRemoveFile(controller.lastDump());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    // Where the SRAM controller saves its dumps.
    DirHelper::SetPath(DH_WORKDIR, fuzzfiles::folder("tframe"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    fuzzports::now() = 1000000;
    CommunicationClock::install([] { return fuzzports::now(); }, [](unsigned ms) { fuzzports::now() += ms; });
    const uint8_t choice = data[0];
    if ((choice & 0xE0) == 0)
    {
        Feed feed(data + 1, size - 1);
        link(feed, choice);
        Feed again(data + 1, size - 1);
        namedDetails(again);
    }
    else
    {
        Feed feed(data + 1, size - 1);
        sram(feed, choice);
    }
    CommunicationClock::install(nullptr, nullptr);
    return 0;
}

// Runs a configuration upload (Tools > Firmware > Upload config) to its end against an ECU whose answers the
// input steers: the upload manager's writes, stores and read-back go through the MegaTune-style link client
// to the simulated k7 ECU in-process, pass by pass, on a clock only the passes move; between the passes the
// program's events are handled as its event loop would, the front end asking for the read-back once the
// writes and stores are acknowledged.
// Input: byte 0 the set-up (bits 0-1: the table uploaded into, A, B or both; bits 2-3: the table the ECU
// runs, A, B or not known), bytes 1-12 the file's values (page 1 bytes 0-7, the header's first four values),
// then steps, one byte each (bits 0-2 the step, bits 3-7 its count):
//   0  passes with the ECU answering as it does
//   1  passes whose bytes the ECU gives are lost (a silent line)
//   2  a pass that carries the next count bytes of the input as line noise besides the ECU's answer
//   3  the cable is pulled: the link ends as the device controller ends it, its operation's requests dropped
//   4  the ECU is silent past the stage's limit: the manager's watch looks, the passes' clock moves on by
//      more than the limit, and the watch looks again
//   5  the manager's watch looks at the link
//   6  the ECU acknowledges its next write without applying it (the read-back finds it otherwise)
//   7  with a count of 1: the cable is plugged back, the same ECU on it; else a window's edit (bit 3 of the
//      byte) and its burn (bit 4), as the table editors give them, on bytes of page 5 the upload leaves alone
// After the steps the cable is plugged back, the ECU answers until the upload is told ended, and the link
// runs on a while. The link's end and return go as the program's device controller takes them: the
// windows' burns the ECU has not confirmed dropped, their writes kept and written on the new link after
// their pages are read.
//
// What must hold: once the upload is told ended (its end event, the box after it), nothing more of it is
// written or stored, whatever the ECU answers: no page write, store ("ManmcS...") or burn is asked of the
// link and none of its writes or stores goes on the line, what waited for the line at the end taken back
// unsent. A window's burn that a link's end left unconfirmed (sent and unanswered, or unsent) is never sent
// again: after a pulled cable a burn goes on the line only for one asked since. A window's write kept from
// an ended link goes on the new one only after its page was read there. An ECU that answers within the
// stage's limit of its last answer, and of the stage's start (the upload's, its read-back's, its second
// pass's), all through the stage is never told it did not answer in time, on the passes' clock, which
// the manager's limit reads (in the read-back its answers are those to its page reads: a realtime answer
// between them restarts none of the manager's limit); one silent past the limit on an open line, its watch
// looking then, is told it did not answer in time, and every upload is told ended, once; one that answered
// every page read of the read-back is never told it did not answer it in time. On a line that loses nothing
// the link never leaves the line unused for long while its requests wait: noise between answers costs it a
// time-out. No store goes on the line before every write of its pass went there: a write over this link has
// no answer of its own, the ECU takes it in its order on the line, so a write of the upload after a store of
// its pass (before the read-back that ends the pass) is one the store left out.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/Megatune.h"
#include "comm/device/QuorDeviceControllerBase.h"
#include "comm/link/CommunicationBase.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "data/QuorCommand.h"
#include "data/STDataModel.h"
#include "firmware/config/FirmwareConfigCreator.h"
#include "firmware/config/FirmwareConfigManager.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzFirmwareFolder.h"
#include "tests/support/SimK7Ecu.h"

#include <wx/timer.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {
// Firmware 1.4.0 with an array at the start of page 1 and the header's values at the start of page 5, both
// pages small enough for the link's one offset byte.
const char* const kDescription = R"(
[MegaTune]
signature = "QK7 1.4.0"

[Constants]
page = 1
v = array, U08, 0, [8], "%", 1, 0, 0, 255, 0
page = 5
h = array, U08, 16, [8], "", 1, 0, 0, 255, 0

[VEZA]
burnCommand = "B"
veza_table = VEZA_TABLE_VE, 0, 64, "t1"
page = 1, "0xE0", "0xD0", VEZA_GET_TABLEDATA, VEZA_TABLE_VE
veza_table = VEZA_TABLE_CONFIG1, 0, 32, "c1"
page = 5, "0xE3", "0xD3", VEZA_GET_TABLEDATA, VEZA_TABLE_CONFIG1
)";

const char* const kHeader = R"(// Configuration structs of firmware 1.4.0.
struct config_t {
    uint8_t rpm_limit;
    uint8_t kpa_conf;
    uint16_t ign_out;
    uint8_t inj_size[4];
};
)";

struct EcuPage
{
    int page;
    unsigned char read;
    unsigned char write;
    int size;
    const char* table;
};
const EcuPage kPages[] = {{1, 0xE0, 0xD0, 64, "VEZA_TABLE_VE"}, {5, 0xE3, 0xD3, 32, "VEZA_TABLE_IGN"}};

int64_t s_now = 0;
wxString g_folder;
VEZADescriptor* s_descriptor = nullptr;

constexpr int MaxStepPasses = 40;
/// The stage's limit on the passes' clock, where a pass takes 1 ms and a silent one 100 ms: two silent
/// passes in a row outlast it, and so does an upload of a few hundred passes, which only a watch restarted
/// by each answer lets run to its end.
constexpr int StageLimitMs = 200;
/// What the limit may run over an answer the manager hears a pass or two after the ECU gave it.
constexpr int LimitSlackMs = 5;
constexpr int MaxPassesToTheEnd = 6000;
/// The longest the link may leave the line unused while its requests wait on a line that loses nothing: the
/// answers it waits for come in the pass that asked, a store's pause is some fifty passes, and past an
/// expiry it asks again at once (then every re-ask interval), so twice that interval is room enough. Noise
/// it waited on kept it off the line until the line's silence ended the link.
constexpr int QuietLinkMs = 2 * Megatune::ReaskIntervalMs;
constexpr int PassesAfterTheEnd = 400;

[[noreturn]] void fault(const char* what, const std::string& detail = std::string())
{
    fprintf(stderr, "config_upload: %s%s%s\n", what, detail.empty() ? "" : ": ", detail.c_str());
    abort();
}

class Quiet : public TimeoutListener
{
public:
    void OnTimeout() override {}
};

/// The device controller as the manager sees it, over one MegaTune-style client on a line to the simulated
/// ECU: requests go to the client's queue, the client's packets come back as the controller's input events,
/// and a pulled cable ends the link as the program's controller ends it (the operation's requests dropped,
/// counted unsent or unanswered, and the disconnection told).
class LineController : public QuorDeviceControllerBase
{
public:
    LineController(SimK7Ecu& ecu, const MegatuneConfig& config) : m_ecu(ecu)
    {
        m_deviceInfo.setDevice(ECUInfo::DEVICE_K7);
        m_deviceInfo.m_firmwareInfo.setSerialNumber("v1_77");
        m_deviceInfo.m_firmwareInfo.setFirmwareVersion("1.4.0");
        m_client = std::make_unique<Megatune>(&m_quiet, this, config, s_descriptor);
        m_client->setSleepTime(0);
    }
    void start(int) override {}
    void stop(int) override {}
    void resume(int) override {}
    void resumeToMode(ECUInfo::EcuMode, int) override {}
    bool isConnected() const override { return m_client != nullptr; }
    void changeBaudRate(unsigned) override {}
    void request(std::unique_ptr<QuorCommand> command) override
    {
        if (ended && command && isWriteStoreOrBurn(*command))
            fault("a write, store or burn asked of the link after the upload was told ended",
                  describe(*command));
        if (m_client)
            m_client->request(std::move(command));
    }
    OperationWrites queuedOperationWrites() override
    {
        return m_client ? m_client->queuedOperationWrites() : OperationWrites();
    }
    OperationWrites withdrawOperationWrites() override
    {
        OperationWrites withdrawn = m_loss.unsent;
        m_loss.unsent = OperationWrites();
        if (m_client)
            withdrawn += m_client->withdrawOperationWrites();
        return withdrawn;
    }
    OperationWrites takeUnansweredOperationWrites() override
    {
        const OperationWrites unanswered = m_loss.unanswered;
        m_loss.unanswered = OperationWrites();
        return unanswered;
    }

    /// One pass of the link's worker: the client's bytes to the ECU, then what reaches the host.
    void pass(bool lost, const unsigned char* noise, size_t noiseCount)
    {
        if (!m_client)
            return;
        s_now += lost ? 100 : 1;
        m_client->startProcess();
        unsigned char buffer[CommunicationControllerClient::MaxWriteLength];
        int length = 0;
        m_client->write(buffer, length);
        m_lineLost = (m_lineLost && length == 0) || lost;
        if (length > 0)
        {
            sent(buffer, static_cast<size_t>(length));
            const std::vector<unsigned char> answer = m_ecu.receive(buffer, static_cast<size_t>(length));
            if (!lost)
                m_line.insert(m_line.end(), answer.begin(), answer.end());
            // Noise read among its bytes makes it no answer the link could take whole.
            const bool heard = !lost && !answer.empty() && noiseCount == 0;
            const int page = pageRead(buffer, length);
            if (heard && (!m_readBack || page >= 0))
                heardNow();
            if (heard && m_readBack && page >= 0)
                m_readBackAnswered.insert(page);
        }
        m_line.insert(m_line.end(), noise, noise + noiseCount);
        if (m_line.empty() || lost)
        {
            m_line.clear();
            unsigned char none = 0;
            m_client->read(&none, 0);
        }
        for (size_t i = 0; i < m_line.size() && i < 256; ++i)
        {
            unsigned char byte = m_line[i];
            m_client->read(&byte, 1);
        }
        m_line.erase(m_line.begin(), m_line.begin() + std::min<size_t>(m_line.size(), 256));
        const bool waiting = m_client->queuedCommandCount() > 0 || m_client->getUnconfirmedCount() > 0;
        if (length > 0 || !waiting || m_lineLost)
            m_quietFrom = s_now;
        else if (s_now - m_quietFrom > QuietLinkMs)
            fault("the link left the line unused with requests waiting on a line that lost nothing",
                  std::to_string(s_now - m_quietFrom) + " ms");
        if (m_client->isFinished())
            pull();
    }
    /// The ECU is silent on the line for a while, no pass running meanwhile.
    void silence() { m_lineLost = true; }

    /// The link ends as the program's controller ends it: the windows' burns the ECU has not confirmed are
    /// dropped, the client's unfinished requests are taken (those of the running operation dropped and
    /// counted, the windows' writes kept for the ECU's return), the client goes and the disconnection is
    /// told.
    void pull()
    {
        if (!m_client)
            return;
        m_client->dropWindowBurns();
        // Kept writes the ECU held already and those still waiting come back with the client's requests.
        m_held.clear();
        OperationLoss loss;
        for (auto& command : m_client->takeUnfinishedWrites(&loss))
        {
            if (const auto* write = dynamic_cast<const WritePageCommand*>(command.get()))
                m_held.insert({write->page, write->offset, write->value});
            m_kept.push_back(std::move(command));
        }
        m_loss.unsent += loss.unsent;
        m_loss.unanswered += loss.unanswered;
        m_client.reset();
        m_line.clear();
        m_pulled = true;
        m_burnsAskedSincePull = 0;
        m_readSincePlug.clear();
        auto* event = new QuorDeviceControllerEvent(QDC_EVENT_DEVICE_DISCONNECTED);
        for (wxEvtHandler* handler : listeners)
            handler->QueueEvent(event->Clone());
        delete event;
    }

    /// The same ECU is back on the line: a new client writes the kept writes (each held until its page was
    /// read, and not sent where the ECU holds its value already) and reads the pages, as the program's
    /// controller starts it.
    void plug(const MegatuneConfig& config)
    {
        if (m_client)
            return;
        m_client = std::make_unique<Megatune>(&m_quiet, this, config, s_descriptor);
        m_client->setSleepTime(0);
        m_lineLost = false;
        m_quietFrom = s_now;
        m_client->resendWrites(std::move(m_kept));
        m_kept.clear();
        m_client->request(std::make_unique<ReadAllPageCommand>());
    }

    /// A window's edit of the page the upload leaves alone (bytes 24-31 of page 5), and its burn: kept
    /// across a link that goes, as the program's controller keeps them, while the link is down too.
    void windowRequest(bool write, bool burn)
    {
        std::vector<std::unique_ptr<QuorCommand>> commands;
        if (write)
            commands.push_back(
                std::make_unique<WritePageCommand>(5u, WindowBytes + m_windowWrites % 8,
                                                   static_cast<unsigned char>(0xA0 + m_windowWrites % 64)));
        if (burn)
        {
            commands.push_back(std::make_unique<BurnCommand>());
            ++m_burnsAskedSincePull;
        }
        m_windowWrites += write ? 1 : 0;
        for (auto& command : commands)
        {
            if (!m_client)
            {
                if (const auto* edit = dynamic_cast<const WritePageCommand*>(command.get()))
                    m_held.insert({edit->page, edit->offset, edit->value});
                m_kept.push_back(std::move(command));
            }
            else
                m_client->request(std::move(command));
        }
    }

    /// A stage of the upload starts (the writes and stores of a pass, the read-back): its limit runs from
    /// here until the ECU answers, and afresh from each answer.
    void stageStarts()
    {
        m_heard = s_now;
        m_longestQuiet = 0;
        // One that starts once the read-back had all its answers is the next pass.
        if (readBackAnswered())
            m_readBack = false;
    }
    /// The read-back is asked for: until the next pass writes, only the answers to page reads restart
    /// its limit.
    void readBackStarts()
    {
        stageStarts();
        m_readBack = true;
        m_readBackAnswered.clear();
    }
    /// The ECU answered every page read of the read-back, each whole: it owes the read-back nothing.
    bool readBackAnswered() const { return m_readBack && m_readBackAnswered.size() == std::size(kPages); }
    /// The longest the ECU has been silent since the stage started, up to now: whatever the watch looks
    /// late, the limit could run out only in a silence longer than itself.
    int64_t longestQuiet() const { return std::max(m_longestQuiet, s_now - m_heard); }

    bool ended = false;
    std::vector<wxEvtHandler*> listeners;
    /// Of page 5, the bytes from here on are the windows' (no value of the description lies there).
    static constexpr unsigned WindowBytes = 24;

private:
    /// The page `bytes` ask for, or -1 when they are no page read.
    static int pageRead(const unsigned char* bytes, int length)
    {
        for (const EcuPage& page : kPages)
            if (length == 1 && bytes[0] == page.read)
                return page.page;
        return -1;
    }
    static bool isWriteStoreOrBurn(const QuorCommand& command)
    {
        if (dynamic_cast<const WritePageCommand*>(&command) || dynamic_cast<const BurnCommand*>(&command))
            return true;
        const auto* text = dynamic_cast<const StringCommand*>(&command);
        return text && text->text.StartsWith("ManmcS");
    }
    static std::string describe(const QuorCommand& command)
    {
        if (const auto* write = dynamic_cast<const WritePageCommand*>(&command))
            return "write of page " + std::to_string(write->page) + " byte " + std::to_string(write->offset);
        if (const auto* text = dynamic_cast<const StringCommand*>(&command))
            return "store " + text->text.ToStdString();
        return "burn";
    }

    /// What goes on the line: after the upload's end none of its page writes and stores; after a pulled
    /// cable no burn of a window but one asked since (the k7's upload stores, it never burns), and a write
    /// kept from the ended link only once its page was read on the new one.
    void sent(const unsigned char* bytes, size_t length)
    {
        for (const EcuPage& page : kPages)
            if (length == 1 && bytes[0] == page.read)
                m_readSincePlug.insert(page.page);
        const EcuPage* written = nullptr;
        for (const EcuPage& page : kPages)
            if (length == 3 && bytes[0] == page.write)
                written = &page;
        const bool window = written && written->page == 5 && bytes[1] >= WindowBytes;
        if (written && !window)
            m_readBack = false;
        if (window)
        {
            const auto held = m_held.find({5u, bytes[1], bytes[2]});
            if (held != m_held.end() && m_readSincePlug.count(5) == 0)
            {
                char detail[96];
                snprintf(detail, sizeof detail, "page 5 byte %u value %02X, the page not read since",
                         bytes[1], bytes[2]);
                fault("a write kept from an ended link sent on the new one before its page was read", detail);
            }
            if (held != m_held.end())
                m_held.erase(held);
        }
        // A read of the pages ends the pass: the read-back, after which the next pass writes again.
        for (const EcuPage& page : kPages)
            if (length == 1 && bytes[0] == page.read)
                m_storeSent = false;
        if (written && !window && m_storeSent)
        {
            char detail[96];
            snprintf(detail, sizeof detail, "page %d byte %u, after a store of the pass", written->page,
                     bytes[1]);
            fault("a store sent on the line before every write of its pass", detail);
        }
        if (length == 1 && bytes[0] == 'B')
        {
            if (m_pulled && m_burnsAskedSincePull == 0)
                fault("a burn the link's end left unconfirmed sent again");
            if (m_burnsAskedSincePull > 0)
                --m_burnsAskedSincePull;
        }
        const std::string text(reinterpret_cast<const char*>(bytes), length);
        const bool store = text.compare(0, 6, "ManmcS") == 0;
        m_storeSent = m_storeSent || store;
        if (ended && ((written && !window) || store))
        {
            char detail[64];
            snprintf(detail, sizeof detail, "%s (%zu bytes, first %02X)", store ? "a store" : "a page write",
                     length, bytes[0]);
            fault("sent on the line after the upload was told ended", detail);
        }
    }

    SimK7Ecu& m_ecu;
    Quiet m_quiet;
    std::unique_ptr<Megatune> m_client;
    std::vector<unsigned char> m_line;
    OperationLoss m_loss;
    /// The windows' requests the ended link left, for the ECU's return; its writes by page, byte and value.
    std::vector<std::unique_ptr<QuorCommand>> m_kept;
    std::set<std::tuple<unsigned, unsigned, unsigned>> m_held;
    bool m_pulled = false;
    int m_burnsAskedSincePull = 0;
    unsigned m_windowWrites = 0;
    std::set<int> m_readSincePlug;
    void heardNow()
    {
        m_longestQuiet = std::max(m_longestQuiet, s_now - m_heard);
        m_heard = s_now;
    }

    int64_t m_heard = 0;
    int64_t m_longestQuiet = 0;
    /// A store of the upload went on the line since the last read of the pages.
    bool m_storeSent = false;
    /// The read-back was asked for and the next pass has not written yet; the pages it has had answered.
    bool m_readBack = false;
    std::set<int> m_readBackAnswered;
    /// A pass lost the ECU's bytes (or the ECU was silent) since the client last sent.
    bool m_lineLost = false;
    /// Since when the client has sent nothing while its requests waited on a line that lost nothing.
    int64_t m_quietFrom = s_now;
};

/// The front end: asks for the read-back once the writes and stores are acknowledged, and marks the end.
class FrontEnd : public wxEvtHandler
{
public:
    FrontEnd(FirmwareConfigManager& manager, LineController& controller)
    {
        Bind(FCM_CONFIG_BURNT, [&manager, &controller](wxThreadEvent&) {
            controller.readBackStarts();
            if (!controller.ended)
                manager.verifyConfig(false);
        });
        Bind(FCM_UPLOAD_STAGE, [&controller](wxThreadEvent&) { controller.stageStarts(); });
        const auto end = [this, &controller](wxThreadEvent&) {
            controller.ended = true;
            ++ends;
        };
        Bind(FCM_VERIFY_CONFIG_SUCCESFULL, [this, end](wxThreadEvent& event) {
            lastEnd = "success";
            toldLate = false;
            end(event);
        });
        Bind(FCM_VERIFY_CONFIG_FAILED, [this, &manager, &controller, end](wxThreadEvent& event) {
            lastEnd = manager.getFailureReason();
            toldLate = lastEnd.Contains("in time");
            const int64_t quiet = controller.longestQuiet();
            if (manager.getFailureReason().Contains("in time") && quiet <= StageLimitMs - LimitSlackMs)
                fault("an ECU that answered within the stage's limit told it did not answer in time",
                      "silent at most " + std::to_string(quiet) +
                          " ms in the stage: " + manager.getFailureReason().ToStdString());
            if (toldLate && controller.readBackAnswered())
                fault("an ECU that answered every page read of the read-back told it did not answer in time",
                      manager.getFailureReason().ToStdString());
            end(event);
        });
    }
    int ends = 0;
    /// The last end told: "success", or the failure's reason; and whether it said the ECU did not answer
    /// in time.
    wxString lastEnd;
    bool toldLate = false;
};

/// The device model behind the manager: the pages the link reads are the ECU's as the program holds them.
class ModelFeed : public wxEvtHandler
{
public:
    ModelFeed(LineController& controller, STDataModelSerial& model)
    {
        controller.Bind(wxEVT_INPUT, [&model](InputEvent& event) {
            event.Skip();
            model.process(event.GetPacket(), nullptr, nullptr);
        });
    }
};

/// The id the manager's watch timer fires with: its handler is the manager's only one of timer events.
int watchId(const wxEvtHandler& manager)
{
    size_t cookie = 0;
    for (wxDynamicEventTableEntry* entry = manager.GetFirstDynamicEntry(cookie); entry;
         entry = manager.GetNextDynamicEntry(cookie))
        if (entry->m_eventType == wxEVT_TIMER)
            return entry->m_id;
    fault("set-up", "the manager has no watch");
}

/// One tick of the manager's watch, as its timer gives it (the timer itself never runs: no event loop does).
void fireWatch(FirmwareConfigManager& manager, wxTimer& watch)
{
    wxTimerEvent event(watch);
    manager.ProcessEvent(event);
}

std::string configText(const uint8_t* values)
{
    char text[512];
    snprintf(text, sizeof text,
             "#Version: 1.4.0\n#SerialNumber: v1_77\n"
             "page1[0]=%02X %02X %02X %02X %02X %02X %02X %02X\n"
             "rpm_limit=%02X\nkpa_conf=%02X\ninj_size[0]=%02X\ninj_size[1]=%02X\n",
             values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7],
             values[8], values[9], values[10], values[11]);
    return text;
}

/// The link's clock is the passes' while one input runs.
struct PassClock
{
    PassClock()
    {
        s_now = 1000000;
        CommunicationClock::install([] { return s_now; }, [](unsigned ms) { s_now += ms; });
    }
    ~PassClock() { CommunicationClock::install(nullptr, nullptr); }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::silentStart();
    g_folder = fuzzfiles::firmwareFolder("cfgupload", kDescription, kHeader);
    static VEZADescriptor descriptor;
    for (const EcuPage& page : kPages)
    {
        descriptor.addPage(page.page, wxString::Format("0x%02X", page.read),
                           wxString::Format("0x%02X", page.write), "VEZA_GET_TABLEDATA", 0);
        descriptor.addVEZATable(page.table, 0, page.size, wxString::Format("t%d", page.page));
        descriptor.addVEZATableToPage(page.page, page.table);
        descriptor.addQd2EcuId(page.page, page.page);
    }
    descriptor.m_burnCommand = "B";
    s_descriptor = &descriptor;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 13)
        return 0;
    const PassClock clock;
    const uint8_t setup = data[0];
    const int upload = std::min(setup & 3, 2);
    const int current = ((setup >> 2) & 3) >= 2 ? -1 : (setup >> 2) & 3;
    const wxString file = g_folder + "/files/upload.quorcfg";
    fuzzfiles::put(file, configText(data + 1));
    data += 13;
    size -= 13;

    SimK7Ecu ecu;
    ecu.setPaced(false);
    ecu.setChecks(false, false, false);
    ecu.setMode(SimK7Ecu::MEGATUNE);
    ecu.setBurnCommand('B');
    MegatuneConfig config;
    config.device = ECUInfo::DEVICE_K7;
    config.realtimeCommand = "A";
    config.realtimeLength = 75;
    config.rtErrorCount = 3;
    for (const EcuPage& page : kPages)
    {
        std::vector<unsigned char> bytes(static_cast<size_t>(page.size));
        for (int i = 0; i < page.size; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(page.page * 16 + i);
        ecu.addPage(page.read, page.write, bytes);
        config.pageSizes[page.page] = page.size;
    }

    LineController controller(ecu, config);
    SymbolTable symbols;
    STDataModelSerial device(symbols, s_descriptor);
    for (const EcuPage& page : kPages)
        for (int i = 0; i < page.size; ++i)
            device.setRawData(static_cast<unsigned char>(page.page * 16 + i), page.page, i, 0);
    FirmwareConfigManager manager(&controller, &device);
    ModelFeed feed(controller, device);
    FrontEnd front(manager, controller);
    manager.AddEvtHandler(&front);
    controller.listeners.push_back(&manager);
    wxTimer watch(&manager, watchId(manager));
    manager.setStageTimeout(StageLimitMs);
    if (manager.init(current, upload) != FirmwareConfigManager::INIT_READY)
    {
        manager.RemoveEvtHandler(&front);
        return 0;
    }
    manager.createUploadConfig(file);
    if (!manager.getCreator()->updateModel() || !manager.createUploadConfigData())
    {
        manager.RemoveEvtHandler(&front);
        return 0;
    }
    controller.stageStarts();
    manager.uploadConfigToECU();
    fuzzfiles::deliverEvents();

    size_t at = 0;
    while (at < size)
    {
        const uint8_t step = data[at++];
        const int count = (step >> 3) + 1;
        switch (step & 7)
        {
        case 0:
        case 1:
            for (int i = 0; i < count && i < MaxStepPasses; ++i)
            {
                controller.pass((step & 7) == 1, nullptr, 0);
                fuzzfiles::deliverEvents();
            }
            break;
        case 2: {
            const size_t noise = std::min<size_t>(static_cast<size_t>(count), size - at);
            controller.pass(false, data + at, noise);
            at += noise;
            break;
        }
        case 3:
            controller.pull();
            break;
        case 4: {
            // Past the limit and the longest pause the stores ask for (10 ms a byte of the file). No pass
            // runs in between, so the ECU says nothing: an upload not told ended before must be now, and on
            // a line still open (a pulled cable ended it already) for an ECU that did not answer in time.
            const bool running = front.ends == 0;
            fireWatch(manager, watch);
            s_now += StageLimitMs + 1000;
            controller.silence();
            fireWatch(manager, watch);
            fuzzfiles::deliverEvents();
            if (running && front.ends == 0)
                fault("an ECU silent past the stage's limit on an open line not told so, the upload left "
                      "running",
                      "silent " + std::to_string(controller.longestQuiet()) + " ms in the stage");
            if (running && !front.toldLate)
                fault("an ECU silent past the stage's limit on an open line told another end",
                      front.lastEnd.ToStdString());
            break;
        }
        case 5:
            fireWatch(manager, watch);
            break;
        case 6: {
            // The next write the link sends is the one the ECU leaves out.
            ecu.faults().dropWritePage = 0;
            ecu.faults().dropWriteOffset = count % 8;
            ecu.faults().dropWriteBytes = 1;
            ecu.faults().dropWrites = 1;
            break;
        }
        default: {
            const int arg = step >> 3;
            if (arg == 0)
                controller.plug(config);
            else
                controller.windowRequest((arg & 1) != 0, (arg & 2) != 0);
            break;
        }
        }
        fuzzfiles::deliverEvents();
    }
    // The same ECU is back if the cable was out; it answers until the upload is told ended, and the link
    // runs on.
    controller.plug(config);
    for (int pass = 0; pass < MaxPassesToTheEnd && front.ends == 0; ++pass)
    {
        controller.pass(false, nullptr, 0);
        fuzzfiles::deliverEvents();
        if (pass % 16 == 15)
            fireWatch(manager, watch);
        fuzzfiles::deliverEvents();
    }
    for (int pass = 0; pass < PassesAfterTheEnd; ++pass)
    {
        controller.pass(false, nullptr, 0);
        fuzzfiles::deliverEvents();
    }
    // The ECU answered all through the end, and a watch looked every few passes: an upload still not told
    // ended would leave its progress window up for good.
    if (front.ends == 0)
        fault("the upload never told ended",
              "silent at most " + std::to_string(controller.longestQuiet()) + " ms in its last stage");
    if (front.ends > 1)
        fault("the upload told ended more than once", std::to_string(front.ends));
    manager.RemoveEvtHandler(&front);
    return 0;
}

// Outside bytes into the device controller's own state machine as the program wires it: the controller
// starts its scan on a port that answers with the input (or with the simulated ECU, the input's bytes
// mixed in as line noise), and every client it starts (scanner, mode and baud selectors, password check,
// firmware fetchers, syncer, the MegaTune-style link, the trigger-frame link, the boot-state detector)
// reports into its states. The worker's passes run on a thread of their own, one batch at a time, and the
// controller's events and its detection timer are handled in between on this thread, so each input takes
// one interleaving, the same every time.
//
// Input: byte 0 picks the set-up (bit 0: the simulated ECU answers; bit 1: a fixed rate; bit 2: the
// rate preferred is 9600, not 57600; bit 3: page writes, a burn and a page read once connected; bit 4: a
// silent stop and a resume once connected; bit 5: the ECU is locked; bits 6-7: the ECU's mode); byte 1, when
// not 0, pulls the cable as the controller's write that brings the bytes it sent to that many goes out (that
// write and those after it reach no ECU), and another ECU of the same set-up with another serial number
// answers on the line once the controller told the link's loss. With its bit 7 set the port is never hung up
// instead: at four times its bits 0-6 in bytes sent the line falls silent for 300 to 1350 ms of the clock
// (bits 0-1), shorter than a silence the link takes as lost, and the other ECU answers after it, told of by
// nothing. The rest is passes as fuzz/FuzzPorts.h reads them.
//
// What must hold: the controller is connected at the end exactly when its last report of the link was a
// connection (connected, reconnected, resumed), and then its state machine is in "Connected"; every
// report of a connection names a device; no page write or burn (asked through the table IO, with a page
// read) is reported done more often than it was asked for, nor before the port delivered a byte after a write
// went out or a kept write was read back. No ECU takes a write, a burn or an ignition lock given for another:
// once another ECU answers, locks given for the first one and for the one on the line are handed to the
// controller and straight to the link's object that carries requests, as a dialog holding it does. The page
// writes are an operation whose end is told as the program's operations tell theirs (OperationEnd): a report
// of the link's end, a write refused for another ECU and its bound passing each end it short; it is told
// exactly once, its window closed before, when it ended short before all its writes were done, and never when
// they were.
#include "comm/device/DeviceControllerEvents.h"
#include "comm/device/Megatune.h"
#include "comm/device/OperationEnd.h"
#include "comm/device/QuorDeviceController.h"
#include "comm/device/tframe/TriggerFrameController.h"
#include "comm/device/tframe/TriggerFrameLinkAdapter.h"
#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZADescriptor.h"
#include "comm/packets/VEZAPacket.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "config/ErrorPresenter.h"
#include "data/QuorCommand.h"
#include "data/STDataIO.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzPorts.h"
#include "tests/support/SimK7Ecu.h"

#include <wx/app.h>
#include <wx/timer.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
using fuzzports::Feed;
int64_t& s_now = fuzzports::now();

constexpr int PageCount = 3;
constexpr int PageSize = 64;
// Worker passes per input; after the input ended, passes in a row in which nothing came (enough for every
// client's time-out at 50 ms of clock each) and passes in all (the simulated ECU answers for ever).
constexpr int MaxPasses = 4000;
constexpr int MaxQuietPasses = 300;
constexpr int MaxPassesAfterInput = 1500;
constexpr int MaxTimerFires = 6;
// The serial text of the ECU plugged in after the first one.
constexpr const char* OtherUnit = "v1.1_u777001";

/// Three table pages: read commands 0xE0.., write commands 0xD0.., burn "B", as the simulated ECU has.
void describe(VEZADescriptor& descriptor)
{
    const char* tables[PageCount] = {"VEZA_TABLE_VE", "VEZA_TABLE_IGN", "VEZA_TABLE_LAMBDA"};
    for (int page = 0; page < PageCount; ++page)
    {
        descriptor.addPage(page, wxString::Format("0x%02X", 0xE0 + page),
                           wxString::Format("0x%02X", 0xD0 + page), "VEZA_GET_TABLEDATA", 0);
        descriptor.addVEZATable(tables[page], 0, PageSize, wxString::Format("t%d", page));
        descriptor.addVEZATableToPage(page, tables[page]);
        descriptor.addQd2EcuId(page, page);
    }
    descriptor.m_burnCommand = "B";
}

/// The cable every port of one input is on: the simulated ECU behind it now, none while it is pulled, and
/// the other ECU plugged in once the controller told that the link went.
struct Cable
{
    SimK7Ecu* behind = nullptr;
    SimK7Ecu* other = nullptr;
    /// The bytes sent at which the cable is pulled (0: never), and those sent so far.
    long pullAt = 0;
    long sent = 0;
    bool pulled = false;

    /// The bytes sent at which the ECU behind the port changes without a hang-up (0: never), the silence
    /// between the two on the clock, and its end once it began (-1: none under way).
    long swapAt = 0;
    int64_t gapMs = 0;
    int64_t silentUntil = -1;
    bool swapped = false;

    /// The controller sends `length` bytes: the ECU they reach, if any.
    SimK7Ecu* send(unsigned length)
    {
        sent += length;
        if (pullAt != 0 && !pulled && sent >= pullAt)
            behind = nullptr, pulled = true;
        if (swapAt != 0 && !swapped && sent >= swapAt)
            behind = nullptr, swapped = true, silentUntil = s_now + gapMs;
        advance();
        return behind;
    }
    /// The other ECU answers once the silence of a change behind the port is over.
    void advance()
    {
        if (silentUntil >= 0 && s_now >= silentUntil)
            behind = other, other = nullptr, silentUntil = -1;
    }
    void linkEnded()
    {
        if (pulled && other)
            behind = other, other = nullptr;
    }
};

/// The line: what the controller sends goes to the simulated ECU behind the cable (when there is one); what
/// it reads is the ECU's answer followed by the pass's bytes of the input.
class EcuPort : public fuzzports::FuzzPortBase
{
public:
    EcuPort(Feed& feed, Cable& cable) : FuzzPortBase(9600), m_feed(feed), m_cable(cable) {}
    int SendString(const unsigned char* data, unsigned length) override
    {
        if ((length == 3 && data[0] >= 0xD0 && data[0] < 0xD0 + PageCount) || (length == 1 && data[0] == 'B'))
            ++writesSent;
        if (SimK7Ecu* ecu = m_cable.send(length))
            append(ecu->receive(data, length));
        return static_cast<int>(length);
    }
    int Read(unsigned char* buffer, unsigned max) override
    {
        if (m_pending.empty())
        {
            m_cable.advance();
            if (m_cable.behind)
                append(m_cable.behind->tick());
            const Feed::Pass pass = m_feed.next();
            m_pending.insert(m_pending.end(), pass.begin(), pass.end());
        }
        const size_t n = std::min<size_t>(max, m_pending.size());
        std::copy(m_pending.begin(), m_pending.begin() + static_cast<long>(n), buffer);
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(n));
        if (n > 0)
        {
            ++delivered;
            // The writes are not answered one by one: a byte after them says they went through.
            writesAnswered = writesSent;
        }
        return static_cast<int>(n);
    }

    // Shared by every port of one input (the controller makes a new one at each start and resume).
    static inline int writesSent = 0;
    static inline int writesAnswered = 0;
    static inline int delivered = 0;

private:
    void append(const std::vector<unsigned char>& bytes)
    {
        m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
    }

    Feed& m_feed;
    Cable& m_cable;
    std::deque<unsigned char> m_pending;
};

/// The controller's worker without a thread of its own: start and stop only mark it, and its passes run
/// where the harness says.
class PassWorker : public CommunicationController2
{
public:
    void start(int priority) override
    {
        // Clears the worker's stop flag and last error; the held start runs no thread.
        m_stopped = true;
        CommunicationController2::start(priority);
        m_stopped = false;
        m_running = true;
    }
    void stop() override
    {
        CommunicationController2::stop();
        m_running = false;
    }
    bool isRunning() override { return m_running; }

    /// One pass; when the client is done (or the pass failed) the worker ends as its thread would.
    void pass()
    {
        if (!m_running)
            return;
        if (!process())
        {
            m_running = false;
            finished();
        }
    }
    bool running() const { return m_running; }

private:
    std::atomic<bool> m_running{false};
};

/// The worker's thread: runs one batch of passes at a time and hands control back.
class WorkerThread
{
public:
    WorkerThread() : m_thread([this] { loop(); }) {}
    ~WorkerThread()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_quit = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    void run(const std::function<void()>& job)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        m_job = job;
        m_done = false;
        m_changed.notify_all();
        m_changed.wait(guard, [this] { return m_done; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        for (;;)
        {
            m_changed.wait(guard, [this] { return m_quit || m_job; });
            if (m_quit)
                return;
            std::function<void()> job = std::move(m_job);
            m_job = nullptr;
            guard.unlock();
            job();
            guard.lock();
            m_done = true;
            m_changed.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::function<void()> m_job;
    bool m_done = true;
    bool m_quit = false;
    std::thread m_thread;
};

/// The boxes the program shows, as the user would count them.
class Boxes : public ErrorPresenterIF
{
public:
    void showError(const wxString&, const wxString& text) override { shown.push_back(text); }
    void userLog(int, const wxString&) override {}
    void userMessage(const wxString&, const std::map<wxString, wxString>&) override {}
    std::vector<wxString> shown;
};
Boxes* s_boxes = nullptr;

/// The page writes as an operation of the program: its end told through OperationEnd, with a window it
/// closes before the box. The harness keeps its own account of how it ended first.
class PageWrites
{
public:
    static constexpr const char* Command = "Page writes";

    /// The writes were asked for `unit`.
    void begin(const wxString& unit)
    {
        m_unit = unit;
        m_end = std::make_unique<OperationEnd>(Command);
        m_end->onEnd([this] { ++m_closed; });
        m_end->heard();
    }
    void heard()
    {
        if (m_end)
            m_end->heard();
    }
    void done()
    {
        if (!m_end)
            return;
        if (m_first == NONE)
            m_first = DONE;
        m_end->finished();
    }
    /// Ends it short with `why` (a report of the link's end, a write refused for another ECU).
    void endShort(const wxString& why)
    {
        if (!m_end)
            return;
        if (m_first == NONE)
            m_first = SHORT;
        if (m_end->notFinished(why, "the writes not done are not in the ECU"))
            ++m_toldNow;
    }
    /// A write given for `unit` was not run because `answers` answers.
    void notRun(const wxString& unit, const wxString& answers)
    {
        if (m_end && unit == m_unit)
            endShort(OperationEnd::anotherEcuAnswers(answers, unit));
    }
    /// The bound's event comes, whether the operation ended or not (a timer's event may be queued already
    /// when it is stopped); it ends short one still running.
    void boundPasses()
    {
        if (!m_end)
            return;
        if (m_first == NONE && !m_end->ended())
            m_first = SHORT;
        wxTimer bound;
        wxTimerEvent tick(bound);
        m_end->ProcessEvent(tick);
    }
    /// Its end was told once, its window closed first, when it ended short; never when it was done.
    bool toldAsItEnded() const
    {
        if (!m_end)
            return true;
        const int told = countBoxes();
        const int expected = m_first == SHORT ? 1 : 0;
        return told == expected && m_closed == expected && m_toldNow <= expected;
    }

private:
    static int countBoxes()
    {
        int count = 0;
        for (const wxString& box : s_boxes->shown)
            count += box.StartsWith(wxString(Command) + " was not finished") ? 1 : 0;
        return count;
    }

    enum First
    {
        NONE,
        DONE,
        SHORT
    };
    std::unique_ptr<OperationEnd> m_end;
    wxString m_unit;
    First m_first = NONE;
    int m_closed = 0;
    int m_toldNow = 0;
};

/// The application's side: every report of the controller, and the packets of its link.
class App : public wxEvtHandler
{
public:
    App(Cable& cable, PageWrites& writes)
    {
        Bind(wxEVT_GENERAL, [&writes](GeneralEvent& e) {
            if (e.GetString() != QuorDeviceController::CommandNotRun)
                return;
            wxVariantHash values = e.GetValues();
            writes.notRun(values["unit"].GetString(), values["answers"].GetString());
        });
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [this, &cable, &writes](QuorDeviceControllerEvent& e) {
            const int id = e.GetId();
            if (id == QDC_EVENT_DEVICE_CONNECTED || id == QDC_EVENT_DEVICE_RECONNECTED ||
                id == QDC_EVENT_RESUMED)
            {
                // A connection is of a device (the AIM dash and a Modbus device count as devices).
                if (e.getDeviceInfo().getDevice() == ECUInfo::DEVICE_NONE && id != QDC_EVENT_RESUMED)
                    abort();
                up = true, ++connections;
            }
            else if (id == QDC_EVENT_DEVICE_DISCONNECTED || id == QDC_EVENT_DEVICE_CANNOT_CONNECT ||
                     id == QDC_EVENT_STOPPED || id == QDC_EVENT_DEVICE_NOT_FOUND ||
                     id == QDC_EVENT_DEVICE_PROTECTED)
            {
                up = false;
                cable.linkEnded();
                writes.endShort(OperationEnd::linkLost());
            }
        });
    }
    bool up = false;
    int connections = 0;
};

/// Watches the events handled for the detection timer: the start-timer event arms it (the harness
/// drops it at a stop).
class TimerWatch : public wxEventFilter
{
public:
    TimerWatch() { wxEvtHandler::AddFilter(this); }
    ~TimerWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == START_TIMER)
            armed = true;
        return Event_Skip;
    }
    bool armed = false;
};

/// An ignition advance lock of `advance` (two hex digits) given for `unit`: the ECU takes it as "mda" and
/// the advance.
std::unique_ptr<StringCommand> advanceLock(const char* advance, const wxString& unit)
{
    auto lock = std::make_unique<StringCommand>(wxString("Manmda") + advance + "mbye", 0, false);
    lock->unit = unit;
    lock->givenBy = "Tools > Ignition Lock > Send";
    return lock;
}

/// The link's object that carries requests to the line now, as a dialog holding it hands them; null when
/// there is none.
CommandRequestBase* straightRoad(QuorDeviceController& controller)
{
    if (controller.getLinkMode() == 1)
    {
        auto* adapter = dynamic_cast<TriggerFrameLinkAdapter*>(controller.getTriggerFrameController());
        return adapter ? &adapter->controller() : nullptr;
    }
    return dynamic_cast<Megatune*>(controller.getClient());
}

void stop(const char* what)
{
    fprintf(stderr, "device_controller: %s\n", what);
    abort();
}

void handleEvents()
{
    for (int round = 0; round < 256 && wxTheApp->HasPendingEvents(); ++round)
        wxTheApp->ProcessPendingEvents();
}

VEZADescriptor* s_descriptor = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    // The password check looks for "password.txt" in the configuration folder: one of this process.
    DirHelper::SetPath(DH_CONFIG, fuzzfiles::folder("config"));
    DirHelper::SetPath(DH_LOGS, fuzzfiles::folder("logs"));
    static VEZADescriptor descriptor;
    describe(descriptor);
    s_descriptor = &descriptor;
    static Boxes boxes;
    static ErrorPresenter::Scoped presenter(boxes);
    s_boxes = &boxes;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    s_now = 1000000;
    CommunicationClock::install([] { return s_now; }, [](unsigned ms) { s_now += ms; });
    const uint8_t setup = data[0];
    const bool swap = size > 1 && (data[1] & 0x80) != 0;
    const long pullAt = size > 1 && !swap ? data[1] : 0;
    const long swapAt = swap ? 4 * std::max(1, data[1] & 0x7F) : 0;
    const size_t head = std::min<size_t>(size, 2);
    Feed feed(data + head, size - head);
    EcuPort::writesSent = EcuPort::writesAnswered = EcuPort::delivered = 0;
    s_boxes->shown.clear();

    const auto makeEcu = [setup](const char* serial) {
        auto ecu = std::make_unique<SimK7Ecu>();
        ecu->setSerialText(serial);
        for (int page = 0; page < PageCount; ++page)
        {
            std::vector<unsigned char> bytes(PageSize);
            for (int i = 0; i < PageSize; ++i)
                bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(page * 64 + i);
            ecu->addPage(static_cast<unsigned char>(0xE0 + page), static_cast<unsigned char>(0xD0 + page),
                         bytes);
        }
        ecu->setBurnCommand('B');
        ecu->setPaced(false);
        const SimK7Ecu::Mode modes[] = {SimK7Ecu::MEGATUNE, SimK7Ecu::MAN, SimK7Ecu::BOOT,
                                        SimK7Ecu::TRIGGER_FRAME};
        ecu->setMode(modes[(setup >> 6) & 3]);
        if (setup & 0x20)
            ecu->lock(0x1234);
        return ecu;
    };
    std::unique_ptr<SimK7Ecu> ecu, other;
    Cable cable;
    if (setup & 1)
    {
        ecu = makeEcu(SimK7Ecu::SerialText);
        cable.behind = ecu.get();
        cable.pullAt = pullAt;
        cable.swapAt = swapAt;
        cable.gapMs = 300 + 350 * (size > 1 ? data[1] & 3 : 0);
        if (pullAt != 0 || swapAt != 0)
            other = makeEcu(OtherUnit), cable.other = other.get();
    }

    DeviceControllerHooks hooks = DeviceControllerHooks::defaults();
    hooks.description = [](const FirmwareInfo&) { return s_descriptor; };
    // The frame link's requests time out by the passes' clock, as the clients do: on its own clock a request
    // on a line gone silent would wait far past the input.
    hooks.triggerFrameLink = [frameLink = hooks.triggerFrameLink](QuorDeviceController* device,
                                                                  VEZADescriptor* layout,
                                                                  MegatuneConfig* config) {
        std::unique_ptr<TriggerFrameLink> link = frameLink(device, layout, config);
        if (auto* adapter = dynamic_cast<TriggerFrameLinkAdapter*>(link.get()))
            if (TriggerFrameCommunicationController* queue = adapter->controller().getQueue())
                queue->setClock([] { return static_cast<long>(s_now); });
        return link;
    };
    hooks.transport = [&feed, &cable](const CommunicationConfig&) -> CommunicationBase* {
        return new EcuPort(feed, cable);
    };
    QuorDeviceController::setHooks(hooks);

    CommunicationConfig config;
    config.mode = "SERIAL";
    config.port = "fuzz";
    config.serialBaudrate = 9600;
    config.preferredBaudrate = (setup & 4) ? 9600 : 57600;
    config.useFixedBaudrate = (setup & 2) != 0;
    config.timeout = 100;
    config.rterrorcount = 3;

    PageWrites writes;
    App app(cable, writes);
    // The ECU the page writes were given for, the first ECU the link connected to, and the ECU each handed
    // lock was given for (by what the ECU takes of it).
    wxString writesFor;
    wxString firstUnit;
    std::map<std::string, wxString> lockFor;
    int writesAsked = 0;
    int acks = 0;
    int keptSeen = 0;
    {
        auto controller = std::make_unique<QuorDeviceController>(config);
        delete controller->m_commController;
        auto* worker = new PassWorker;
        controller->m_commController = worker;
        controller->setEventHandler(&app);
        TimerWatch timer;
        controller->Bind(wxEVT_INPUT, [&](InputEvent& event) {
            event.Skip();
            if (event.GetPacket().getType() != VezaTypesHelper::VEZA_ACK)
                return;
            ++acks;
            writes.heard();
            if (acks == writesAsked)
                writes.done();
            // Each write and burn asked for is reported done once at most, and only after the port
            // delivered an answer to a write sent or the read-back of a kept one. The port counts the
            // MegaTune page writes and burns; an ECU in trigger-frame mode takes its writes as frames,
            // which it does not count, so there only the first bound holds.
            const bool frames = ecu && ((setup >> 6) & 3) == 3;
            if (acks > writesAsked || (!frames && acks > EcuPort::writesAnswered + keptSeen))
                stop("a write or burn is reported done more often than asked, or before it went through");
        });

        controller->start(config, 0);
        // One worker thread for the whole run, never ended: the window library keeps about 1.5 KB of log
        // state for every thread that silences its log and frees it only for threads of its own, so a
        // thread per input grew the process by that much each input (and an ended one leaves its slot).
        static WorkerThread& thread = *new WorkerThread;
        bool wrote = false, resumed = false, handed = false;
        int passes = 0, quiet = 0, after = 0, fires = 0;
        const auto more = [&] {
            return passes < MaxPasses && quiet < MaxQuietPasses && after < MaxPassesAfterInput;
        };
        while (more())
        {
            handleEvents();
            keptSeen = std::max(keptSeen, static_cast<int>(controller->getUnfinishedWriteCount()));
            const bool connected = app.up && controller->isConnected();
            if (connected && firstUnit.empty())
                firstUnit = controller->unitOnTheLine();
            if (connected && !handed && !firstUnit.empty() && !controller->unitOnTheLine().empty() &&
                controller->unitOnTheLine() != firstUnit)
            {
                handed = true;
                const wxString onTheLine = controller->unitOnTheLine();
                lockFor = {{"mda29", firstUnit}, {"mda2A", firstUnit}, {"mda31", onTheLine}};
                controller->request(advanceLock("2A", firstUnit));
                if (CommandRequestBase* road = straightRoad(*controller))
                {
                    road->request(advanceLock("29", firstUnit));
                    road->request(advanceLock("31", onTheLine));
                }
            }
            if (app.up && (setup & 8) && !wrote && controller->isConnected())
            {
                wrote = true;
                writesFor = controller->getFirmwareInfo().getSerialNumber();
                writes.begin(writesFor);
                // Through the table IO the editors use, as the program wires it: two writes, a burn, and
                // a page read whose answer the port's bytes give.
                STDataIOSIPR io(controller.get(), nullptr);
                // For the ECU the link connected to, as the windows show its pages.
                io.setPagesUnit([&controller] { return controller->getFirmwareInfo().getSerialNumber(); });
                io.write(0, 3, 0x55);
                io.write(1, 300, 0x10);
                io.burnData();
                io.read(1);
                writesAsked += 3;
            }
            if (app.up && (setup & 0x10) && !resumed && controller->isConnected())
            {
                resumed = true;
                controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
                timer.armed = false;
                controller->resume(0);
                continue;
            }
            if (worker->running())
            {
                // The worker's passes are the input's: no client pauses between them.
                if (CommunicationControllerClient* client = controller->getClient())
                    client->setSleepTime(0);
                // Passes until the worker hands the GUI thread something to do or its client ends.
                thread.run([&] {
                    do
                    {
                        const int before = EcuPort::delivered;
                        worker->pass();
                        ++passes;
                        if (feed.exhausted())
                            ++after, quiet = EcuPort::delivered == before ? quiet + 1 : 0;
                    } while (worker->running() && !wxTheApp->HasPendingEvents() && more());
                });
                continue;
            }
            if (wxTheApp->HasPendingEvents())
                continue;
            if (!timer.armed || !controller->isWorking() || ++fires > MaxTimerFires)
                break;
            // The detection timer's second passes.
            timer.armed = false;
            s_now += 1000;
            wxTimer detection(controller.get(), QuorDeviceController::StartTimerId);
            wxTimerEvent tick(detection);
            controller->ProcessEvent(tick);
        }
        handleEvents();
        writes.boundPasses();
        if (!writes.toldAsItEnded())
            stop("the page writes' end is not told exactly once when they ended short, or is told when they "
                 "were done");

        // The end state agrees with the last report of the link, and a connected link's state machine is
        // in its connected state.
        if (app.up != controller->isConnected())
            abort();
        if (controller->isConnected())
        {
            const QuorDeviceControllerState* state = controller->getFSM()->getState();
            if (!state || wxString(state->name()) != "Connected")
                abort();
        }
        controller->stop(QuorDeviceController::FLAG_SILENT_STOP);
        handleEvents();
        controller.reset();
    }
    handleEvents();
    // No ECU took a write, a burn or a lock given for another.
    for (const SimK7Ecu* each : {ecu.get(), other.get()})
    {
        if (!each)
            continue;
        const wxString serial = each == ecu.get() ? SimK7Ecu::SerialText : OtherUnit;
        for (const std::string& taken : each->lockCommands())
        {
            const auto given = lockFor.find(taken);
            if (given != lockFor.end() && given->second != serial)
                stop("an ECU took a lock given for another");
        }
        if ((each->writesApplied() > 0 || each->burns() > 0) && writesFor != serial)
            stop("an ECU took a page write or burn given for another");
    }
    QuorDeviceController::setHooks(DeviceControllerHooks());
    CommunicationClock::install(nullptr, nullptr);
    return 0;
}

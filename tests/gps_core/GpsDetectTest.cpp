// The port test and the search for a receiver over pseudo-terminals with the simulated NMEA receiver:
// every try announced, the progress in equal steps, the find with port, rate and fix, a port that cannot
// open skipping its rates, an abort, and the refusals of a test; the detector's judgement of collected text.
#include "gps/GPSCommunicationController.h"
#include "gps/GPSDetectorClient.h"

#include "comm/link/CommunicationBase.h"
#include "comm/link/CommunicationController2.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "config/UserLog.h"
#include "tests/support/EventLoop.h"
#include "tests/support/HeldReadPort.h"
#include "tests/support/OwnSettings.h"
#include "tests/support/SimNmeaGps.h"
#include "tests/support/TempDir.h"

#include "tests/support/ToldSeconds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gps_detect_tests {

namespace {
// Keeps every event of a search or a port test in order. The handler may act on an event while the
// search is still running, which is how a test aborts at a chosen moment.
class SearchSink : public wxEvtHandler
{
public:
    SearchSink()
    {
        Bind(wxEVT_GPS_COMMEVT, [this](GPSCommunicationEvent& e) {
            // The event is only valid during the handler, so an owned clone is kept.
            events.emplace_back(static_cast<GPSCommunicationEvent*>(e.Clone()));
            if (onEvent)
                onEvent(e);
        });
    }
    // Judges the last event alone. A test ends with its single event; a search ends with a find,
    // which is not followed by FINISHED, or with FINISHED or STOPPED.
    bool ended() const
    {
        if (events.empty())
            return false;
        const GPSCommunicationEvent& e = *events.back();
        return e.test || e.code == GPSCommunicationEvent::FOUND ||
               e.searchState == GPSCommunicationEvent::FINISHED ||
               e.searchState == GPSCommunicationEvent::STOPPED;
    }
    std::vector<std::unique_ptr<GPSCommunicationEvent>> events;
    std::function<void(GPSCommunicationEvent&)> onEvent;
};

// An upper limit in milliseconds; the waits return as soon as their condition holds.
constexpr int Generous = 60000;
} // namespace

TEST(GpsDetect, TheSearchFindsTheReceiverOnTheSecondPortAt4800)
{
    OwnSettings settings;
    // A receiver of RMC only at 38400 on the first port: garbled text at the other rates, no GGA at its own.
    SimNmeaGps first, second, third;
    first.setBaudRate(38400);
    first.setSentences({SimNmeaGps::RMC, SimNmeaGps::GSV});
    second.setBaudRate(4800);
    second.setSentences({SimNmeaGps::GSV, SimNmeaGps::GGA});
    // The third receiver would answer too, but the search must stop before it. Its rates still
    // count in the progress.
    third.setBaudRate(4800);
    ASSERT_TRUE(first.start() && second.start() && third.start());
    wxArrayString ports;
    for (SimNmeaGps* r : {&first, &second, &third})
        ports.Add(r->slavePath());
    SearchSink sink;
    GPSCommunicationController search(&sink, ports);
    search.detectGPS();
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.ended(); }, Generous * 4));

    // Three ports with eight rates each make 24 tries, so one try is worth about 4.17 percent.
    const double step = 100.0 / (3 * 8);
    std::vector<std::string> tries;
    int results = 0;
    for (const auto& e : sink.events)
    {
        EXPECT_TRUE(e->search);
        if (e->searchState == GPSCommunicationEvent::TRYING)
        {
            tries.push_back(std::string(e->portName.utf8_str()) + "@" + std::to_string(e->baudRate));
            // An announcement carries no progress; only the result of a try does.
            EXPECT_TRUE(e->progress.IsNull());
            continue;
        }
        ++results;
        if (e->code == GPSCommunicationEvent::NO_DATA)
        {
            // The nth result stands at n steps, so the tenth is at about 41.67 percent.
            EXPECT_NEAR(e->progress.GetDouble(), results * step, 1e-9);
        }
    }
    ASSERT_EQ(tries.size(), 11u); // eight rates of the first port, then 1200, 2400 and 4800
    EXPECT_EQ(tries[8], std::string(second.slavePath()) + "@1200");
    const GPSCommunicationEvent& found = *sink.events.back();
    EXPECT_EQ(found.code, GPSCommunicationEvent::FOUND);
    EXPECT_EQ(found.portName, wxString(second.slavePath()));
    EXPECT_EQ(found.baudRate, 4800);
    // A find jumps to 100, though the eleventh try alone would stand at about 45.8.
    EXPECT_DOUBLE_EQ(found.progress.GetDouble(), 100.0);
    EXPECT_EQ(found.fix.sentencetype, 31);
    // The detector's fix holds the coordinate as sent, 1234.5678 without its point, not in
    // degrees.
    EXPECT_EQ(found.fix.latitude, 12345678);
    EXPECT_EQ(found.fix.noofsatellite, 500);
    // A search leaves the state of the receiver link untouched.
    EXPECT_EQ(search.getGpsState(), 0);
}

TEST(GpsDetect, APortThatCannotOpenSkipsItsRatesAndAbortStopsTheSearch)
{
    OwnSettings settings;
    SimNmeaGps mute;
    mute.setBaudRate(9600);
    ASSERT_TRUE(mute.start());
    wxArrayString ports;
    ports.Add(settings.dir.path() + "/no-such-port");
    ports.Add(mute.slavePath());
    SearchSink sink;
    GPSCommunicationController search(&sink, ports);
    // Abort while the second port's first try runs.
    sink.onEvent = [&](GPSCommunicationEvent& e) {
        // Waiting for the announcement of the second port lets the first port fail by itself
        // before the abort.
        if (e.searchState == GPSCommunicationEvent::TRYING && e.portName == wxString(mute.slavePath()))
            search.Abort();
    };
    search.detectGPS();
    ASSERT_TRUE(runEventLoopUntil([&] { return sink.ended(); }, Generous));
    std::vector<int> codes;
    for (const auto& e : sink.events)
        codes.push_back(e->searchState == GPSCommunicationEvent::TRYING ? -1 : e->code);
    // In order: the first port is announced and cannot open (2), the second is announced, its try
    // ends aborted (3), and the closing event of the search repeats that code.
    EXPECT_EQ(codes, (std::vector<int>{-1, 2, -1, 3, 3}));
    // The failed open counts for all eight rates of its port: 8 of 16 tries.
    EXPECT_DOUBLE_EQ(sink.events[1]->progress.GetDouble(), 50.0);
    EXPECT_EQ(sink.events[2]->baudRate, 1200);
    // One more try of 16 adds 6.25 to the 50 percent.
    EXPECT_NEAR(sink.events[3]->progress.GetDouble(), 56.25, 1e-9);
    EXPECT_EQ(sink.events[4]->searchState, GPSCommunicationEvent::STOPPED);
    EXPECT_DOUBLE_EQ(sink.events[4]->progress.GetDouble(), 100.0);
}

TEST(GpsDetect, ATestTriesOnePortOrRefusesAtOnce)
{
    OwnSettings settings;
    SimNmeaGps receiver;
    receiver.setBaudRate(9600);
    ASSERT_TRUE(receiver.start());
    wxArrayString ports;
    ports.Add(receiver.slavePath());
    SearchSink sink;
    GPSCommunicationController test(&sink, ports);

    struct Case
    {
        wxString port;
        int rate;
        int code;
    } cases[] = {{wxString(receiver.slavePath()).Upper(), 7200, GPSCommunicationEvent::RATE_UNKNOWN},
                 {"/dev/not-a-candidate", 9600, GPSCommunicationEvent::PORT_UNKNOWN},
                 {wxString(receiver.slavePath()).Upper(), 9600, GPSCommunicationEvent::FOUND}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        // The same controller runs all three tests, so the events of the previous one must go, or
        // ended() would hold at once.
        sink.events.clear();
        test.testGPSPort(c.port, c.rate);
        ASSERT_TRUE(runEventLoopUntil([&] { return sink.ended(); }, Generous));
        // A port test sends its result only, without announcing the try first.
        ASSERT_EQ(sink.events.size(), 1u);
        EXPECT_EQ(sink.events[0]->code, c.code);
        EXPECT_TRUE(sink.events[0]->test);
        EXPECT_EQ(sink.events[0]->baudRate, c.rate);
    }
    // The event of the last case names the port as the candidate list spells it, not as the caller
    // wrote it.
    EXPECT_EQ(sink.events[0]->portName, wxString(receiver.slavePath()));
}

TEST(GpsDetect, CollectedTextIsJudgedByItsFirstWholeSentence)
{
    struct Case
    {
        std::string text;
        int code;
        // 30 stands for a fix taken from an RMC and -1 for none. Two RMCs are not enough: the text
        // must also hold a whole GGA, even though the fix comes from the sentence that stands
        // first.
        int sentencetype;
    } cases[] = {
        {SimNmeaGps::frame(SimNmeaGps::body(SimNmeaGps::RMC)) +
             SimNmeaGps::frame(SimNmeaGps::body(SimNmeaGps::GGA)),
         GPSCommunicationEvent::FOUND, 30},
        {SimNmeaGps::frame(SimNmeaGps::body(SimNmeaGps::RMC)) +
             SimNmeaGps::frame(SimNmeaGps::body(SimNmeaGps::RMC)),
         GPSCommunicationEvent::NO_DATA, -1},
        {"noise $GPGGA,1015", GPSCommunicationEvent::NO_DATA, -1},
    };
    for (const Case& c : cases)
    {
        gpsdata fix;
        EXPECT_EQ(GPSDetectorClient::judge(reinterpret_cast<const unsigned char*>(c.text.data()),
                                           static_cast<int>(c.text.size()), fix),
                  c.code);
        EXPECT_EQ(fix.sentencetype, c.sentencetype);
        if (c.code == GPSCommunicationEvent::FOUND)
        {
            // The fix is the RMC's alone; the GGA behind it adds no satellite count, unlike the
            // 500 of the search above, whose fix came from a GGA.
            EXPECT_EQ(fix.noofsatellite, 0);
        }
    }
}

using quor_test::ClosedOwner;
using quor_test::ToldErrors;
using SilentPort = quor_test::HeldReadPort;

// The receiver's link closed (its window, the program's exit) while a port test's read does not return: the
// close returns after its bound with the read still blocked, the user is told, and when the port lets go
// nothing more is read or sent, nothing reaches the closed owner, and the port is not destroyed under the
// read.
TEST(GpsDetect, ACloseWhileThePortReadBlocksIsBoundedToldAndCallsNothingAfter)
{
    OwnSettings settings;
    // The worker goes on using this state after the link is deleted, so it has to outlive the link
    // and may be read only under its lock.
    SilentPort::Shared shared;
    SerialPortHandlerFactory::MakerScope ports(
        [&shared](SerialConfig*) -> CommunicationBase* { return new SilentPort(shared, 9600); });
    // The close may wait 300 ms for the worker. The setting is static, so it is put back to 0 at
    // the end of the test.
    CommunicationController2::setOwnerEndBound(300);
    ToldErrors told;
    UserLog::Scoped log(&told);
    ClosedOwner owner;
    wxArrayString names;
    names.Add("silent");
    // Held by a plain pointer because its deletion is the step under test.
    auto* link = new GPSCommunicationController(&owner, names);
    link->testGPSPort("silent", 9600);
    const auto reading = [&] {
        std::lock_guard<std::mutex> guard(shared.lock);
        return shared.reading > 0;
    };
    // The close must not start before the worker is inside the read, or there would be nothing
    // blocking it.
    ASSERT_TRUE(runEventLoopUntil(reading, Generous)) << "the port test never read the port";

    bool closed = false;
    // Keeps the test from hanging: if the close has not returned within the limit, this thread
    // lets the port go. The read then ends and the check of stillBlocked can report it.
    std::thread lastResort([&] {
        std::unique_lock<std::mutex> guard(shared.lock);
        if (!shared.changed.wait_for(guard, std::chrono::milliseconds(Generous), [&] { return closed; }))
        {
            shared.hold = false;
            shared.changed.notify_all();
        }
    });
    delete link;
    // From here on the owner counts whatever still reaches it.
    owner.closed = true;
    bool stillBlocked = false;
    int callsAtTheClose = 0;
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        closed = true;
        // Both values are taken under the lock while the port is still held, so they show the
        // moment the close returned.
        stillBlocked = shared.reading > 0;
        callsAtTheClose = shared.calls;
        // Wakes the last-resort thread, which would otherwise keep the join waiting for its full
        // limit.
        shared.changed.notify_all();
    }
    lastResort.join();
    EXPECT_TRUE(stillBlocked) << "the close waited until the port let go";
    ASSERT_EQ(told.errors.size(), 1u);
    // The time the worker has really been in the port, which is at least the bound it was waited.
    EXPECT_GE(toldSeconds(told.errors[0], "port has not answered for "), 0.25) << told.errors[0];

    {
        std::lock_guard<std::mutex> guard(shared.lock);
        // Only now may the blocked read return, with the link already gone.
        shared.hold = false;
        shared.changed.notify_all();
    }
    EXPECT_TRUE(runEventLoopUntil([&] { return !reading(); }, Generous));
    // Gives a late event or another port call time to happen before the counts are compared.
    runEventLoopFor(300);
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        // If the last resort had to free the port, the worker may have moved on during the close,
        // and the call count would prove nothing.
        if (stillBlocked)
            EXPECT_EQ(shared.calls, callsAtTheClose) << "the left worker went on using the port";
        EXPECT_FALSE(shared.destroyedUnderARead);
    }
    EXPECT_EQ(owner.toldAfterTheClose, 0);
    CommunicationController2::setOwnerEndBound(0);
}

} // namespace gps_detect_tests

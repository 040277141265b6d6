// The trigger-frame link client as the worker drives it: frames out, frames and CRC errors in, and in
// trigger-log mode the mode command after AIM records or silence, the password exchange, the fall-back
// to 19200 baud and the raw stream in 512-byte pieces.
#include "comm/device/PasswordHelper.h"
#include "comm/device/tframe/FirmwareInfoHandler.h"
#include "comm/device/tframe/TriggerFrameCommunicationClient.h"
#include "comm/device/tframe/TriggerFrameCommunicationController.h"
#include "comm/link/CommunicationController2.h"
#include "common/DirHelper.h"
#include "tests/comm_device/TriggerFrameTestSupport.h"
#include "tests/comm_link/LinkTestSupport.h"
#include "tests/support/SimTriggerFrameEcu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>

namespace {
struct RawCollector : RawInputListener
{
    void OnRawInput(const wxMemoryBuffer& bytes) override { sizes.push_back(bytes.GetDataLen()); }
    std::vector<size_t> sizes;
};

struct ClientFixture : ::testing::Test
{
    ClientFixture()
    {
        DirHelper::SetPath(DH_CONFIG, dir.path());
        port.setBaudRate(115200);
        client.setSleepTime(0);
        queue.setTriggerLogMode(true);
    }

    std::string written()
    {
        unsigned char buffer[CommunicationControllerClient::MaxWriteLength];
        int length = 0;
        client.write(buffer, length);
        return std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(length));
    }
    void feed(const std::string& bytes)
    {
        for (char c : bytes)
        {
            unsigned char b = static_cast<unsigned char>(c);
            client.read(&b, 1);
        }
    }
    void idle(int passes)
    {
        for (int i = 0; i < passes; ++i)
            client.read(nullptr, 0);
    }

    DirHelper::Scope scope;
    TempDir dir;
    RecordingTransport port;
    EventRecorder owner;
    TriggerFrameCommunicationController queue{&owner};
    TriggerFrameCommunicationClient client{&queue, &port};
};

const std::string AimRecord = std::string("\x01\xA3\x00\x10\xB4", 5);
} // namespace

TEST_F(ClientFixture, ThirdAimRecordBringsTheModeCommand)
{
    feed(AimRecord + AimRecord);
    EXPECT_EQ(written(), "");
    feed(AimRecord);
    EXPECT_EQ(written(), "Mat");
    EXPECT_EQ(written(), "");
}

TEST_F(ClientFixture, PasswordPromptAnsweredFromTheStore)
{
    dir.write("password.txt",
              "012345=" + wxString::Format("%08X", PasswordScheme::passwordFor(0x1234)).ToStdString() + "\n");
    wxString answer;
    ASSERT_EQ(PasswordHelper::checkPassword("012345", &answer), PasswordHelper::PASSWORD_OK);
    queue.request(TriggerFrameRequest(frameOf({0xA0})));
    feed("BAD pw\r\nv7.1_u012345");
    EXPECT_EQ(written(), (answer + ".").ToStdString());
    EXPECT_EQ(written(), "");
    EXPECT_EQ(queue.queuedCount(), 1u);
    feed("pwOK");
    EXPECT_EQ(written(), "Mat");
}

TEST_F(ClientFixture, PasswordPromptWithoutAStoredPasswordIsReported)
{
    queue.request(TriggerFrameRequest(frameOf({0x40, 0x03, 0xF7})));
    feed("BAD pw\r\nv7.1_u012345");
    const auto names = owner.names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], TriggerFramePasswordMissing);
    EXPECT_EQ(client.getPasswordState(), 0);
    EXPECT_FALSE(written().empty());
}

TEST_F(ClientFixture, SilenceAndFramelessStreams)
{
    idle(300);
    EXPECT_EQ(queue.queuedCount(), 0u);
    idle(1);
    EXPECT_EQ(queue.queuedCount(), 1u);

    feed(std::string(2048, '\x11'));
    EXPECT_EQ(port.getBaudRate(), 115200);
    feed("\x11");
    EXPECT_EQ(port.getBaudRate(), 19200);
    EXPECT_EQ(owner.names().back(), "TLOG_BRATERESET");
}

TEST_F(ClientFixture, RawStreamInPiecesOf512AndTheRestAfterTriggerLogEnds)
{
    RawCollector raw;
    queue.registerForRawInput(&raw);
    feed(std::string(700, '\x11'));
    EXPECT_EQ(raw.sizes, std::vector<size_t>({512}));
    queue.setTriggerLogMode(false);
    idle(1);
    EXPECT_EQ(raw.sizes, std::vector<size_t>({512, 188}));
    queue.unregisterForRawInput(&raw);
}

TEST_F(ClientFixture, NormalModeFramesOutAnswersInAndTheThirdCrcErrorEndsIt)
{
    queue.setTriggerLogMode(false);
    queue.request(TriggerFrameRequest(frameOf({0x03, 0xF2})));
    const SimTriggerFrameEcu::Bytes request = SimTriggerFrameEcu::wire({0x03, 0xF2});
    EXPECT_EQ(written(), std::string(request.begin(), request.end()));
    const SimTriggerFrameEcu::Bytes answer = SimTriggerFrameEcu::wire({'x', 0x03, 0x72});
    feed(std::string(answer.begin(), answer.end()));
    auto events = owner.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(bodyOf(*events[0].frame), Body({'x', 0x03, 0x72}));

    queue.request(TriggerFrameRequest(frameOf({0xA0})));
    written();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(client.isFinished());
        feed(std::string("\x01\x02\x03\x7E", 4));
    }
    EXPECT_TRUE(client.isFinished());
    client.finish();
    events = owner.take();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[3].id, TriggerFrameEvent::FRAME_TIMEOUT);
}

namespace {
/// Notes, for every event posted to it, how many blocks the port had been sent by then.
struct WritesAtPost : EventRecorder
{
    explicit WritesAtPost(const RecordingTransport& port) : m_port(port) {}
    void QueueEvent(wxEvent* event) override
    {
        counts.push_back(m_port.writes.size());
        EventRecorder::QueueEvent(event);
    }
    std::vector<size_t> counts;

private:
    const RecordingTransport& m_port;
};
} // namespace

TEST_F(ClientFixture, AnAnswersNextRequestLeavesBeforeTheAnswerIsPostedAndTheAnswerIsNeverLost)
{
    const SimTriggerFrameEcu::Bytes next = SimTriggerFrameEcu::wire({0x03, 0xF2});
    const SimTriggerFrameEcu::Bytes answer = SimTriggerFrameEcu::wire({0x11, 0x22, 0x20});
    struct Case
    {
        const char* what;
        bool secondQueued;
        bool writeFails;
        size_t writesAtPost;
    };
    const Case cases[] = {
        {"a queued request is on the line when the answer reaches its owner", true, false, 1},
        {"with nothing queued the answer is posted at once", false, false, 0},
        {"a failed write of the next request still hands the answer on", true, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingTransport line;
        WritesAtPost order(line);
        TriggerFrameCommunicationController link(&order);
        TriggerFrameCommunicationClient pump(&link, &line);
        link.request(TriggerFrameRequest(frameOf({0xA0})));
        if (c.secondQueued)
            link.request(TriggerFrameRequest(frameOf({0x03, 0xF2})));
        unsigned char buffer[CommunicationControllerClient::MaxWriteLength];
        int length = 0;
        pump.write(buffer, length);
        ASSERT_GT(length, 0);
        line.failWrite = c.writeFails;
        auto feedAnswer = [&] {
            for (uint8_t b : answer)
                pump.read(&b, 1);
        };
        if (c.writeFails)
            EXPECT_THROW(feedAnswer(), SerialException);
        else
            feedAnswer();
        EXPECT_EQ(order.counts, std::vector<size_t>({c.writesAtPost}));
        const auto events = order.take();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].id, TriggerFrameEvent::FRAME_RECEIVED);
        EXPECT_EQ(bodyOf(*events[0].frame), Body({0x11, 0x22, 0x20}));
        if (c.writesAtPost > 0)
            EXPECT_EQ(line.writes.back(), Bytes(next.begin(), next.end()));
        // Sent once: the worker's next pass finds the request in flight and writes nothing.
        length = 0;
        pump.write(buffer, length);
        EXPECT_EQ(length, 0);
    }
}

namespace {
/// A line at 115200 baud on a clock of its own: every request written is answered after a short pause by
/// the next answer of a list, its bytes arriving one a byte time (86.8 us) apart; a read takes at most
/// `readCap` of the bytes in. The worker's waits move the clock, each one a wake-up of the thread: a wait
/// on the line ends with the next byte, a sleep for the rest of an answer when that many bytes are in.
class TimedLine : public RecordingTransport
{
public:
    static constexpr double ByteUs = 10 * 1e6 / 115200;

    TimedLine(std::vector<SimTriggerFrameEcu::Bytes> answers, unsigned readCap)
        : m_answers(std::move(answers)), m_readCap(readCap)
    {
        baudRate = 115200;
        opened = true;
    }

    int SendString(const unsigned char* data, unsigned length) override
    {
        RecordingTransport::SendString(data, length);
        if (m_next < m_answers.size())
        {
            double at = m_nowUs + length * ByteUs + 300;
            for (uint8_t b : m_answers[m_next])
                m_line.push_back({at += ByteUs, b});
            ++m_next;
        }
        return static_cast<int>(length);
    }
    int Read(unsigned char* buffer, unsigned max) override
    {
        unsigned n = 0;
        while (n < std::min(max, m_readCap) && !m_line.empty() && m_line.front().first <= m_nowUs)
        {
            buffer[n++] = m_line.front().second;
            m_line.pop_front();
        }
        return static_cast<int>(n);
    }
    void waitForInput(unsigned ms) override
    {
        ++wakeUps;
        const double until = m_nowUs + ms * 1000.0;
        m_nowUs =
            !m_line.empty() && m_line.front().first < until ? std::max(m_nowUs, m_line.front().first) : until;
    }
    void awaitBytes(unsigned count, unsigned maxMs) override
    {
        size_t waiting = 0;
        while (waiting < m_line.size() && m_line[waiting].first <= m_nowUs)
            ++waiting;
        if (waiting >= count)
            return;
        ++wakeUps;
        m_nowUs += std::min((count - waiting) * ByteUs, maxMs * 1000.0);
    }

    int wakeUps = 0;

private:
    std::vector<SimTriggerFrameEcu::Bytes> m_answers;
    size_t m_next = 0;
    unsigned m_readCap;
    double m_nowUs = 0;
    std::deque<std::pair<double, uint8_t>> m_line;
};
} // namespace

TEST(TriggerFrameWorker, AnAnswerOfAKnownLengthIsReadInAFewWakeUpsAndEveryFrameArrivesWholeAndAlone)
{
    // Realtime-sized answers: plain bytes, a few that need escaping, or nothing but such bytes.
    auto record = [](uint8_t counter, int escapes, size_t length = 74) {
        SimTriggerFrameEcu::Bytes body(length);
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<uint8_t>(counter + 3 * i) & 0x3F;
        for (int i = 0; i < escapes; ++i)
            body[1 + (i * 7) % (length - 2)] = i % 2 ? 0x7D : 0x7E;
        body[0] = counter;
        body.push_back(0x20);
        return body;
    };
    struct Case
    {
        const char* what;
        unsigned readCap;
        int escapes;
        int wakeUpsPerAnswer;
    };
    const Case cases[] = {
        {"reads of all the line holds, no escapes", 4096, 0, 3},
        {"reads of all the line holds, a few escapes", 4096, 4, 4},
        {"reads of the worker's chunk, a few escapes", 16, 4, 4},
        {"reads of five bytes, a few escapes", 5, 4, 6},
        {"reads of one byte, a few escapes", 1, 4, 7},
        // Each sleep covers the unescaped rest, which falls short by the escapes still to come.
        {"every byte escaped", 4096, 72, 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        constexpr int Answers = 12;
        std::vector<SimTriggerFrameEcu::Bytes> bodies;
        std::vector<SimTriggerFrameEcu::Bytes> answers;
        for (int i = 0; i < Answers; ++i)
        {
            // The fourth answer is shorter than the one before it.
            bodies.push_back(record(static_cast<uint8_t>(i), i == 3 ? 0 : c.escapes, i == 3 ? 12 : 74));
            answers.push_back(SimTriggerFrameEcu::wire(bodies.back()));
        }
        TimedLine line(answers, c.readCap);
        EventRecorder owner;
        TriggerFrameCommunicationController queue(&owner);
        TriggerFrameCommunicationClient client(&queue, &line);
        CommunicationController2 worker(nullptr, &client, &line);
        for (int i = 0; i < Answers; ++i)
            queue.request(TriggerFrameRequest(frameOf({0xA0})));
        std::vector<int> wakeUpsAt;
        size_t received = 0;
        for (int pass = 0; pass < 100000 && received < static_cast<size_t>(Answers); ++pass)
        {
            ASSERT_TRUE(worker.process());
            const size_t now = owner.ofType(wxEVT_TRIGGERFRAME).size();
            if (now != received)
                wakeUpsAt.push_back(line.wakeUps);
            received = now;
        }
        const auto frames = owner.ofType(wxEVT_TRIGGERFRAME);
        ASSERT_EQ(frames.size(), static_cast<size_t>(Answers));
        for (int i = 0; i < Answers; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(frames[i].id, TriggerFrameEvent::FRAME_RECEIVED);
            EXPECT_EQ(bodyOf(*frames[i].frame), Body(bodies[i].begin(), bodies[i].end()));
        }
        // The first answer teaches the length, the short one and the one after it are read by the byte;
        // the others in a few waits instead of one a byte.
        for (int i = 1; i < Answers; ++i)
            if (i != 3 && i != 4)
                EXPECT_LE(wakeUpsAt[i] - wakeUpsAt[i - 1], c.wakeUpsPerAnswer) << "answer " << i;
    }
}

namespace {
/// A run of answer bytes the worker reads off the line at once: the line's pause before its first byte
/// (after the request's last byte, or the run before), and its bytes (0: the rest of the answer).
struct AnswerRun
{
    long pauseMs;
    size_t bytes;
};

struct SilenceCase
{
    const char* name;
    int rate;
    /// Data bytes of the SRAM write asked, and of its answer.
    size_t requestData;
    size_t answerData;
    std::vector<AnswerRun> runs;
    bool doubted;
};

/// Milliseconds `bytes` take on a line of `rate` baud, ten bits a byte.
long wireMs(size_t bytes, int rate)
{
    return static_cast<long>(bytes) * 10 * 1000 / rate;
}

bool identityDoubted(const std::vector<EventRecorder::Record>& events)
{
    return std::any_of(events.begin(), events.end(), [](const EventRecorder::Record& event) {
        return event.text == TriggerFrameCommunicationController::IdentityInDoubt;
    });
}
} // namespace

// The running link doubts who answers only when the line itself fell silent within an answer for 250 ms or
// more: the time a long request or a long answer needs on the wire at a slow rate is no silence, however the
// worker reads the answer off the line (in one wake-up once it is all in, or a few bytes and then the rest).
// Doubted, the next request waits for the ECU's identity; not doubted, it leaves as the answer comes.
TEST(TriggerFrameLinkSilence, OnlyTheLinesSilenceWithinAnAnswerPutsTheEcuInDoubt)
{
    const SilenceCase cases[] = {
        {"ALongRequestAtTheSlowRate", 9600, 240, 2, {{5, 0}}, false},
        {"ALongAnswerAtTheSlowRateReadInTwoPieces", 9600, 2, 300, {{5, 8}, {0, 0}}, false},
        {"ALongAnswerAtTheSlowRateReadAtOnce", 9600, 2, 300, {{5, 0}}, false},
        {"ALongRequestAndAnswerWithAShortPause", 9600, 240, 300, {{10, 100}, {200, 0}}, false},
        {"ASilenceBeforeTheAnswer", 9600, 2, 2, {{300, 0}}, true},
        {"ASilenceWithinTheAnswer", 57600, 2, 40, {{2, 10}, {300, 0}}, true},
        {"ASilenceAfterALongRequest", 9600, 240, 2, {{260, 0}}, true},
    };
    for (const SilenceCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        long now = 0;
        RecordingTransport line;
        EventRecorder owner;
        TriggerFrameCommunicationController link(&owner);
        link.setClock([&now] { return now; });
        TriggerFrameCommunicationClient pump(&link, &line);
        pump.setSleepTime(0);
        pump.setLine(row.rate, 10);
        link.identityMatched("v1.1_u482913");

        SimTriggerFrameEcu::Bytes write(row.requestData, 0x11);
        write.push_back(0xFB);
        link.request(TriggerFrameRequest(frameOf(Body(write.begin(), write.end())), 5000, 1));
        link.request(TriggerFrameRequest(frameOf({0xA0})));
        unsigned char buffer[CommunicationControllerClient::MaxWriteLength];
        int length = 0;
        pump.write(buffer, length);
        ASSERT_EQ(static_cast<size_t>(length), SimTriggerFrameEcu::wire(write).size());

        SimTriggerFrameEcu::Bytes answerBody(row.answerData, 0x22);
        answerBody.push_back(0x7B);
        const SimTriggerFrameEcu::Bytes answer = SimTriggerFrameEcu::wire(answerBody);
        now = wireMs(static_cast<size_t>(length), row.rate);
        size_t fed = 0;
        for (const AnswerRun& run : row.runs)
        {
            const size_t bytes = run.bytes == 0 ? answer.size() - fed : run.bytes;
            now += run.pauseMs + wireMs(bytes, row.rate);
            for (size_t i = fed; i < fed + bytes; ++i)
            {
                unsigned char b = answer[i];
                pump.read(&b, 1);
            }
            fed += bytes;
        }
        const std::vector<EventRecorder::Record> events = owner.take();
        EXPECT_EQ(identityDoubted(events), row.doubted);
        EXPECT_EQ(line.writes.size(), row.doubted ? 0u : 1u)
            << "the request queued behind the answer "
            << (row.doubted ? "left before" : "did not leave after") << " the ECU was asked who it is";
    }
}

namespace {
struct DetailsGapCase
{
    const char* name;
    /// The answer (of the four details, in the order asked) the line falls silent before and after which
    /// another ECU answers; -1: no gap.
    int gapBefore;
};
} // namespace

// The ECU's details are four answers: when the line falls silent within them (a cable moved to another car
// while they are read), those before the gap are of one ECU and those after of the other. The read names
// neither: it is made again whole, and the identity told is the one ECU's that answers all four.
TEST(TriggerFrameLinkSilence, AGapWithinTheEcusDetailsHasThemReadAgainWhole)
{
    const DetailsGapCase cases[] = {
        {"NoGap", -1},
        {"AGapBeforeTheCompilationTime", 1},
        {"AGapBeforeTheSignature", 3},
    };
    const unsigned char asked[] = {3, 2, 5, 4};
    const auto detailsOf = [](const std::string& serial) {
        return std::map<int, std::string>{
            {3, serial}, {2, "2011-11-24 15:15"}, {5, "QUOR v1.1.98"}, {4, "QuorK7 board, 1.2.38"}};
    };
    for (const DetailsGapCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        long now = 0;
        RecordingTransport line;
        EventRecorder owner;
        TriggerFrameCommunicationController link(&owner);
        link.setClock([&now] { return now; });
        TriggerFrameCommunicationClient pump(&link, &line);
        pump.setSleepTime(0);
        pump.setLine(57600, 10);
        // A new connection: no ECU is known yet.
        link.awaitIdentity();
        FirmwareInfoHandler handler(&link, &owner);
        handler.fetchFirmwareInfo();

        std::vector<wxString> told;
        size_t sent = 0;
        // Answers one request each; `from` gives the details of the ECU that answers the i-th.
        const auto answerFour = [&](const std::function<std::string(int)>& from, int gapBefore) {
            for (int i = 0; i < 4; ++i)
            {
                // The next request goes as the answer before it comes in, or when the link writes.
                if (line.writes.size() == sent)
                {
                    unsigned char buffer[CommunicationControllerClient::MaxWriteLength];
                    int length = 0;
                    pump.write(buffer, length);
                    if (length > 0)
                        line.writes.emplace_back(buffer, buffer + length);
                }
                ASSERT_GT(line.writes.size(), sent) << "details request " << i << " not sent";
                ASSERT_EQ(line.writes[sent++].front(), asked[i]) << "details request " << i;
                now += 2 + (i == gapBefore ? 300 : 0);
                const std::string text = detailsOf(from(i))[asked[i]];
                SimTriggerFrameEcu::Bytes body(text.begin(), text.end());
                body.push_back(asked[i]);
                body.push_back(0x72);
                for (unsigned char b : SimTriggerFrameEcu::wire(body))
                    pump.read(&b, 1);
                // The handler's own event is posted as it takes the last answer: a second round sees it.
                for (const EventRecorder::Record& event : owner.take())
                    if (event.type == wxEVT_TRIGGERFRAME && event.id == TriggerFrameEvent::FRAME_RECEIVED)
                        handler.onReceiveTriggerFrame(event.frame);
                for (const EventRecorder::Record& event : owner.take())
                {
                    if (event.type == wxEVT_GENERAL && event.text == "FirmwareInfoFetched")
                    {
                        auto* info = wxDynamicCast(event.object, FirmwareInfo);
                        told.push_back(info ? info->getSerialNumber() : wxString("?"));
                        delete event.object;
                    }
                }
            }
        };
        answerFour(
            [&](int i) { return row.gapBefore >= 0 && i >= row.gapBefore ? "v1.1_u777001" : "v1.1_u482913"; },
            row.gapBefore);
        if (row.gapBefore < 0)
        {
            EXPECT_EQ(told, std::vector<wxString>({"v1.1_u482913"}));
            continue;
        }
        EXPECT_TRUE(told.empty()) << "details of two ECUs told as one's, its serial number " << told.front();
        // The ECU there now answers the read made again.
        answerFour([](int) { return "v1.1_u777001"; }, -1);
        EXPECT_EQ(told, std::vector<wxString>({"v1.1_u777001"}));
    }
}

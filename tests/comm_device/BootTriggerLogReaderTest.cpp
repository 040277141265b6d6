// The text-menu trigger log reader driven cycle by cycle: chunks, AIM output, restarts and the link
// query (each "Man" answered before the command after it goes), the password prompt (answered once per
// prompt), stop and the baud-rate change.
#include "comm/device/PasswordHelper.h"
#include "comm/device/boot/TriggerLogReader.h"
#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

// Its own namespace: the file-local names (Sink) are common ones, and a unity batch joins this file to
// others.
namespace trigger_log_reader_tests {

namespace {
class Sink : public wxEvtHandler, public TimeoutListener
{
public:
    Sink()
    {
        Bind(wxEVT_RAW_TRIGGER_LOG,
             [this](RawTriggerLogEvent& e) { chunks.push_back(e.GetSharedData()->size()); });
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            texts.push_back(e.GetString().ToStdString());
            ints.push_back(e.GetInt());
        });
        Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) { links.push_back(e.GetId()); });
    }
    void OnTimeout() override { ++timeouts; }
    std::vector<size_t> chunks;
    std::vector<std::string> texts;
    std::vector<int> ints;
    std::vector<int> links;
    int timeouts = 0;
};

/// Runs without real pauses: the clients' sleeps return at once.
class NoSleep
{
public:
    NoSleep()
    {
        CommunicationClock::install(nullptr, [](unsigned) {});
    }
    ~NoSleep() { CommunicationClock::install(nullptr, nullptr); }
};

std::string sent(TriggerLogReader& reader)
{
    unsigned char buffer[256];
    int length = 0;
    reader.write(buffer, length);
    return std::string(reinterpret_cast<char*>(buffer), size_t(length));
}

void feed(TriggerLogReader& reader, const std::string& bytes)
{
    for (char c : bytes)
    {
        unsigned char byte = static_cast<unsigned char>(c);
        reader.read(&byte, 1);
    }
}

void idle(TriggerLogReader& reader, int cycles)
{
    for (int i = 0; i < cycles; ++i)
        reader.read(nullptr, 0);
}

/// What the menu answers "Man" with.
const std::string ManAnswer = "Man mode";

/// Expects "Man" to go out alone; answers it (or lets it go unanswered when `answer` is empty) and
/// returns the command the reader sends next.
std::string afterMan(TriggerLogReader& reader, const std::string& answer = ManAnswer)
{
    EXPECT_EQ(sent(reader), "Man");
    EXPECT_EQ(sent(reader), "") << "nothing goes before the answer to Man is over";
    if (answer.empty())
        idle(reader, int(TriggerLogReader::ManAnswerIdleCycles));
    else
        feed(reader, answer);
    return sent(reader);
}

/// Lets the log stay silent until the reader queries the link; true when it sent "mxc" after "Man".
bool untilQuery(TriggerLogReader& reader)
{
    for (int i = 0; i < 10; ++i)
    {
        idle(reader, 100);
        std::string next = sent(reader);
        if (next == "mde00")
            next = sent(reader); // the silent log is stopped before the restart
        if (next.empty())
            next = sent(reader); // the sixth restart turns into the query without sending
        if (next != "Man")
            continue;
        feed(reader, ManAnswer);
        if (sent(reader) == "mxc")
            return true;
    }
    return false;
}

/// A 5-byte AIM record starting at the byte before the marker.
std::string aimRecord(unsigned char first)
{
    const unsigned char a = first, b = 0xA3, c = 0x10, d = 0x20;
    return std::string{char(a), char(b), char(c), char(d), char((a + b + c + d) & 0xFF)};
}
} // namespace

TEST(BootTriggerLogReader, LogBytesArePostedInChunks)
{
    NoSleep noSleep;
    Sink sink;
    TriggerLogReader reader(&sink, &sink);
    EXPECT_EQ(sent(reader), "mde40");
    feed(reader, std::string(128, 'x'));
    feed(reader, std::string(27, 'y'));
    idle(reader, 99);
    runEventLoopFor(10);
    EXPECT_EQ(sink.chunks, std::vector<size_t>({128}));
    idle(reader, 1);
    EXPECT_EQ(reader.getState(), TriggerLogReader::RESUME_LOG);
    // The start command is repeated at most every two seconds.
    EXPECT_EQ(sent(reader), "");
    runEventLoopFor(10);
    EXPECT_EQ(sink.chunks, std::vector<size_t>({128, 27}));
}

TEST(BootTriggerLogReader, AimOutputIsDroppedAndTheLogRestarted)
{
    NoSleep noSleep;
    for (int records : {2, 3})
    {
        Sink sink;
        TriggerLogReader reader(&sink, &sink);
        sent(reader);
        std::string chunk = "\xA3";
        for (int i = 0; i < records; ++i)
            chunk += aimRecord(static_cast<unsigned char>(i));
        chunk.resize(128, '\0');
        feed(reader, chunk);
        runEventLoopFor(10);
        if (records == 2)
            EXPECT_EQ(sink.chunks, std::vector<size_t>({128}));
        else
        {
            EXPECT_TRUE(sink.chunks.empty());
            EXPECT_EQ(sent(reader), "mde00") << "the log is stopped before it starts again";
            EXPECT_EQ(afterMan(reader), "mde40");
        }
    }
}

TEST(BootTriggerLogReader, SilenceRestartsFiveTimesThenQueriesTheLink)
{
    NoSleep noSleep;
    Sink sink;
    TriggerLogReader reader(&sink, &sink);
    EXPECT_EQ(sent(reader), "mde40");
    for (int i = 0; i < 5; ++i)
    {
        idle(reader, 100);
        EXPECT_EQ(sent(reader), "mde00") << "the silent log is stopped before it starts again";
        EXPECT_EQ(afterMan(reader), "mde40");
    }
    idle(reader, 100);
    EXPECT_EQ(sent(reader), "mde00");
    EXPECT_EQ(sent(reader), "");
    EXPECT_EQ(afterMan(reader), "mxc");
    idle(reader, 101);
    EXPECT_EQ(reader.getState(), TriggerLogReader::RESTART);
    runEventLoopFor(10);
    EXPECT_EQ(sink.links, std::vector<int>({CommunicationEvent::COMMUNICATION_ERROR}));
}

// A reader told the ECU it records asks its serial number through the menu after the log went silent, before
// anything else goes: behind a port kept open another unit may answer, and neither the silent log's stop nor
// its start again, nor a stop the user asks then, may reach that unit's logger. The same unit has its log
// stopped and started again (or stopped, for the user's stop); another ends the reader with nothing more
// sent. What comes ahead of the serial (a late end of the menu's answer, bytes an adapter held) does not
// hide it; no answer sends no start, and no stop.
TEST(BootTriggerLogReader, AfterASilenceNothingGoesBeforeTheSerialIsRead)
{
    struct Case
    {
        const char* name;
        const char* answer;
        /// The user's stop asked once the log went silent (else the reader restarts the log on its own).
        bool stopAsked;
        /// What the reader sends after the serial's answer, until it sends nothing more or asks again.
        std::vector<std::string> then;
        bool finished;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"the same unit", "v1.1_u482913", false, {"mde00", "mde40"}, false, {}},
        {"the same unit after a line end and held bytes",
         "\r\nMan modev1.1_u482913",
         false,
         {"mde00", "mde40"},
         false,
         {}},
        {"another unit", "v1.1_u777001", false, {""}, true, {"TRIGGER_LOG_ANOTHER_ECU"}},
        {"no answer", "", false, {"Man"}, false, {}},
        {"the user's stop, the same unit",
         "v1.1_u482913",
         true,
         {"mde00", ""},
         true,
         {"TRIGGER_LOG_STOPPED"}},
        {"the user's stop, another unit", "v1.1_u777001", true, {""}, true, {"TRIGGER_LOG_ANOTHER_ECU"}},
        {"the user's stop, no answer", "", true, {""}, true, {"TRIGGER_LOG_STOPPED"}},
    };
    NoSleep noSleep;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sink sink;
        TriggerLogReader reader(&sink, &sink);
        reader.checkIdentityBeforeRestart("v1.1_u482913");
        EXPECT_EQ(sent(reader), "mde40");
        idle(reader, 100);
        const unsigned stopsBefore = reader.stopsDone();
        if (c.stopAsked)
            reader.stop();
        ASSERT_EQ(afterMan(reader), "mci") << "the serial number is asked first";
        EXPECT_EQ(sent(reader), "") << "nothing goes before the serial number is read";
        if (*c.answer)
            feed(reader, c.answer);
        else
            idle(reader, int(TriggerLogReader::ManAnswerIdleCycles));
        std::vector<std::string> then;
        for (size_t i = 0; i < c.then.size(); ++i)
            then.push_back(sent(reader));
        EXPECT_EQ(then, c.then);
        EXPECT_EQ(reader.isFinished(), c.finished);
        idle(reader, 1); // the worker reads after each send: a stop on the line counts then
        if (c.stopAsked)
            EXPECT_EQ(reader.stopsDone(), stopsBefore + 1) << "the stop asked was not carried out";
        if (c.finished)
        {
            EXPECT_EQ(sent(reader), "") << "sent after the end";
            reader.finish();
        }
        runEventLoopFor(10);
        EXPECT_EQ(sink.texts, c.told);
        EXPECT_EQ(sink.timeouts, 0);
        if (!c.finished && !*c.answer)
        {
            // Unanswered, the next restart asks again; the start never goes.
            feed(reader, ManAnswer);
            EXPECT_EQ(sent(reader), "mci");
        }
    }
}

// Only the answer to "mxc" tells how the link stands; the answer to "Man" before it is never taken for it.
TEST(BootTriggerLogReader, TheLinkCheckReadsTheAnswerToMxcAlone)
{
    NoSleep noSleep;
    const std::string Banner = "Yes, menu and comm worx\r\n";
    struct Case
    {
        const char* name;
        std::string manAnswer;
        std::string mxcAnswer;
        int reported;
    };
    const Case cases[] = {
        {"the menu banner", ManAnswer, Banner, CommunicationEvent::TRIGGER_LOG_NO_DATA},
        {"no answer to Man", "", Banner, CommunicationEvent::TRIGGER_LOG_NO_DATA},
        {"another text", ManAnswer, std::string(25, 'z'), CommunicationEvent::TRIGGER_LOG_STRANGE_REPLY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sink sink;
        TriggerLogReader reader(&sink, &sink);
        sent(reader);
        for (int i = 0; i < 5; ++i)
        {
            idle(reader, 100);
            ASSERT_EQ(sent(reader), "mde00");
            ASSERT_EQ(afterMan(reader), "mde40");
        }
        idle(reader, 100);
        ASSERT_EQ(sent(reader), "mde00");
        sent(reader);
        ASSERT_EQ(afterMan(reader, c.manAnswer), "mxc");
        feed(reader, c.mxcAnswer);
        EXPECT_EQ(reader.getState(), TriggerLogReader::RESTART);
        runEventLoopFor(10);
        EXPECT_EQ(sink.links, std::vector<int>({c.reported}));
        EXPECT_EQ(afterMan(reader), "mde40") << "the restarts begin again";
    }
}

// Against a menu that answers "Man" and sends no log bytes, the reader restarts the silent log, queries the
// link and restarts again; a stop may come at any pass of that. Whenever it comes, each start the reader
// sent is followed by a stop before the next start and before the reader ends, so no start is left
// running on the ECU.
TEST(BootTriggerLogReader, EveryStartItSentIsStoppedWheneverTheStopComes)
{
    NoSleep noSleep;
    // Five restarts and the link query take about 700 passes.
    for (int stopAt = 1; stopAt < 900; ++stopAt)
    {
        SCOPED_TRACE(stopAt);
        Sink sink;
        TriggerLogReader reader(&sink, &sink);
        std::vector<std::string> switches;
        int pass = 0;
        for (; pass < 5000 && !reader.isFinished(); ++pass)
        {
            if (pass == stopAt)
                reader.stop();
            const std::string command = sent(reader);
            if (command == "mde40" || command == "mde00")
                switches.push_back(command);
            if (command == "Man")
                feed(reader, ManAnswer);
            else if (command == "mxc")
                feed(reader, "Yes, menu and comm worx\r\n");
            else
                idle(reader, 1);
        }
        ASSERT_TRUE(reader.isFinished()) << "the stop ends the reader";
        bool on = false;
        for (const std::string& command : switches)
        {
            EXPECT_NE(on, command == "mde40") << "a start while the log was on, or a stop while it was off";
            on = command == "mde40";
        }
        EXPECT_FALSE(on) << "the last start was never stopped";
        ASSERT_FALSE(testing::Test::HasFailure());
    }
}

TEST(BootTriggerLogReader, ThePasswordPromptIsAnsweredOncePerPrompt)
{
    NoSleep noSleep;
    DirHelper::Scope scope;
    TempDir dir;
    DirHelper::SetPath(DH_CONFIG, dir.path());
    const unsigned password = PasswordScheme::passwordFor(0x1234);
    dir.write("password.txt", "123456=" + wxString::Format("%08X", password).ToStdString() + "\n");
    wxString answer;
    ASSERT_EQ(PasswordHelper::checkPassword("123456", &answer), PasswordHelper::PASSWORD_OK);

    Sink sink;
    TriggerLogReader reader(&sink, &sink);
    sent(reader);
    ASSERT_TRUE(untilQuery(reader));
    feed(reader, "BAD pw\r\nv1.2_u123456");
    EXPECT_EQ(sent(reader), (answer.Upper() + ".").ToStdString());
    feed(reader, "pwOK");
    EXPECT_EQ(sent(reader), "");
    EXPECT_EQ(sent(reader), "mde40");

    // The next link query gets an ordinary reply: no password goes out again.
    ASSERT_TRUE(untilQuery(reader));
    feed(reader, std::string(25, 'z'));
    EXPECT_EQ(reader.getState(), TriggerLogReader::RESTART);
    EXPECT_EQ(afterMan(reader), "mde40");

    // A serial the store does not hold ends the log.
    ASSERT_TRUE(untilQuery(reader));
    feed(reader, "BAD pw\r\nv1.2_u654321");
    ASSERT_TRUE(reader.isFinished());
    reader.finish();
    runEventLoopFor(10);
    EXPECT_EQ(sink.texts, std::vector<std::string>({"TRIGGER_LOG_BADPASS"}));
}

TEST(BootTriggerLogReader, StopAndBaudRateChange)
{
    NoSleep noSleep;
    {
        Sink sink;
        TriggerLogReader reader(&sink, &sink);
        sent(reader);
        reader.stop();
        EXPECT_EQ(sent(reader), "mde00");
        ASSERT_TRUE(reader.isFinished());
        reader.finish();
        runEventLoopFor(10);
        EXPECT_EQ(sink.texts, std::vector<std::string>({"TRIGGER_LOG_STOPPED"}));
    }
    for (const auto& c : std::vector<std::pair<int, std::string>>{{115200, "mcB08"}, {9600, "mcB68"}})
    {
        Sink sink;
        TriggerLogReader reader(&sink, &sink);
        sent(reader);
        reader.changeBaudrate(c.first);
        EXPECT_EQ(sent(reader), "mde00");
        idle(reader, 1000);
        EXPECT_EQ(sent(reader), "");
        idle(reader, 1);
        EXPECT_EQ(sent(reader), c.second);
        feed(reader, "xxOK\r");
        ASSERT_TRUE(reader.isFinished());
        reader.finish();
        runEventLoopFor(10);
        EXPECT_EQ(sink.texts, std::vector<std::string>({"BAUDRATE_CHANGED"}));
        EXPECT_EQ(sink.ints, std::vector<int>({c.first}));
        EXPECT_EQ(sink.timeouts, 0);
    }
    Sink sink;
    TriggerLogReader reader(&sink, &sink);
    sent(reader);
    reader.changeBaudrate(57600);
    sent(reader);
    idle(reader, 1001);
    EXPECT_EQ(sent(reader), "mcB10");
    idle(reader, 1001);
    runEventLoopFor(10);
    EXPECT_EQ(sink.ints, std::vector<int>({-1}));
}

// A rate no divisor byte can carry is never sent; the owner waiting for the rate still hears it failed.
TEST(BootTriggerLogReader, ARateThatCannotBeSetIsReportedAsNotChanged)
{
    NoSleep noSleep;
    // Above 500000 baud the divisor is 0; at 3891 baud and below it no longer fits a byte.
    for (int rate : {1000000, 3000})
    {
        SCOPED_TRACE(rate);
        Sink sink;
        TriggerLogReader reader(&sink, &sink);
        sent(reader);
        reader.changeBaudrate(rate);
        EXPECT_EQ(sent(reader), "mde00");
        idle(reader, 1001);
        EXPECT_EQ(sent(reader), "");
        ASSERT_TRUE(reader.isFinished());
        reader.finish();
        ASSERT_TRUE(runEventLoopUntil([&] { return !sink.texts.empty(); }, 20000));
        runEventLoopFor(10);
        EXPECT_EQ(sink.texts, std::vector<std::string>({"BAUDRATE_CHANGED"}));
        EXPECT_EQ(sink.ints, std::vector<int>({-1}));
        EXPECT_EQ(sink.timeouts, 0);
    }
}

} // namespace trigger_log_reader_tests

// Response recognizers and AIM dash records: completion points, received data, and the resets; a
// recognizer on a worker's thread leaves nothing of the window library's behind.
#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "comm/packets/AIMPackets.h"
#include "comm/packets/Recognizers.h"
#include "common/ProcessBase.h"

namespace {
/// Feeds the bytes and returns the (1-based) positions at which feed returned true.
std::vector<size_t> completions(IRecognizer& recognizer, const std::string& bytes)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (recognizer.feed(bytes[i]))
            at.push_back(i + 1);
    return at;
}

std::string dataOf(IRecognizer& recognizer)
{
    std::unique_ptr<TxData> data(recognizer.getReceivedData());
    return data ? std::string(reinterpret_cast<const char*>(data->data), data->size) : "<null>";
}

using Positions = std::vector<size_t>;
} // namespace

TEST(Recognizers, LengthAndRange)
{
    LengthRecognizer length(8);
    EXPECT_EQ(completions(length, "abcdefghij"), (Positions{8, 9, 10}));
    EXPECT_EQ(dataOf(length), "abcdefgh");
    length.reset();
    EXPECT_EQ(dataOf(length), "");

    RangeRecognizer range(23, 26);
    EXPECT_EQ(completions(range, std::string(22, 'r')), Positions{});
    EXPECT_EQ(dataOf(range), "") << "fewer than min bytes: empty data";
    EXPECT_EQ(completions(range, "rr"), Positions{});
    EXPECT_EQ(dataOf(range), std::string(24, 'r'));
    EXPECT_EQ(completions(range, "rrrr"), (Positions{2, 3, 4}));
    EXPECT_EQ(dataOf(range), std::string(26, 'r'));
}

TEST(Recognizers, StringLiterals)
{
    struct Case
    {
        const char* literal;
        std::string bytes;
        Positions at;
    };
    const Case cases[] = {
        {"pwOK", "xpwOK", {5}}, {"pwOK", "ppwOK", {5}}, {"pwOK", "pwOKpwOK", {4, 8}},
        {"ab", "aab", {3}},     {"aab", "aaab", {4}},   {"abab", "abababab", {4, 8}},
        {"OK", "O\xCFK", {}},
    };
    for (const Case& c : cases)
    {
        StringRecognizer recognizer(c.literal);
        EXPECT_EQ(completions(recognizer, c.bytes), c.at) << c.literal << " in " << c.bytes;
        EXPECT_EQ(recognizer.getReceivedData(), nullptr);
    }
    StringRecognizer partial("pwOK");
    completions(partial, "pw");
    partial.reset();
    EXPECT_EQ(completions(partial, "OK"), Positions{});
}

TEST(Recognizers, FirmwareVersions)
{
    struct Case
    {
        std::string bytes;
        Positions at;
        const char* version;
    };
    const Case cases[] = {
        {"v1.2.23", {7}, "1.2.23"},     {"v1.2.3 x", {7, 8}, "1.2.3"},   {"12.3.4 ", {7}, "12.3.4"},
        {"fw 1.12.5;", {10}, "1.12.5"}, {"20261.2.3;", {10}, "261.2.3"}, {"1.2x3.4.5 ", {10}, "3.4.5"},
        {"1..2.3", {}, "2.3"},
    };
    for (const Case& c : cases)
    {
        FirmwareVersionRecognizer recognizer;
        EXPECT_EQ(completions(recognizer, c.bytes), c.at) << c.bytes;
        EXPECT_EQ(dataOf(recognizer), c.version) << c.bytes;
    }
}

TEST(Recognizers, SerialNumbers)
{
    SerialRecognizer serial(20);
    const std::string banner = "k7 A1.2_B123456 ok..";
    EXPECT_EQ(completions(serial, banner + "zz"), (Positions{20, 21, 22}));
    EXPECT_EQ(dataOf(serial), "A1.2_B123456");
    serial.reset();
    completions(serial, std::string(20, '-'));
    EXPECT_EQ(dataOf(serial), "A1.2_B123456") << "the serial stays across a reset";

    SerialRecognizer none(5);
    completions(none, "hello");
    EXPECT_EQ(dataOf(none), "");
}

TEST(Recognizers, RegularExpressions)
{
    RegExRecognizer refusal("BAD pw\r\n(\\w{1}\\d{1}.\\d{1}_\\w{1}\\d{6})");
    const std::string answer = "BAD pw\r\nA1.2_B123456";
    EXPECT_EQ(completions(refusal, "noise " + answer), (Positions{6 + answer.size()}));
    EXPECT_EQ(dataOf(refusal), "A1.2_B123456");
    refusal.reset();
    EXPECT_EQ(refusal.getIncomingString(), "");

    // A device that never stops talking does not grow the text without bound, and a late answer is
    // still recognised.
    RegExRecognizer bounded("BAD pw\r\n(\\w{1}\\d{1}.\\d{1}_\\w{1}\\d{6})");
    EXPECT_EQ(completions(bounded, std::string(100000, 'x')), Positions{});
    EXPECT_LE(bounded.getIncomingString().length(), RegExRecognizer::MAX_INCOMING);
    EXPECT_EQ(completions(bounded, answer), Positions{answer.size()});

    RegExRecognizer broken("(unclosed");
    EXPECT_EQ(completions(broken, "(unclosed"), Positions{});
    EXPECT_EQ(broken.getRE(), "(unclosed");
}

TEST(Recognizers, RegularExpressionPositions)
{
    RegExpRecognizerFsm upgrade("(v)(\\d{1})(.)(\\d{1})(.{21})");
    EXPECT_EQ(upgrade.getPositionCount(), 25u);
    const std::string answer = "v1.7" + std::string(21, '#');
    EXPECT_EQ(completions(upgrade, answer + "more"), Positions{25});
    EXPECT_EQ(dataOf(upgrade), answer);

    upgrade.reset();
    EXPECT_EQ(completions(upgrade, "xv1.7"), Positions{});
    EXPECT_EQ(dataOf(upgrade), "v1.7");
    upgrade.reset();
    EXPECT_EQ(completions(upgrade, "vv1.7"), Positions{}) << "a mismatching byte is not a new start";
    EXPECT_EQ(dataOf(upgrade), "");

    EXPECT_EQ(RegExpRecognizerFsm("(a{x})(b)").getPositionCount(), 1u);
    EXPECT_EQ(RegExpRecognizerFsm("(.{99999999})").getPositionCount(), RegExpRecognizerFsm::MAX_POSITIONS);
    RegExpRecognizerFsm empty("");
    EXPECT_EQ(completions(empty, "abc"), Positions{});
}

TEST(Recognizers, ResponseStepsOwnTheirParts)
{
    ResponseRecognizer step(3, new TxData("Q"), new LengthRecognizer(2), 10);
    EXPECT_EQ(completions(step, "ab"), Positions{2});
    EXPECT_EQ(dataOf(step), "ab");
    step.m_idleCounter = 4;
    step.reset();
    EXPECT_EQ(step.m_idleCounter, 0);
    EXPECT_EQ(dataOf(step), "");
    EXPECT_EQ(step.m_command->size, 1u);
    EXPECT_FALSE(step.isTimedout());
}

TEST(AIMPackets, RecordsBothWays)
{
    const unsigned char payload[] = {5, 0x03, 0xE8};
    unsigned char record[5] = {};
    EXPECT_TRUE(VEZA2AIMConverter::Convert(VEZAPacket(0, 145, 3, payload, 0), record));
    EXPECT_EQ(std::vector<unsigned char>(record, record + 5),
              (std::vector<unsigned char>{5, 0xA3, 3, 0xE8, 0x93}));

    unsigned char untouched[5] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(VEZA2AIMConverter::Convert(VEZAPacket(0, 7, 3, payload, 0), untouched));
    EXPECT_FALSE(VEZA2AIMConverter::Convert(VEZAPacket(0, 145, 2, payload, 0), untouched));
    EXPECT_EQ(untouched[0], 1);

    struct Case
    {
        std::vector<unsigned char> bytes;
        std::vector<int> results;
    };
    const Case cases[] = {
        {{0x05, 0xA3, 0x03, 0xE8, 0x93}, {0, 2, 3, 4, 5}},
        {{0x05, 0xA3, 0x03, 0xE8, 0x94}, {0, 2, 3, 4, 6}},
        {{0x07, 0x05, 0xA3, 0x03, 0xE8, 0x93}, {0, 0, 2, 3, 4, 5}},
        {{0x05, 0xA3, 0xA3, 0xA3, 0xEE}, {0, 2, 3, 4, 5}},
    };
    for (const Case& c : cases)
    {
        FSMAIM fsm;
        std::vector<int> results;
        for (unsigned char b : c.bytes)
            results.push_back(fsm.feed(b));
        EXPECT_EQ(results, c.results);
    }
    FSMAIM fsm;
    for (unsigned char b : {0x05, 0xA3, 0x03, 0xE8, 0x93})
        fsm.feed(b);
    EXPECT_EQ(fsm.getPacket().channel, 5);
    EXPECT_EQ(fsm.getPacket().value, 1000);

    AIMRecognizer recognizer;
    EXPECT_EQ(completions(recognizer, std::string("\x07\x05\xA3\x03\xE8\x93\x05\xA3\x03\xE8\x94", 11)),
              Positions{6});
}

TEST(Recognizers, TriggerFramesButNotErrorFrames)
{
    // Wire forms: body, CRC-16/MODBUS low byte first, end byte 0x7E.
    const std::vector<unsigned char> error = {0x02, 0x7F, 0x41, 0x30, 0x7E};
    const std::vector<unsigned char> good = {0xA0, 0xBF, 0x38, 0x7E};
    TriggerFrameRecognizer recognizer;
    bool done = false;
    for (unsigned char b : error)
        done = recognizer.feed(static_cast<char>(b));
    EXPECT_FALSE(done);
    for (unsigned char b : good)
        done = recognizer.feed(static_cast<char>(b));
    EXPECT_TRUE(done);
    EXPECT_EQ(recognizer.getReceivedData(), nullptr);

    const std::vector<unsigned char> badCrc = {0xA0, 0xBF, 0x39, 0x7E};
    done = false;
    for (unsigned char b : badCrc)
        done = recognizer.feed(static_cast<char>(b)) || done;
    EXPECT_FALSE(done);
}

namespace {
/// A worker's steps as the link's password check takes them: a prompt recognizer made and fed on the
/// worker's own thread, then the job ends.
class PromptOnAWorker : public ProcessBase
{
public:
    ~PromptOnAWorker() override { stopForDestruction(); }
    bool process() override
    {
        RegExRecognizer prompt("BAD pw\r\n(\\w{1}\\d{1}.\\d{1}_\\w{1}\\d{6})");
        for (char c : std::string("BAD pw\r\nA1.2_b123456"))
            matched = prompt.feed(c) || matched;
        return false;
    }
    std::atomic<bool> matched{false};
};

/// The heap in use over every arena of the process.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}
} // namespace

// The window library keeps about 1.5 KB of log state for each thread that silences its log, and frees it
// only for threads it made itself: the recognizers silenced it on the link's worker, so every start of a
// worker left that much behind for good.
TEST(Recognizers, AWorkerThatMatchesAPromptLeavesNothingBehind)
{
    auto runWorkers = [](int count) {
        for (int i = 0; i < count; ++i)
        {
            PromptOnAWorker job;
            job.start(50);
            for (int wait = 0; wait < 20000 && !job.hasEnded(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(job.hasEnded());
            ASSERT_TRUE(job.matched);
        }
    };
    // The first runs make what lives as long as the program (the library's own tables).
    runWorkers(20);
    const size_t before = heapInUse();
    runWorkers(200);
    const size_t after = heapInUse();
    EXPECT_LT(after, before + 64 * 1024) << "grew by " << (after - before) << " bytes over 200 workers";
}

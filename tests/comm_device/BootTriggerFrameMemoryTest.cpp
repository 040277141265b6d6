// Memory writes and EEPROM reads over trigger frames, fed with answers framed by the simulated ECU's own
// encoder: chunking, escaping, progress, answer checks, time-outs, and the EEPROM answer length checks.
#include "comm/device/boot/TriggerFrameMemoryClients.h"
#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "common/wxVariantHash.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SimTriggerFrameEcu.h"

#include <gtest/gtest.h>

namespace {
using Bytes = std::vector<uint8_t>;

class Sink : public wxEvtHandler
{
public:
    Sink()
    {
        Bind(wxEVT_TRIGGERFRAMEWRITER, [this](TriggerFrameWriterEvent& e) {
            codes.push_back(e.GetResponseCode());
            if (e.GetResponseCode() == 0)
                progress.push_back(e.GetValues()["progress"].GetDouble());
        });
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            texts.push_back(e.GetString().ToStdString());
            if (e.GetString() == "EEPROM_DL_PROGRESS")
                progress.push_back(e.GetDouble());
        });
        Bind(wxEVT_EEPROM_RAWDATA, [this](EepromRawDataEvent& e) { image = *e.GetSharedData(); });
    }
    std::vector<int> codes;
    std::vector<double> progress;
    std::vector<std::string> texts;
    Bytes image;
};

Bytes sent(CommunicationControllerClient& client)
{
    unsigned char buffer[256];
    int length = 0;
    client.write(buffer, length);
    return Bytes(buffer, buffer + length);
}

void feed(CommunicationControllerClient& client, const Bytes& bytes)
{
    for (uint8_t b : bytes)
    {
        unsigned char byte = b;
        client.read(&byte, 1);
    }
}

/// The unescaped body of one request on the wire (its CRC checked by the simulator's decoder).
Bytes body(const Bytes& wire)
{
    Bytes out;
    bool escape = false;
    for (size_t i = 0; i + 1 < wire.size(); ++i)
    {
        if (wire[i] == 0x7D)
        {
            escape = true;
            continue;
        }
        out.push_back(escape ? uint8_t(wire[i] ^ 0x20) : wire[i]);
        escape = false;
    }
    EXPECT_EQ(wire.back(), 0x7E);
    const Bytes data(out.begin(), out.end() - 2);
    EXPECT_EQ(SimTriggerFrameEcu::crc(data), uint16_t(out[out.size() - 2] | out.back() << 8));
    return data;
}
} // namespace

TEST(BootTriggerFrameWriter, BlockGoesOutInConfirmedChunks)
{
    auto data = std::make_shared<std::vector<unsigned char>>(33);
    for (size_t i = 0; i < data->size(); ++i)
        (*data)[i] = static_cast<unsigned char>(0x70 + i);
    Sink sink;
    TriggerFrameWriterClient client(data, 33, 0x0100, 249, &sink);
    client.setProgressEventHandler(&sink);
    unsigned address = 0x0100;
    for (unsigned chunk : {16u, 16u, 1u})
    {
        const Bytes request = body(sent(client));
        ASSERT_EQ(request.size(), chunk + 3);
        EXPECT_EQ(Bytes(request.begin(), request.begin() + chunk),
                  Bytes(data->begin() + (address - 0x100), data->begin() + (address - 0x100) + chunk));
        EXPECT_EQ(request[chunk], address >> 8);
        EXPECT_EQ(request[chunk + 1], address & 0xFF);
        EXPECT_EQ(request[chunk + 2], 249);
        feed(client,
             SimTriggerFrameEcu::wire({uint8_t(address >> 8), uint8_t(address), uint8_t(chunk), 121}));
        address += chunk;
    }
    ASSERT_TRUE(client.isFinished());
    client.finish();
    runEventLoopFor(20);
    EXPECT_EQ(sink.codes, std::vector<int>({0, 0, TriggerFrameWriterClient::DONE}));
    ASSERT_EQ(sink.progress.size(), 2u);
    EXPECT_NEAR(sink.progress[0], 48.48, 0.01);
    EXPECT_NEAR(sink.progress[1], 96.97, 0.01);
}

TEST(BootTriggerFrameWriter, BadAnswersEndTheWrite)
{
    struct Case
    {
        const char* name;
        Bytes answer;
        int code;
    };
    const std::vector<Case> cases = {
        {"wrong type", {0x00, 0x10, 15, 120}, TriggerFrameWriterClient::BAD_RESPONSE_ID},
        {"short", {0x10, 121}, TriggerFrameWriterClient::SHORT_RESPONSE},
        {"count differs", {0x00, 0x10, 15, 121}, TriggerFrameWriterClient::BAD_LENGTH},
        {"address differs", {0x00, 0x11, 16, 121}, TriggerFrameWriterClient::BAD_ADDRESS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto data = std::make_shared<std::vector<unsigned char>>(32, 0x7E);
        TriggerFrameWriterClient client(data, 32, 0x0010, 249, nullptr);
        const Bytes wire = sent(client);
        // 0x7E data bytes go out escaped.
        EXPECT_EQ(std::count(wire.begin(), wire.end(), 0x7E), 1);
        feed(client, SimTriggerFrameEcu::wire(c.answer));
        EXPECT_EQ(client.getState(), c.code);
    }
}

TEST(BootTriggerFrameWriter, CrcErrorsAndSilence)
{
    auto data = std::make_shared<std::vector<unsigned char>>(16, 1);
    const Bytes good = SimTriggerFrameEcu::wire({0x00, 0x00, 16, 121});
    const Bytes bad = SimTriggerFrameEcu::wire({0x00, 0x00, 16, 121}, 0x1234);
    {
        TriggerFrameWriterClient client(data, 16, 0, 249, nullptr);
        sent(client);
        feed(client, bad);
        feed(client, bad);
        feed(client, good);
        EXPECT_EQ(client.getState(), TriggerFrameWriterClient::DONE);
    }
    {
        TriggerFrameWriterClient client(data, 16, 0, 249, nullptr);
        sent(client);
        feed(client, bad);
        feed(client, bad);
        feed(client, bad);
        EXPECT_EQ(client.getState(), TriggerFrameWriterClient::TIMED_OUT);
    }
    {
        TriggerFrameWriterClient client(data, 16, 0, 249, nullptr);
        sent(client);
        for (int i = 0; i < 999; ++i)
            client.read(nullptr, 0);
        EXPECT_FALSE(client.isFinished());
        client.read(nullptr, 0);
        EXPECT_EQ(client.getState(), TriggerFrameWriterClient::TIMED_OUT);
    }
}

namespace {
Bytes eepromByte(unsigned address)
{
    return {static_cast<uint8_t>(address * 7 + 3)};
}

/// The ECU's answer to a read of `unit`: `count` bytes from the unit's address, two echo bytes, the type.
Bytes eepromAnswer(unsigned unit, unsigned count)
{
    Bytes answer;
    for (unsigned i = 0; i < count; ++i)
        answer.push_back(eepromByte(unit * 16 + i)[0]);
    answer.push_back(uint8_t(unit));
    answer.push_back(0);
    answer.push_back(117);
    return SimTriggerFrameEcu::wire(answer);
}
} // namespace

TEST(BootEepromReader, WholeEepromInRequestOrder)
{
    for (unsigned lastCount : {16u, 240u})
    {
        Sink sink;
        EepromReaderTFFormat reader(&sink);
        std::vector<unsigned> units;
        while (!reader.isFinished())
        {
            const Bytes request = body(sent(reader));
            ASSERT_EQ(request.size(), 2u);
            EXPECT_EQ(request[1], 245);
            units.push_back(request[0]);
            feed(reader, eepromAnswer(request[0], request[0] == 255 ? lastCount : 240));
        }
        reader.finish();
        runEventLoopFor(20);
        EXPECT_EQ(units.size(), 18u);
        EXPECT_EQ(units.back(), 255u);
        EXPECT_EQ(reader.getState(), EepromReaderTFFormat::READ_DONE);
        ASSERT_EQ(sink.image.size(), 4096u);
        for (unsigned i = 0; i < 4096; ++i)
            ASSERT_EQ(sink.image[i], eepromByte(i)[0]) << i;
        EXPECT_EQ(sink.progress.size(), 18u);
        EXPECT_DOUBLE_EQ(sink.progress.back(), 100.0);
    }
}

TEST(BootEepromReader, ALateRealtimeRecordBeforeTheFirstAnswerIsPassedOver)
{
    // The realtime poll that had the link just before leaves its last record on the line.
    Bytes record(73, 0x11);
    record.push_back(32);
    Sink sink;
    EepromReaderTFFormat reader(&sink);
    bool first = true;
    while (!reader.isFinished())
    {
        const Bytes request = body(sent(reader));
        ASSERT_EQ(request.size(), 2u);
        if (first)
            feed(reader, SimTriggerFrameEcu::wire(record));
        first = false;
        ASSERT_FALSE(reader.isFinished());
        feed(reader, eepromAnswer(request[0], request[0] == 255 ? 16 : 240));
    }
    reader.finish();
    runEventLoopFor(20);
    EXPECT_EQ(reader.getState(), EepromReaderTFFormat::READ_DONE);
    ASSERT_EQ(sink.image.size(), 4096u);
    EXPECT_EQ(sink.image[0], eepromByte(0)[0]);
}

TEST(BootEepromReader, WrongAnswersAndSilenceFail)
{
    struct Case
    {
        const char* name;
        Bytes answer;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"other type", SimTriggerFrameEcu::wire({0, 0, 121}), "READERROR"},
        {"short answer", eepromAnswer(0, 200), "READERROR"},
        {"long answer", eepromAnswer(0, 241), "READERROR"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sink sink;
        EepromReaderTFFormat reader(&sink);
        sent(reader);
        feed(reader, c.answer);
        ASSERT_TRUE(reader.isFinished());
        reader.finish();
        runEventLoopFor(20);
        EXPECT_TRUE(sink.image.empty());
        EXPECT_EQ(sink.texts.back(), c.text);
    }
    Sink sink;
    EepromReaderTFFormat reader(&sink);
    sent(reader);
    for (int i = 0; i < 1000; ++i)
        reader.read(nullptr, 0);
    EXPECT_FALSE(reader.isFinished());
    reader.read(nullptr, 0);
    reader.finish();
    runEventLoopFor(20);
    EXPECT_EQ(sink.texts, std::vector<std::string>({"TIMEOUT"}));
}

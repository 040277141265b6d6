// The SRAM controller against a scripted ECU: the clients it hands to the link are run here against a
// 64 KiB memory answering with the simulated ECU's own framing; mode switches are recorded, not run.
#include "comm/device/tframe/SRAMTriggerFrameController.h"
#include "comm/device/tframe/EepromCfgHelper.h"
#include "comm/device/tframe/TriggerFrameReaderClient.h"
#include "common/DirHelper.h"
#include "common/LinkEvents.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SimTriggerFrameEcu.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/thread.h>

#include <thread>

namespace {
using Bytes = std::vector<uint8_t>;

/// Unescaped body of one request frame, CRC checked and stripped.
Bytes body(const Bytes& wire)
{
    Bytes out;
    bool escape = false;
    // The loop stops before the last byte, which closes the frame and is not part of the body.
    // 0x7D is dropped and the byte after it is XORed with 0x20, so 7D 5D on the wire becomes 7D.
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
    // At least one data byte must come before the two CRC bytes.
    EXPECT_GE(out.size(), 3u);
    const Bytes data(out.begin(), out.end() - 2);
    // The CRC travels low byte first: trailing bytes 34 12 read as 0x1234. It covers the unescaped
    // bytes, so it can be checked only after the loop above.
    EXPECT_EQ(SimTriggerFrameEcu::crc(data), uint16_t(out[out.size() - 2] | out.back() << 8));
    return data;
}

// Replaces the steps that would touch a real link, so it works with a null device controller. A
// test plays the link's part itself: it runs the collected clients and calls OnDeviceModeSelected
// or OnTimeout by hand.
class ScriptedController : public SRAMTriggerFrameController
{
public:
    explicit ScriptedController(SymbolMgr* symbols) : SRAMTriggerFrameController(nullptr, symbols, nullptr) {}

    // Changed only by the tests. A recorded switch leaves it as it is, so after a simulated switch
    // currentMode() still reports the old mode.
    ECUInfo::EcuMode mode = ECUInfo::MODE_TRIGGER_FRAME;
    // Owns the clients handed over as raw pointers. They stay alive after they finish, until
    // reset() or the end of the controller.
    std::vector<std::unique_ptr<CommunicationControllerClient>> clients;
    std::vector<std::pair<int, int>> switches;
    int detections = 0;
    /// Whether each detection restart ran on the window thread.
    std::vector<bool> detectionsOnTheWindowThread;

protected:
    ECUInfo::EcuMode currentMode() const override { return mode; }
    void runClient(CommunicationControllerClient* client) override { clients.emplace_back(client); }
    void selectMode(ECUInfo::EcuMode source, ECUInfo::EcuMode target) override
    {
        switches.emplace_back(source, target);
    }
    void restartDetection() override
    {
        ++detections;
        detectionsOnTheWindowThread.push_back(wxThread::IsMain());
    }
};

/// Answers SRAM reads from `memory` and applies SRAM writes to it; `lie` shifts the echoed address.
struct ScriptedEcu
{
    // One byte for each 16-bit address, so an address decoded from a request is always a valid
    // start.
    Bytes memory = Bytes(0x10000, 0);
    int lie = 0;
    bool silent = false;
    std::vector<Bytes> requests;

    /// Runs the client to its end and lets its result event arrive.
    void run(CommunicationControllerClient& client)
    {
        // The bound ends the loop even for a client that never finishes; the client is still told
        // to finish below.
        for (int guard = 0; guard < 10000 && !client.isFinished(); ++guard)
        {
            unsigned char buffer[CommunicationControllerClient::MaxWriteLength];
            int length = 0;
            client.write(buffer, length);
            // A round in which the client has nothing to send gives it an empty read. With
            // `silent` set a request gets no bytes at all, so such rounds are what the client has
            // left to run into its time-out.
            if (length > 0)
            {
                const Bytes request = body(Bytes(buffer, buffer + length));
                requests.push_back(request);
                // The answer arrives one byte per read, so the client has to put the frame
                // together across calls.
                for (uint8_t byte : answer(request))
                    client.read(&byte, 1);
            }
            else
                client.read(nullptr, 0);
        }
        // The result reaches the controller as a queued event. Without the short event loop the
        // controller would not see it, and the next client of a longer operation would not be
        // started.
        client.finish();
        runEventLoopFor(10);
    }

    Bytes answer(const Bytes& r)
    {
        const size_t n = r.size();
        if (silent)
            return {};
        // Both kinds of request end in address high, address low, command. {72, 0x01, 0x80, 244}
        // asks for 72 bytes at 0x180.
        const unsigned address = unsigned(r[n - 3]) << 8 | r[n - 2];
        // Every command other than 244 is taken as a write. An answer carries the request's
        // command with the top bit cleared: 244 (0xF4) gives 0x74, and 251 (0xFB) gives 0x7B.
        if (r.back() == 244)
        {
            Bytes out(memory.begin() + address, memory.begin() + address + r[0]);
            // Only the echoed address is shifted, the data stay right. With `lie` 1 a read at 0 is
            // answered with address 00 01, so the echo alone can give the error away.
            const unsigned echo = address + unsigned(lie);
            out.insert(out.end(), {uint8_t(echo >> 8), uint8_t(echo), 0x74});
            return SimTriggerFrameEcu::wire(out);
        }
        // All but the last three bytes are data: {1, 2, 3, 0x00, 0x10, 251} stores three bytes at
        // 0x10 and is answered with 00 10 03 7B.
        const size_t count = n - 3;
        std::copy(r.begin(), r.begin() + long(count), memory.begin() + address);
        return SimTriggerFrameEcu::wire({r[n - 3], r[n - 2], uint8_t(count), 0x7B});
    }
};

struct SramTfFixture : ::testing::Test
{
    SramTfFixture() : controller(&symbols)
    {
        DirHelper::SetPath(DH_WORKDIR, dir.path());
        // Seven is odd, so any 256 neighbouring addresses hold different values and data from a
        // slightly wrong address shows up. Address 0x100 holds 1795 modulo 256, which is 03,
        // followed by 0A, 11 and 18.
        for (size_t i = 0; i < ecu.memory.size(); ++i)
            ecu.memory[i] = uint8_t(i * 7 + 3);
    }
    ~SramTfFixture() override { symbols.clear(); }

    void addStruct(const wxString& name, int address, int size)
    {
        addresses[name] = address;
        layouts[name].m_struct.m_size = size;
        layouts[name].m_count = 1;
    }
    /// Runs every client handed over, including those started by earlier answers.
    void runAll()
    {
        // The size is read again on each turn because running a client can append the next one.
        // The client itself does not move when the vector grows, as the vector holds only its
        // pointer. `ran` is kept between calls, so a later call goes on with the new clients.
        for (; ran < controller.clients.size(); ++ran)
            ecu.run(*controller.clients[ran]);
    }
    void reset()
    {
        controller.clients.clear();
        ecu.requests.clear();
        // Has to go back to zero together with the cleared list, or runAll() would skip the next
        // clients. The ECU's memory and the log are kept.
        ran = 0;
    }
    wxArrayString dumps() const
    {
        wxArrayString files;
        wxDir::GetAllFiles(dir.path(), &files, "*.raweeprom");
        return files;
    }

    TempDir dir;
    DirHelper::Scope dirs;
    LogCapture log;
    // Declared before the controller, which takes its address, and therefore destroyed after it.
    SymbolMgr symbols;
    ScriptedController controller;
    ScriptedEcu ecu;
    SRAMTriggerFrameController::AddressTable addresses;
    SRAMTriggerFrameController::LayoutTable layouts;
    SRAMTriggerFrameController::ResultMap result;
    size_t ran = 0;
};
} // namespace

TEST_F(SramTfFixture, ReadAllStructuresFillsTheImageAndSavesOneDump)
{
    addStruct("A", 0x100, 200);
    addStruct("B", 0x20, 16);
    controller.readSRAM(addresses, layouts, &result);
    runAll();

    ASSERT_EQ(controller.clients.size(), 2u);
    // 200 bytes take two requests: 128 then 72 at the next address.
    ASSERT_EQ(ecu.requests.size(), 3u);
    // The second request starts at 0x100 + 128 = 0x180 and asks for the remaining 200 - 128 = 72
    // bytes. It belongs to A, which is read first although B lies lower.
    EXPECT_EQ(ecu.requests[1], (Bytes{72, 0x01, 0x80, 244}));
    for (unsigned a = 0x100; a < 0x100 + 200; ++a)
        ASSERT_EQ(controller.sramImage()[a], ecu.memory[a]);
    EXPECT_EQ(result["B"], Bytes(ecu.memory.begin() + 0x20, ecu.memory.begin() + 0x30));
    // Address 0x10 belongs to neither structure. The ECU holds 0x73 there, so a zero shows that
    // the byte was not read.
    EXPECT_EQ(controller.sramImage()[0x10], 0);

    // The dump is written once for the whole request, not once per structure.
    ASSERT_EQ(dumps().size(), 1u);
    EXPECT_TRUE(wxFileName(controller.lastDump()).GetFullName().StartsWith("unknown-"));
    const std::string text = TempDir::read(controller.lastDump());
    EXPECT_NE(text.find("00000100: 03 0A 11 18 "), std::string::npos) << text.substr(0, 400);
    // The row at 0xff0 lies far beyond both structures: the dump holds the image, not just the
    // parts read.
    EXPECT_NE(text.find("00000ff0: "), std::string::npos);
}

TEST_F(SramTfFixture, ReadsThatMakeNoClientOrFailSaveNothing)
{
    struct Case
    {
        const char* what;
        std::vector<std::tuple<const char*, int, int>> structs;
        int lie;
        bool silent;
        const char* logged;
    };
    // In "past the image" B starts inside the image but would end at 4090 + 16 = 4106. A comes
    // first in the table and is good, so the failure strikes in the middle of the operation.
    const Case cases[] = {
        {"empty table", {}, 0, false, ""},
        {"past the image", {{"A", 0, 16}, {"B", 4090, 16}}, 0, false, "Out of range!"},
        {"no size", {{"A", 0, 16}, {"B", 32, 0}}, 0, false, "B 32, 0"},
        {"wrong echo", {{"A", 0, 16}}, 1, false, "Bad address"},
        {"no answer", {{"A", 0, 16}}, 0, true, "Timeout"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The log is shared by all cases. Searching from here keeps a message of an earlier case
        // from satisfying a later one.
        const size_t mark = log.text().size();
        // Hides the fixture's controller, so each case starts with a fresh image and no operation.
        // runAll() works on the fixture's one, hence the separate loop below.
        ScriptedController controller(&symbols);
        addresses.clear();
        layouts.clear();
        for (const auto& s : c.structs)
            addStruct(std::get<0>(s), std::get<1>(s), std::get<2>(s));
        ecu.lie = c.lie;
        ecu.silent = c.silent;
        controller.readSRAM(addresses, layouts, &result);
        for (size_t i = 0; i < controller.clients.size(); ++i)
            ecu.run(*controller.clients[i]);
        EXPECT_EQ(dumps().size(), 0u);
        EXPECT_EQ(controller.operation(), SRAMTriggerFrameController::OP_NONE);
        EXPECT_NE(log.text().find(c.logged, mark), std::string::npos) << log.text();
        if (std::string(c.what) == "past the image")
        {
            // What was read before the failure stays in the image, though no dump is saved.
            EXPECT_EQ(controller.sramImage()[15], ecu.memory[15]);
        }
    }
}

TEST_F(SramTfFixture, ReadStructOnlyForAKnownName)
{
    addStruct("A", 0x40, 4);
    controller.readStruct(addresses, layouts, "Z", &result);
    EXPECT_TRUE(controller.clients.empty());
    controller.readStruct(addresses, layouts, "A", &result);
    runAll();
    EXPECT_EQ(result["A"], Bytes(ecu.memory.begin() + 0x40, ecu.memory.begin() + 0x44));
    EXPECT_EQ(dumps().size(), 1u);
}

TEST_F(SramTfFixture, WriteSymbolRanges)
{
    symbols.addSymbol(Symbol::createArray("tbl", 4, 2, 0, 0x200));
    auto data = std::make_shared<std::vector<unsigned char>>(Bytes{10, 11, 12, 13, 14, 15, 16, 17});
    struct Case
    {
        unsigned start;
        int count;
        unsigned address;
        Bytes written;
    };
    // The symbol has 4 x 2 = 8 bytes at 0x200. A count of zero or less means up to the end, and a
    // larger one is cut there: 6 + 5 passes 8, so only 16 and 17 go to 0x206.
    const Case cases[] = {{6, 5, 0x206, {16, 17}},
                          {0, 0, 0x200, {10, 11, 12, 13, 14, 15, 16, 17}},
                          {2, 3, 0x202, {12, 13, 14}},
                          {1, -1, 0x201, {11, 12, 13, 14, 15, 16, 17}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        reset();
        controller.writeSymbol("tbl", data, 8, c.start, c.count);
        runAll();
        ASSERT_EQ(controller.clients.size(), 1u);
        EXPECT_EQ(Bytes(ecu.memory.begin() + c.address, ecu.memory.begin() + c.address + c.written.size()),
                  c.written);
        // The second case has already filled the whole symbol, so the memory check would pass for
        // the later cases even without a write. The address in the request, right after the data,
        // shows that this range was sent.
        EXPECT_EQ(ecu.requests.front()[c.written.size()], c.address >> 8);
        EXPECT_EQ(ecu.requests.front()[c.written.size() + 1], c.address & 0xFF);
    }
    EXPECT_NE(log.text().find("OK"), std::string::npos);
}

TEST_F(SramTfFixture, WriteSymbolRefusals)
{
    symbols.addSymbol(Symbol::createArray("tbl", 4, 2, 0, 0x200));
    // 0xFFFC is 65532, and eight bytes from there would end at 65540, past the 65536 addresses.
    symbols.addSymbol(Symbol::createArray("far", 4, 2, 0, 0xFFFC));
    auto data = std::make_shared<std::vector<unsigned char>>(8, 1);
    // Outside trigger-frame mode an accepted write would show as a recorded switch; in
    // trigger-frame mode, further down, it would show as a client.
    controller.mode = ECUInfo::MODE_MEGATUNE;
    controller.writeSymbol("tbl", data, 8, 8, 1);
    EXPECT_TRUE(controller.switches.empty()) << "an empty range switches nothing";
    controller.writeSymbol("tbl", data, 9, 0, 0);
    EXPECT_TRUE(controller.switches.empty()) << "a length beyond the bytes given";

    controller.mode = ECUInfo::MODE_TRIGGER_FRAME;
    for (const char* name : {"nosuch", "far"})
        controller.writeSymbol(name, data, 8, 0, 0);
    // Six bytes are available in the data, but the length must match the symbol's own size.
    controller.writeSymbol("tbl", data, 6, 0, 0);
    EXPECT_TRUE(controller.clients.empty());
    EXPECT_NE(log.text().find("Unknown symbol nosuch"), std::string::npos);
    EXPECT_NE(log.text().find("far: address 65532 out of range"), std::string::npos);
    EXPECT_NE(log.text().find("tbl has 8 bytes, not 6"), std::string::npos);
}

TEST_F(SramTfFixture, ScatteredBytesGoOutAsConsecutiveRuns)
{
    auto bytes = std::make_shared<SRAMTriggerFrameController::ByteMap>(
        SRAMTriggerFrameController::ByteMap{{0x10, 1}, {0x11, 2}, {0x12, 3}, {0x80, 4}, {0xFFFF, 5}});
    controller.writeAddresses(bytes);
    runAll();
    // 0x10 to 0x12 form one run, 0x80 and 0xFFFF one each. Each run gets its own client, started
    // after the one before has ended.
    ASSERT_EQ(controller.clients.size(), 3u);
    EXPECT_EQ(ecu.requests[0], (Bytes{1, 2, 3, 0x00, 0x10, 251}));
    EXPECT_EQ(ecu.memory[0x80], 4);
    EXPECT_EQ(ecu.memory[0xFFFF], 5);

    reset();
    // 0x10000 is the first address that does not fit the two address bytes of a request.
    controller.writeAddresses(std::make_shared<SRAMTriggerFrameController::ByteMap>(
        SRAMTriggerFrameController::ByteMap{{0x10000, 1}}));
    EXPECT_TRUE(controller.clients.empty());

    // A failed run ends the write: the later runs are not sent.
    ecu.silent = true;
    reset();
    controller.writeAddresses(bytes);
    runAll();
    EXPECT_EQ(controller.clients.size(), 1u);
    EXPECT_NE(log.text().find("Timed out"), std::string::npos);
}

TEST_F(SramTfFixture, OtherModesRunTheClientOnlyAfterTheSwitch)
{
    addStruct("A", 0, 16);
    controller.mode = ECUInfo::MODE_MEGATUNE;
    controller.readSRAM(addresses, layouts, &result);
    // Source, then target: 12 is the mode the ECU was in, 18 the trigger-frame mode. The way back
    // below is the same pair reversed.
    ASSERT_EQ(controller.switches, (std::vector<std::pair<int, int>>{{12, 18}}));
    EXPECT_TRUE(controller.clients.empty());
    // The client starts on the mode reported here; currentMode() still gives the old one.
    controller.OnDeviceModeSelected(ECUInfo::MODE_TRIGGER_FRAME);
    EXPECT_EQ(controller.clients.size(), 1u);

    // A selection that never arrives is reported and drops the request.
    controller.readSRAM(addresses, layouts, &result);
    controller.OnTimeout();
    EXPECT_EQ(controller.operation(), SRAMTriggerFrameController::OP_NONE);
    EXPECT_NE(log.text().find("did not reach the mode"), std::string::npos);

    controller.switchECUModeBack();
    EXPECT_EQ(controller.switches.back(), (std::pair<int, int>{18, 12}));
    controller.OnDeviceModeSelected(ECUInfo::MODE_MEGATUNE);
    EXPECT_EQ(controller.detections, 1);
    // Back in the saved mode, a new request runs its client again instead of restarting detection.
    controller.readSRAM(addresses, layouts, &result);
    controller.OnDeviceModeSelected(ECUInfo::MODE_TRIGGER_FRAME);
    // One client from the first request and one from this; the request that timed out added none.
    EXPECT_EQ(controller.clients.size(), 2u);
    EXPECT_EQ(controller.detections, 1);
}

// The mode switch tells its end on the link's worker: the device controller's detection is restarted, and a
// request's client chosen, on the window thread.
TEST_F(SramTfFixture, TheEndOfAModeSwitchToldOnTheWorkerActsOnTheWindowThread)
{
    addStruct("A", 0, 16);
    controller.mode = ECUInfo::MODE_MEGATUNE;
    controller.readSRAM(addresses, layouts, &result);
    std::thread([&] { controller.OnDeviceModeSelected(ECUInfo::MODE_TRIGGER_FRAME); }).join();
    // On the window thread, as in the test before, the callback acts before it returns. From
    // another thread its effect shows only once the event loop has run.
    EXPECT_TRUE(runEventLoopUntil([&] { return controller.clients.size() == 1; }, 10000));

    controller.switchECUModeBack();
    std::thread([&] { controller.OnDeviceModeSelected(ECUInfo::MODE_MEGATUNE); }).join();
    EXPECT_TRUE(runEventLoopUntil([&] { return controller.detections == 1; }, 10000));
    // Exactly one entry: a restart made directly on the worker would have recorded false.
    EXPECT_EQ(controller.detectionsOnTheWindowThread, std::vector<bool>{true});

    controller.readSRAM(addresses, layouts, &result);
    std::thread([&] { controller.OnTimeout(); }).join();
    EXPECT_TRUE(runEventLoopUntil(
        [&] { return controller.operation() == SRAMTriggerFrameController::OP_NONE; }, 10000));
}

TEST(EepromCfgHelper, DumpNeverReplacesAFileAndReportsFailure)
{
    TempDir dir;
    DirHelper::Scope dirs;
    DirHelper::SetPath(DH_WORKDIR, dir.path());
    const unsigned char bytes[20] = {0xAB};
    // Two saves follow each other at once with the same arguments, so the names must differ even
    // then.
    const wxString first = EepromCfgHelper::saveBufferToFile(bytes, 20, nullptr, "");
    const wxString second = EepromCfgHelper::saveBufferToFile(bytes, 20, nullptr, "");
    EXPECT_NE(first, second);
    EXPECT_TRUE(wxFileExists(first) && wxFileExists(second));
    const std::string text = TempDir::read(first);
    EXPECT_NE(text.find("00000000: AB 00 "), std::string::npos);
    // Twenty bytes make one full row of 16 and a short one of four, which ends right after its
    // last byte.
    EXPECT_NE(text.find("00000010: 00 00 00 00 \r\n"), std::string::npos);

    // The folder turned into a plain file after it was chosen: nothing can be created in it.
    DirHelper::SetPath(DH_WORKDIR, dir.file("gone"));
    // Succeeds only if the folder exists, so setting the path must have created it. It has to be
    // removed before a plain file can take its name.
    ASSERT_TRUE(wxRmdir(dir.file("gone")));
    dir.write("gone", "x");
    // A failed save is reported by an empty file name.
    EXPECT_EQ(EepromCfgHelper::saveBufferToFile(bytes, 20, nullptr, ""), "");
}

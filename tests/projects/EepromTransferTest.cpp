// The EEPROM transfers over the simulated ECU on a pty, with the real link worker, mode switch and
// trigger-frame clients: the download of the whole image, the read-modify-write upload, retries of failed
// writes, a silent ECU and a refused mode switch; the ECU always ends back in its mode and the device
// controller starts anew.
#include "projects/EepromTriggerFrameController.h"

#include "common/GeneralEvent.h"
#include "common/LinkEvents.h"
#include "tests/support/EventLoop.h"
#include "tests/support/PtyDeviceController.h"
#include "tests/support/SimK7Ecu.h"

#include <gtest/gtest.h>

namespace {
struct Sink : wxEvtHandler
{
    Sink()
    {
        Bind(wxEVT_GENERAL, [this](GeneralEvent& e) {
            events.push_back({e.GetInt(), e.GetString(), e.GetDouble()});
        });
        Bind(wxEVT_EEPROM_RAWDATA, [this](EepromRawDataEvent& e) {
            if (e.GetSharedData())
                data.assign(e.GetSharedData()->begin(), e.GetSharedData()->end());
            ++dataEvents;
        });
    }
    struct Event
    {
        int code;
        wxString text;
        double value;
    };
    std::vector<Event> events;
    std::vector<unsigned char> data;
    int dataEvents = 0;

    const Event* last() const { return events.empty() ? nullptr : &events.back(); }
    bool failedWith(const wxString& text) const
    {
        for (const Event& e : events)
            if (e.text == text)
                return true;
        return false;
    }
};

std::vector<unsigned char> pattern(unsigned seed)
{
    std::vector<unsigned char> bytes(4096);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>((i * 31 + seed) ^ (i >> 8));
    return bytes;
}

struct EepromLink : ::testing::Test
{
    EepromLink()
    {
        ecu.setPaced(false);
        ecu.setBaudRate(115200);
        ecu.setEeprom(pattern(1));
    }
    void start(SimK7Ecu::Mode mode, ECUInfo::EcuMode deviceMode)
    {
        ecu.setMode(mode);
        ASSERT_TRUE(ecu.startPty());
        link = std::make_unique<PtyDeviceController>(ecu.slavePath(), deviceMode);
        controller =
            std::make_unique<EepromTriggerFrameController>(link.get(), &sink, OperationUnit::linksOwn());
    }
    bool finished()
    {
        return runEventLoopUntil([&] { return controller->isFinished(); }, 60000);
    }

    SimK7Ecu ecu;
    Sink sink;
    std::unique_ptr<PtyDeviceController> link;
    std::unique_ptr<EepromTriggerFrameController> controller;
};
} // namespace

TEST_F(EepromLink, TheDownloadReadsTheWholeImageAndTheEcuGoesBack)
{
    start(SimK7Ecu::MEGATUNE, ECUInfo::MODE_MEGATUNE);
    controller->downloadEeprom();
    ASSERT_TRUE(finished());
    ASSERT_EQ(sink.dataEvents, 1);
    EXPECT_EQ(sink.data, pattern(1));
    EXPECT_EQ(ecu.triggerFrameEntries(), 1);
    EXPECT_EQ(ecu.mode(), SimK7Ecu::MEGATUNE);
    EXPECT_EQ(link->starts, std::vector<int>({0}));
    ASSERT_FALSE(sink.events.empty());
    EXPECT_EQ(sink.events.back().text, "EEPROM_DL_PROGRESS");
    EXPECT_GE(sink.events.back().value, 100.0);
}

TEST_F(EepromLink, TheUploadWritesTheOverlaidImageOfWhatTheEcuHolds)
{
    start(SimK7Ecu::MEGATUNE, ECUInfo::MODE_MEGATUNE);
    std::vector<unsigned char> seen;
    controller->uploadEeprom([&seen](std::vector<unsigned char>& image, wxString&) {
        seen = image;
        image[2] = 0x01;
        image[3] = 0x2c;
        return true;
    });
    ASSERT_TRUE(finished());
    EXPECT_EQ(seen, pattern(1)) << "the overlay starts from the ECU's own bytes";
    std::vector<unsigned char> expected = pattern(1);
    expected[2] = 0x01;
    expected[3] = 0x2c;
    EXPECT_EQ(ecu.eeprom(), expected);
    ASSERT_NE(sink.last(), nullptr);
    EXPECT_EQ(sink.last()->code, EepromTriggerFrameController::Id());
    EXPECT_EQ(sink.last()->text, "");
    EXPECT_EQ(sink.last()->value, 100.0);
    for (const Sink::Event& e : sink.events)
        EXPECT_EQ(e.code, EepromTriggerFrameController::Id());
    EXPECT_EQ(ecu.mode(), SimK7Ecu::MEGATUNE);
    EXPECT_EQ(link->starts, std::vector<int>({0}));
}

TEST_F(EepromLink, AnOverlayThatRefusesWritesNothing)
{
    start(SimK7Ecu::MEGATUNE, ECUInfo::MODE_MEGATUNE);
    controller->uploadEeprom([](std::vector<unsigned char>&, wxString& why) {
        why = "refused lines not confirmed";
        return false;
    });
    ASSERT_TRUE(finished());
    EXPECT_EQ(ecu.eeprom(), pattern(1));
    EXPECT_EQ(ecu.eepromWrites(), 0);
    EXPECT_TRUE(sink.failedWith("refused lines not confirmed"));
    EXPECT_EQ(ecu.mode(), SimK7Ecu::MEGATUNE);
}

TEST_F(EepromLink, FailedWritesAreRetriedFromTheStartThreeTimesAtMost)
{
    struct Case
    {
        int badAnswers;
        bool written;
    };
    for (const Case& c : {Case{2, true}, Case{3, false}})
    {
        SCOPED_TRACE(c.badAnswers);
        SimK7Ecu ecu2;
        ecu2.setPaced(false);
        ecu2.setBaudRate(115200);
        ecu2.setMode(SimK7Ecu::TRIGGER_FRAME);
        ecu2.setEeprom(pattern(1));
        ASSERT_TRUE(ecu2.startPty());
        PtyDeviceController link2(ecu2.slavePath(), ECUInfo::MODE_TRIGGER_FRAME);
        Sink sink2;
        EepromTriggerFrameController transfer(&link2, &sink2, OperationUnit::linksOwn());
        ecu2.faults().badEepromWriteAnswers = c.badAnswers;
        transfer.uploadEeprom(std::make_shared<const std::vector<unsigned char>>(pattern(9)));
        ASSERT_TRUE(runEventLoopUntil([&] { return transfer.isFinished(); }, 60000));
        EXPECT_EQ(ecu2.eeprom(), c.written ? pattern(9) : pattern(1));
        ASSERT_NE(sink2.last(), nullptr);
        EXPECT_EQ(sink2.last()->text, c.written ? "" : "Bad response length");
        // Already in trigger-frame mode: no switch either way, but the controller starts anew.
        EXPECT_EQ(ecu2.triggerFrameEntries(), 0);
        EXPECT_EQ(link2.starts, std::vector<int>({0}));
    }
}

// The ECU answers one write only after the writer has given up on it (the answer leaves when the next
// frame comes, so the writer's patience is past whatever the machine's load): the first attempt times out,
// the retry writes the image whole from its start, and the late answer, on the line in front of the retry's
// own, is no answer of the retry. The first write's late answer confirms the same bytes at the same address
// as the retry's first; a later write's names a chunk the retry has not sent.
TEST_F(EepromLink, AWriteAnsweredPastTheWritersPatienceIsWrittenAgainAndItsLateAnswerIsNoAnswerOfTheRetry)
{
    for (const int heldWrite : {1, 10})
    {
        SCOPED_TRACE(heldWrite);
        SimK7Ecu ecu2;
        // At the line's rate, as a cable brings them: the late answer and the retry's own reach the program
        // apart, not in one read.
        ecu2.setPaced(true);
        ecu2.setBaudRate(115200);
        ecu2.setMode(SimK7Ecu::MEGATUNE);
        ecu2.setEeprom(pattern(1));
        ecu2.faults().holdEepromWriteAnswer = heldWrite;
        ASSERT_TRUE(ecu2.startPty());
        PtyDeviceController link2(ecu2.slavePath(), ECUInfo::MODE_MEGATUNE);
        Sink sink2;
        EepromTriggerFrameController transfer(&link2, &sink2, OperationUnit::linksOwn());
        transfer.uploadEeprom([](std::vector<unsigned char>& image, wxString&) {
            for (size_t i = 0; i < image.size(); i += 7)
                image[i] = static_cast<unsigned char>(~image[i]);
            return true;
        });
        ASSERT_TRUE(runEventLoopUntil([&] { return transfer.isFinished(); }, 60000));
        std::vector<unsigned char> expected = pattern(1);
        for (size_t i = 0; i < expected.size(); i += 7)
            expected[i] = static_cast<unsigned char>(~expected[i]);
        EXPECT_EQ(ecu2.eeprom(), expected) << "the whole EEPROM, read back from the ECU";
        EXPECT_EQ(ecu2.lateEepromWriteAnswers(), 1) << "the held answer left during the retry";
        EXPECT_EQ(transfer.writeAttempts(), 2) << "the retry took no answer of the attempt before as its own";
        ASSERT_NE(sink2.last(), nullptr);
        EXPECT_EQ(sink2.last()->text, "");
        EXPECT_EQ(sink2.last()->value, 100.0);
        EXPECT_EQ(ecu2.mode(), SimK7Ecu::MEGATUNE);
        EXPECT_EQ(link2.starts, std::vector<int>({0}));
    }
}

TEST_F(EepromLink, ASilentEcuEndsTheReadWithATimeOut)
{
    start(SimK7Ecu::TRIGGER_FRAME, ECUInfo::MODE_TRIGGER_FRAME);
    ecu.faults().silentEepromReads = true;
    controller->downloadEeprom();
    ASSERT_TRUE(finished());
    EXPECT_EQ(sink.dataEvents, 0);
    ASSERT_NE(sink.last(), nullptr);
    EXPECT_EQ(sink.last()->code, 3);
    EXPECT_EQ(sink.last()->text, "TIMEOUT");
    EXPECT_EQ(link->starts, std::vector<int>({0}));
}

TEST_F(EepromLink, ARefusedModeSwitchIsReportedAndTheLinkResumes)
{
    for (const bool upload : {false, true})
    {
        SCOPED_TRACE(upload);
        SimK7Ecu ecu2;
        ecu2.setPaced(false);
        ecu2.setBaudRate(115200);
        ecu2.setMode(SimK7Ecu::MEGATUNE);
        ecu2.faults().refuseTriggerFrameMode = true;
        ASSERT_TRUE(ecu2.startPty());
        PtyDeviceController link2(ecu2.slavePath(), ECUInfo::MODE_MEGATUNE);
        Sink sink2;
        EepromTriggerFrameController transfer(&link2, &sink2, OperationUnit::linksOwn());
        if (upload)
            transfer.uploadEeprom([](std::vector<unsigned char>&, wxString&) { return true; });
        else
            transfer.downloadEeprom();
        ASSERT_TRUE(runEventLoopUntil([&] { return transfer.isFinished(); }, 60000));
        ASSERT_NE(sink2.last(), nullptr);
        if (upload)
        {
            EXPECT_EQ(sink2.last()->code, EepromTriggerFrameController::Id());
            EXPECT_EQ(sink2.last()->text, EepromTriggerFrameController::UploadTimeoutText);
        }
        else
        {
            EXPECT_EQ(sink2.last()->code, 3);
            EXPECT_EQ(sink2.last()->text, "TIMEOUT");
        }
        EXPECT_EQ(link2.resumes, 1);
        EXPECT_TRUE(link2.starts.empty());
        EXPECT_EQ(ecu2.eepromWrites(), 0);
    }
}

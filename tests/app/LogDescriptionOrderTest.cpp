// A log opened after another one of other firmware: the program reads the new log's description before the
// compiled description manager takes its defines, so that manager ends with the new firmware's defines
// and the program with its description and channels, not the previous log's.
#include "loghistory/IniFileManager.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/MainFrameTestSupport.h"

#include <gtest/gtest.h>

namespace {

using mainframetest::MainFrameStart;

/// Whether `defines` holds `name` set.
bool isSet(const BoolHash& defines, const char* name)
{
    const auto found = defines.find(name);
    return found != defines.end() && found->second;
}

} // namespace

TEST_F(MainFrameStart, ALogOpenedAfterOneOfOtherFirmwareEndsWithItsOwnDescriptionDefinesAndChannels)
{
    // Two firmwares whose descriptions differ in one define and one channel each.
    const wxString sample = TempDir::read(QUOR_SOURCE_DIR "/resources/sample/quorDesk-k7-1.1.90.ini");
    struct Firmware
    {
        const char* version;
        const char* define;
        const char* channel;
        wxString log;
    } firmwares[] = {{"1.1.90", "CELSIUS", "onlyOnTheFirst", {}},
                     {"1.1.91", "KNOCK_DEBUG", "onlyOnTheSecond", {}}};
    for (Firmware& f : firmwares)
    {
        wxString text = sample;
        text.Replace("\"QK7 1.1.90\"", wxString::Format("\"QK7 %s\"", f.version));
        text += wxString::Format("\n[OutputChannels]\n%s = {rpm + 1}, \"rpm\", \"\"\n[Params]\n%s = 1\n",
                                 f.channel, f.define);
        const wxString ini =
            temp.write(wxString::Format("config/quorDesk-k7-%s.ini", f.version), text.ToStdString());
        f.log = temp.file(wxString::Format("drive-%s.quorlog", f.version));
        wxString error;
        ASSERT_TRUE(SampleLog::Write(ini, f.log, 1, &error)) << error;
    }

    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    auto* history = dynamic_cast<LogHistoryMgr*>(frame->GetController()->getLogHistory());
    ASSERT_TRUE(history);
    // Each in turn after the other: the one opened last gives everything.
    for (int turn = 0; turn < 3; ++turn)
    {
        const Firmware& now = firmwares[turn % 2];
        const Firmware& before = firmwares[(turn + 1) % 2];
        SCOPED_TRACE(now.version);
        openLog(frame, now.log);
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return history->getHistoryCount(1) == unsigned(SampleLog::PACKETS_PER_SECOND); }, 30000));
        const BoolHash& defines = history->getIniFileManager().getDefines();
        EXPECT_TRUE(isSet(defines, now.define)) << "the compiled manager lacks the log's " << now.define;
        EXPECT_FALSE(isSet(defines, before.define))
            << "the compiled manager kept the previous log's " << before.define;
        EXPECT_EQ(history->getIniFileManager().getFirmwareVersion().toString(), now.version);
        MTConfigData* description = MTConfigHelper::getMTConfigData();
        ASSERT_TRUE(description);
        EXPECT_TRUE(isSet(description->getParams(), now.define));
        EXPECT_NE(description->getSymbolMgr().getSymbol(now.channel), nullptr);
        EXPECT_EQ(description->getSymbolMgr().getSymbol(before.channel), nullptr);
        EXPECT_NE(history->m_symbolMgr->getSymbol(now.channel), nullptr) << "the log's channels";
    }
}

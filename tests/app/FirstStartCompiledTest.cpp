// The first start on the compiled firmware description, through the real program on a root just filled by
// scripts/first-run.sh as `make run` fills it: the sample is a drive of firmware 1.2.23, the program loads
// that firmware's description for it, and its log history computes the records' values through the
// compiled description (the values the interpreted description gives); Dev > "Testing IniFiles" on the
// sample runs the comparison harness under every define case of the compiled description and reports
// agreement on every case.
#include "app/MainFrame.h"
#include "app/QuorDeskController.h"
#include "app/SampleLog.h"
#include "firmware/id/FirmwareVersion.h"
#include "loghistory/IniFileManager.h"
#include "loghistory/LogHistoryMgr.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/menu.h>

#include <algorithm>
#include <vector>

namespace {

using FirstStartCompiled = mainframetest::MainFrameStart;

TEST_F(FirstStartCompiled, TheSampleReplaysThroughTheCompiledDescriptionAndTheHarnessRunsOnIt)
{
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    MainFrame* frame = startAsItIs({"-play", sample});
    ASSERT_TRUE(frame);
    auto* history = dynamic_cast<LogHistoryMgr*>(frame->GetController()->getLogHistory());
    ASSERT_TRUE(history);
    // The whole sample is in the log history.
    const unsigned records = static_cast<unsigned>(SampleLog::SECONDS * SampleLog::PACKETS_PER_SECOND);
    ASSERT_TRUE(runEventLoopUntil([&] { return history->getHistoryCount(1) == records; }, 30000))
        << history->getHistoryCount(1) << " records of " << records;

    // The description of the sample's firmware, whole.
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    ASSERT_TRUE(description);
    EXPECT_TRUE(description->m_valid);
    EXPECT_EQ(description->m_iniVersion, "1.2.23");
    EXPECT_NE(description->getSymbol("calc_PulseWidth_vbatt"), nullptr) << "not the k7's own description";
    EXPECT_FALSE(description->getSymbolMgr().m_cfgTable.empty()) << "the firmware's header was not read";

    // The log history's records come from the compiled description of that firmware ...
    const auto& compiled = history->getIniFileManager();
    ASSERT_TRUE(compiled.isEnabledAndAvailable());
    EXPECT_EQ(compiled.getFirmwareVersion(), FirmwareVersion(1, 2, 23));
    // ... and give what the interpreted description gives, at idle, in the pull and cruising.
    IntArray picked;
    for (int record : {0, 100, 160, 200, 240})
        picked.Add(record);
    DoubleHashArray sets;
    history->getHistory(picked, sets, false);
    ASSERT_EQ(sets.size(), picked.size());
    double fastest = 0;
    for (size_t i = 0; i < sets.size(); ++i)
    {
        SCOPED_TRACE(picked[i]);
        const DoubleHash& values = *sets[i];
        ASSERT_NE(values.find("rpm"), values.end()) << "the dashboard's engine speed is not asked for";
        fastest = std::max(fastest, values.find("rpm")->second);
        // The values the shipped dashboard, log graph and tools show (rates against the record before are
        // left out: the interpreted way takes them against the record it computed last).
        std::vector<wxString> shown;
        for (const char* name : {"rpm", "map", "throttle", "coolant", "mat", "batteryVoltage", "veCurr",
                                 "rknock0", "rknock1", "rknock2", "rknock3", "lambda", "lambdatarget"})
            if (values.find(name) != values.end())
                shown.push_back(name);
        EXPECT_GE(shown.size(), 2u) << "the dashboard's engine speed and pressure are not asked for";
        DoubleHash interpreted;
        for (const wxString& name : shown)
            interpreted[name] = 0;
        history->calculateModelAtIdx(static_cast<unsigned>(picked[i]), interpreted);
        for (const wxString& name : shown)
            EXPECT_NEAR(values.find(name)->second, interpreted[name], 1e-5) << name;
    }
    for (DoubleHash* set : sets)
        delete set;
    EXPECT_GT(fastest, 5000) << "the pull is not in the records";

    // Dev > "Testing IniFiles", the sample picked in the file chooser.
    const int dev = frame->GetMenuBar()->FindMenu("Dev");
    ASSERT_NE(dev, wxNOT_FOUND);
    const int command = frame->GetMenuBar()->GetMenu(dev)->FindItem("Testing IniFiles");
    ASSERT_NE(command, wxNOT_FOUND);
    FileCommandServices services;
    services.chooseFile = [&](wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&,
                              bool, wxString& path) {
        path = sample;
        return true;
    };
    FileCommandServices::Scope scope(services);
    const size_t before = boxes.texts.size();
    wxCommandEvent run(wxEVT_MENU, command);
    frame->ProcessWindowEvent(run);
    ASSERT_EQ(boxes.texts.size(), before + 1) << "the harness told nothing";
    const wxString told = boxes.texts.back();
    EXPECT_TRUE(boxes.styles.back() & wxICON_INFORMATION) << told;
    const wxString result = temp.file("logs/IniFileTest.log");
    EXPECT_TRUE(told.Contains(result)) << told;
    const std::string text = TempDir::read(result);
    EXPECT_NE(text.find("=== NUMBER OF TESTS: 43 ==="), std::string::npos) << text.substr(0, 400);
    // Both ways give the same value of every name in every case. The sample carries no GPS fix: neither
    // way computes the fix's values (its height is not made -1000 m from a missing field), both keep them.
    wxArrayString lines = wxSplit(wxString::FromUTF8(text), '\n');
    int cases = 0;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (!lines[i].StartsWith("===TEST CASE NO.("))
            continue;
        ++cases;
        size_t at = i + 1;
        while (at < lines.size() && !lines[at].StartsWith("\tNumber of value differences: "))
            ++at;
        ASSERT_LT(at, lines.size()) << lines[i];
        EXPECT_EQ(lines[at], "\tNumber of value differences: 0")
            << lines[i] << (at + 1 < lines.size() ? lines[at + 1] : wxString());
    }
    EXPECT_EQ(cases, 43);
    EXPECT_TRUE(told.StartsWith(
        "The compiled and the interpreted description agree on all 43 define cases of the first record."))
        << told;
    EXPECT_NE(text.find("=== NUMBER OF MISSED TESTS: 0 ==="), std::string::npos);
}

} // namespace

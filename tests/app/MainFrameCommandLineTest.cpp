// The command-line actions of the program on real files: "-play" opens a log written over the sample
// description, whose firmware's description is then loaded, and Play moves the realtime values the
// window's gauges read; a log that cannot be opened is told and changes nothing; "-convert" opens the
// converter with the log queued, and its Convert writes the text file beside the log.

#include "app/SampleLog.h"
#include "canvas/bcStatusBar.h"
#include "comm/packets/QuorLogReader.h"
#include "common/AtomicFile.h"
#include "data/RTDataMgr.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryBase.h"
#include "loghistory/ui/Raw2HighConverterDialog.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "tests/app/MainFrameTestSupport.h"

#include <wx/button.h>
#include <wx/dir.h>

#include <set>

using namespace mainframetest;

namespace {

wxString sampleDescription()
{
    // The test data folder is tests/app/data of the repository.
    return QUOR_TEST_DATA_DIR "/../../../resources/sample/quorDesk-k7-1.1.90.ini";
}

/// Keeps every engine speed the realtime data manager hands out.
class SpeedViewer : public RTDataViewerBase
{
public:
    void SetValue(double) override {}
    void refresh(DoubleHash* values) override
    {
        auto it = values->find("rpmVHR");
        if (it != values->end())
            speeds.insert(it->second);
    }
    void require() override { m_mgr->registerSymbol("rpmVHR"); }
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
    std::set<double> speeds;
};

class CommandLine : public MainFrameStart
{
protected:
    CommandLine()
    {
        // The settings folder holds the sample description, as after the first start.
        temp.write("config/quorDesk-k7-1.1.90.ini", TempDir::read(sampleDescription()));
        temp.write("logs/.keep", "");
    }

    /// A log of `seconds` written over the sample description, in the test's own folder.
    wxString sampleLog(const char* name, long seconds)
    {
        const wxString log = temp.file(wxString("runs/") + name);
        wxFileName::Mkdir(temp.file("runs"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxString error;
        EXPECT_TRUE(SampleLog::Write(sampleDescription(), log, seconds, &error)) << error.utf8_str().data();
        return log;
    }

    MainFrame* startWithArgs(const std::vector<wxString>& args)
    {
        return startWith("comm_enabled=0\n", args);
    }

    /// The first activation of the window carries out the command line.
    static void activate(MainFrame* frame)
    {
        wxActivateEvent event(wxEVT_ACTIVATE, true, frame->GetId());
        event.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    static Raw2HighConverterDialog* converter()
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<Raw2HighConverterDialog*>(window))
                if (!found->IsBeingDeleted())
                    return found;
        return nullptr;
    }
};

} // namespace

TEST_F(CommandLine, PlayOpensTheLogWithItsDescriptionAndPlayMovesTheRealtimeValues)
{
    const long seconds = 3;
    const wxString log = sampleLog("sample.quorlog", seconds);
    const std::string before = TempDir::read(log);
    MainFrame* frame = startWithArgs({"-play", log});
    ASSERT_NE(frame, nullptr);
    QuorDeskController* controller = frame->GetController();
    activate(frame);
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return controller->getInputKind() == QuorDeskController::INPUT_KIND_LOG &&
                   controller->getLogHistory()->getHistoryCount(LOG_CLASS_ALL) > 0;
        },
        30000))
        << "the log never became the input";
    EXPECT_TRUE(presenter.errors.empty()) << presenter.errors.front();
    ASSERT_TRUE(MTConfigHelper::getMTConfigData());
    EXPECT_NE(MTConfigHelper::getMTConfigData()->getSymbol("veTable"), nullptr)
        << "the description of the log's firmware was not loaded";
    EXPECT_FALSE(controller->isECUOnline());
    // The window is rebuilt for the log, as for a log opened from the menu.
    EXPECT_EQ(frame->GetQuorStatusBar()->GetStatusText(MainFrame::SB_FIELD_STATE), " Log: sample");

    // Play, as the replay tool does; the engine speed the gauges read goes through its values.
    SpeedViewer viewer;
    viewer.m_mgr = controller->getRTDataMgr();
    controller->getRTDataMgr()->RegisterViewer(&viewer);
    FilePlayCommander* replay = controller->getFilePlayCommander();
    ASSERT_NE(replay, nullptr);
    replay->Reset();
    replay->enableTools(true);
    replay->setReplaySpeed(8);
    replay->Play();
    const bool moved = runEventLoopUntil([&] { return viewer.speeds.size() >= 5; }, 30000);
    replay->Stop();
    controller->getRTDataMgr()->UnRegisterViewer(&viewer);
    ASSERT_TRUE(moved) << viewer.speeds.size();
    // The sample's engine idles at 900 rpm (give or take 15) for its first 3 s, then pulls.
    for (double speed : viewer.speeds)
    {
        EXPECT_GE(speed, 885);
        EXPECT_LE(speed, 915);
    }
    // Deactivating and activating again repeats nothing; the log itself is never written.
    runEventLoopFor(100);
    const size_t errorsBefore = presenter.errors.size();
    activate(frame);
    runEventLoopFor(100);
    EXPECT_EQ(presenter.errors.size(), errorsBefore);
    EXPECT_EQ(TempDir::read(log), before);
}

TEST_F(CommandLine, APlayedLogThatCannotBeOpenedIsToldAndChangesNothing)
{
    const wxString good = sampleLog("good.quorlog", 1);
    const std::string whole = TempDir::read(good);
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"cut in its header", whole.substr(0, 12)},
        {"not a log", std::string(600, 'x')},
        {"empty", std::string()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const wxString log = temp.write(wxString("runs/bad-") + c.what + ".quorlog", c.bytes);
        MainFrame* frame = startWithArgs({"-play", log});
        ASSERT_NE(frame, nullptr);
        activate(frame);
        ASSERT_TRUE(runEventLoopUntil([&] { return !presenter.errors.empty(); }, 30000));
        EXPECT_EQ(presenter.errors.back(), "QuorDesk message|The log \"" + log + "\" cannot be opened.");
        EXPECT_TRUE(frame->IsShown());
        EXPECT_NE(frame->GetController()->getInputKind(), QuorDeskController::INPUT_KIND_LOG);
        EXPECT_EQ(TempDir::read(log), c.bytes);
        closeWindow();
        QuorDeskController::releaseRetainedModules();
        presenter.errors.clear();
    }
}

TEST_F(CommandLine, ConvertOpensTheConverterWithTheLogAndItsConvertWritesTheTextFile)
{
    const wxString log = sampleLog("run.quorlog", 2);
    MainFrame* frame = startWithArgs({"-convert", log, "-play", log});
    ASSERT_NE(frame, nullptr);
    activate(frame);
    ASSERT_TRUE(runEventLoopUntil([&] { return converter() != nullptr; }, 30000));
    Raw2HighConverterDialog* window = converter();
    ASSERT_EQ(window->queued().GetCount(), 1u);
    EXPECT_EQ(window->queued()[0], log);
    EXPECT_TRUE(window->IsShown());
    // Only one action: the "-play" after it is not carried out.
    runEventLoopFor(200);
    EXPECT_NE(frame->GetController()->getInputKind(), QuorDeskController::INPUT_KIND_LOG);
    wxArrayString before;
    wxDir::GetAllFiles(temp.file("runs"), &before);
    EXPECT_EQ(before.size(), 1u) << "nothing is converted before the user says so";

    wxCommandEvent convert(wxEVT_BUTTON, Raw2HighConverterDialog::idBtnConvert);
    convert.SetEventObject(window->FindWindow(Raw2HighConverterDialog::idBtnConvert));
    window->GetEventHandler()->ProcessEvent(convert);
    const wxString text = temp.file("runs/run.csv");
    ASSERT_TRUE(runEventLoopUntil([&] { return !converter() || !converter()->isConverting(); }, 30000));
    ASSERT_TRUE(runEventLoopUntil([&] { return wxFileExists(text); }, 30000));
    const wxString written = wxString::FromUTF8(TempDir::read(text));
    EXPECT_TRUE(written.StartsWith("#QuorDesk\n#Converted from: run.quorlog\n")) << written.Left(200);
    // One line a realtime packet, 20 a second, besides the heading lines.
    size_t rows = 0;
    for (const wxString& line : wxSplit(written, '\n'))
        rows += !line.empty() && !line.StartsWith("#") && line[0] >= '0' && line[0] <= '9';
    EXPECT_EQ(rows, 2u * SampleLog::PACKETS_PER_SECOND) << written.Left(400);
    if (Raw2HighConverterDialog* still = converter())
        still->Destroy();
}

TEST_F(CommandLine, TheConvertedTextHoldsTheUnitsTheProgramShowsAndItsHeaderNamesThem)
{
    // The first start's root: the k7's own description, whose temperatures are degrees Celsius under the
    // CELSIUS parameter and degrees Fahrenheit without it, and the sample log over it.
    const wxString sample = fillFirstRunRoot();
    ASSERT_FALSE(sample.empty());
    const wxString settings = temp.file("config/v7azu.cfg");
    const std::string firstStart = TempDir::read(settings);
    const std::string celsius = "[sessions/params]\nCELSIUS=1\n";
    ASSERT_NE(firstStart.find(celsius), std::string::npos) << firstStart;
    std::string fahrenheit = firstStart;
    fahrenheit.erase(fahrenheit.find(celsius), celsius.size());
    const struct
    {
        const char* what;
        std::string settings;
        const char* unit;
        double low, high; // the sample's warm-up: 55 to 85 degrees Celsius, 131 to 185 Fahrenheit
    } cases[] = {
        {"Celsius", firstStart, "C", 50, 90},
        {"Fahrenheit", fahrenheit, "F", 122, 194},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(AtomicFile::write(settings, c.settings));
        const wxString text = wxFileName(sample).GetPathWithSep() + wxFileName(sample).GetName() + ".csv";
        if (wxFileExists(text))
            wxRemoveFile(text);
        MainFrame* frame = startAsItIs({"-convert", sample});
        ASSERT_NE(frame, nullptr);
        activate(frame);
        ASSERT_TRUE(runEventLoopUntil([&] { return converter() != nullptr; }, 30000));
        Raw2HighConverterDialog* window = converter();
        wxCommandEvent convert(wxEVT_BUTTON, Raw2HighConverterDialog::idBtnConvert);
        convert.SetEventObject(window->FindWindow(Raw2HighConverterDialog::idBtnConvert));
        window->GetEventHandler()->ProcessEvent(convert);
        ASSERT_TRUE(runEventLoopUntil([&] { return !converter() || !converter()->isConverting(); }, 30000));
        ASSERT_TRUE(runEventLoopUntil([&] { return wxFileExists(text); }, 30000));

        const wxArrayString lines = wxSplit(wxString::FromUTF8(TempDir::read(text)), '\n');
        int labels = -1;
        for (size_t i = 0; i < lines.size() && labels < 0; ++i)
            if (!lines[i].StartsWith("#"))
                labels = static_cast<int>(i);
        ASSERT_GE(labels, 0);
        const wxArrayString titles = wxSplit(lines[labels], '\t');
        // Both temperatures name the unit, and every number below them is in it.
        for (const wxString& title : {wxString("CLT"), wxString("MAT")})
        {
            const int column = titles.Index(title + " (" + c.unit + ")");
            ASSERT_NE(column, wxNOT_FOUND) << title << " in: " << lines[labels];
            if (title != "CLT")
                continue;
            int rows = 0;
            for (size_t i = labels + 1; i < lines.size(); ++i)
            {
                const wxArrayString fields = wxSplit(lines[i], '\t');
                double value = 0;
                if (fields.size() <= static_cast<size_t>(column) || !fields[column].ToCDouble(&value))
                    continue;
                ++rows;
                EXPECT_GE(value, c.low) << lines[i];
                EXPECT_LE(value, c.high) << lines[i];
            }
            EXPECT_GT(rows, 0);
        }
        // The other columns name theirs too; one whose channel has none keeps its bare title.
        EXPECT_NE(titles.Index("RPM (rpm)"), wxNOT_FOUND) << lines[labels];
        EXPECT_NE(titles.Index("MAP (kPa)"), wxNOT_FOUND) << lines[labels];
        EXPECT_NE(titles.Index("Lambda"), wxNOT_FOUND) << lines[labels];
        if (Raw2HighConverterDialog* still = converter())
            still->Destroy();
        closeWindow();
        QuorDeskController::releaseRetainedModules();
        // The next start reads its settings file again, as a new run of the program does.
        ConfigHelper2::cleanup();
    }
}

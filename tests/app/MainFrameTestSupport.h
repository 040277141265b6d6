// The main window started by the program object in a program folder of its own (settings, the layout
// database with its toolbars), offline; the window closes again when the test ends. The user log and
// the message boxes are recorded.
#pragma once

#include "app/FileCommandServices.h"
#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/ResourcesLogger.h"
#include "app/SampleLog.h"
#include "comm/link/SerialPortHandlerFactory.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "config/ConfigHelper2.h"
#include "config/ErrorPresenter.h"
#include "config/FileListHistory.h"
#include "config/LogDirManager.h"
#include "config/OperationLogger.h"
#include "config/QDPreferences.h"
#include "config/RecentQuorFiles.h"
#include "config/wxSqliteHelper.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "tests/app/ProgramState.h"
#include "tests/app/RefusedMapsXml.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"
#include "widgets/table/TableEditor.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stopwatch.h>
#include <wx/toplevel.h>
#include <wx/wizard.h>
#include <wx/wxsqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace mainframetest {

/// Answers every message box with the given answer and keeps what each showed. The answer is one the
/// program's box gives: the pressed button's id (wxYES, wxNO, wxOK, wxCANCEL or an extra button's), or
/// wxID_CANCEL for the close box. The standard dialog's wxID_YES, wxID_NO and wxID_OK never come from it, and
/// a stand-in giving them would hide a question that compares with the wrong ones.
class Boxes
{
public:
    explicit Boxes(int answer) : m_answer(checked(answer))
    {
        m_previous = MyApp::SetMessageBox([this](const wxString& text, const wxString& caption, long style,
                                                 const MsgDlgExtraButtonsObjArray&) {
            texts.push_back(text);
            captions.push_back(caption);
            styles.push_back(style);
            return m_answer;
        });
    }
    ~Boxes() { MyApp::SetMessageBox(m_previous); }
    void answer(int id) { m_answer = checked(id); }

    std::vector<wxString> texts, captions;
    std::vector<long> styles;

private:
    static int checked(int answer)
    {
        EXPECT_TRUE(answer != wxID_YES && answer != wxID_NO && answer != wxID_OK)
            << answer << " is a standard dialog's answer; the program's box answers wxYES, wxNO or wxOK";
        return answer;
    }

    int m_answer;
    MyApp::MessageBoxFn m_previous;
};

/// The first window of type `T` in `window` and its descendants, `window` itself included; null when none.
template <class T> T* findIn(wxWindow* window)
{
    if (auto* found = dynamic_cast<T*>(window))
        return found;
    for (wxWindow* child : window->GetChildren())
        if (T* found = findIn<T>(child))
            return found;
    return nullptr;
}

/// The shown frame of the description's dialogs whose controller is the editor of `table`, or null.
inline UserDialogFrameBase* shownTableFrame(const wxString& table)
{
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* frame = dynamic_cast<UserDialogFrameBase*>(top))
            if (auto* editor = dynamic_cast<TableEditor*>(frame->getStaticViewersController()))
                if (editor->GetTableName() == table && frame->IsShown())
                    return frame;
    return nullptr;
}

/// Pixels of `graph`, painted as it paints itself, within 40 of `colour` over the three channels.
template <class Graph> int PixelsNear(Graph* graph, const wxColour& colour)
{
    const wxSize size = graph->GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return 0;
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        graph->PaintTo(dc);
    }
    const wxImage shot = bitmap.ConvertToImage();
    int pixels = 0;
    for (int y = 0; y < shot.GetHeight(); ++y)
        for (int x = 0; x < shot.GetWidth(); ++x)
            pixels += std::abs(shot.GetRed(x, y) - colour.Red()) +
                          std::abs(shot.GetGreen(x, y) - colour.Green()) +
                          std::abs(shot.GetBlue(x, y) - colour.Blue()) <
                      40;
    return pixels;
}

/// The dashboard page the start shows: the first page among the group manager's carriers; null when none.
inline GaugeCarrierAuiMDIChildFrame* dashboardPage(GaugeGroupManagerSQL* groups)
{
    for (auto& entry : groups->m_groupCarriers)
        if (entry.second)
            for (GaugeCarrierBase* carrier : *entry.second)
                if (auto* page = dynamic_cast<GaugeCarrierAuiMDIChildFrame*>(carrier))
                    return page;
    return nullptr;
}

/// Next of a modal wizard as its button gives it, from the event loop's next turn: a box it brings has a
/// loop of its own, in which the timer that acts as the user goes on acting.
inline void pressWizardNextLater(wxWizard* wizard)
{
    wizard->CallAfter([wizard] {
        wxWindow* next = wizard->FindWindow(wxID_FORWARD);
        if (!next)
            return;
        wxCommandEvent click(wxEVT_BUTTON, wxID_FORWARD);
        click.SetEventObject(next);
        next->GetEventHandler()->ProcessEvent(click);
    });
}

class MainFrameStart : public ::testing::Test
{
protected:
    MainFrameStart() = default;
    ~MainFrameStart() override
    {
        m_presenterScope.reset();
        closeWindow();
    }

    /// Starts the program offline; null (with a failure) when the window did not come up. Without
    /// `withPort` the settings name no ECU port.
    MainFrame* start(bool withPort = true)
    {
        // No device link: the start must not probe the machine's ports.
        const wxString port = withPort ? temp.file("none") : wxString();
        return startWith("comm_enabled=0\nport=" + port + "\n", {"-triggerlog"}); // offline, no file
    }

    /// Starts the program with `settings` (the global lines of the settings file) and the command-line
    /// arguments `args` after the program's path.
    MainFrame* startWith(const wxString& settings, const std::vector<wxString>& args)
    {
        temp.write("config/v7azu.cfg", (settings + "[devices/k7]\nlayoutFile=layout.db\n").ToStdString());
        // A start after an earlier one in the same test begins from the same layout again.
        wxRemoveFile(temp.file("config/layout.db"));
        EXPECT_TRUE(FillStartLayout(temp.file("config/layout.db")));
        return startAsItIs(args);
    }

    /// Starts the program on the test's folder as it stands (its settings files left alone), the program
    /// itself at `program` (the test's folder is then its writable root) or in the test's folder.
    MainFrame* startAsItIs(const std::vector<wxString>& args, const wxString& program = wxString())
    {
        // The working folders (and the error reports in them) stay inside the test's folder.
        LogDirManager::SetDbPath(temp.file("config") + "/");
        LogDirManager::SetDefaultWorkDir(temp.file("work"));
        if (!program.empty())
            wxSetEnv("QUORDIR_RW", temp.path());
        wxArrayString line;
        line.Add(program.empty() ? temp.file("quordesk") : program);
        for (const wxString& arg : args)
            line.Add(arg);
        auto* app = dynamic_cast<MyApp*>(wxTheApp);
        EXPECT_TRUE(app && app->Start(line));
        m_frame = app ? app->getMainFrame() : nullptr;
        EXPECT_TRUE(m_frame);
        m_presenterScope = std::make_unique<ErrorPresenter::Scoped>(presenter);
        return static_cast<MainFrame*>(m_frame);
    }

    /// Starts the program playing `sample` as `make run` starts it and waits until its start-up group is
    /// shown; null when the window did not come up.
    MainFrame* startPlaying(const wxString& sample)
    {
        MainFrame* frame = startAsItIs({"-play", sample});
        if (!frame)
            return nullptr;
        GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
        EXPECT_TRUE(groups && runEventLoopUntil([&] { return !groups->m_groupCarriers.empty(); }, 30000));
        runEventLoopFor(200);
        return frame;
    }

    /// Starts the program playing `sample` as `make run` starts it and waits until its dashboard shows its
    /// first page, laid out; null (with a failure) when the window or the page did not come up.
    MainFrame* startOnDashboard(const wxString& sample)
    {
        MainFrame* frame = startAsItIs({"-play", sample});
        GaugeGroupManagerSQL* groups = frame ? frame->GetGaugeGroupManager() : nullptr;
        if (!groups)
        {
            ADD_FAILURE() << "no window with a group manager";
            return nullptr;
        }
        if (!runEventLoopUntil([&] { return dashboardPage(groups) != nullptr; }, 30000))
        {
            ADD_FAILURE() << "the dashboard showed no page";
            return nullptr;
        }
        runEventLoopFor(300);
        return frame;
    }

    /// Fills the test's folder as the first `make run` fills a fresh root (scripts/first-run.sh) and gives
    /// the sample log's path (empty, with a failure, when the script failed). The shipped map server gives
    /// way to a refused local port, so that nothing leaves the machine.
    wxString fillFirstRunRoot()
    {
        const std::string command = "bash '" QUOR_SOURCE_DIR "/scripts/first-run.sh' '" +
                                    temp.path().ToStdString() + "' '" QUORDESK_SAMPLE_LOG_TOOL "' 2>&1";
        std::string out;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
        {
            ADD_FAILURE() << "first-run.sh did not start";
            return wxString();
        }
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        const int status = ::pclose(pipe);
        EXPECT_EQ(status, 0) << out;
        const wxString sample = wxString::FromUTF8(out).Trim().AfterLast('\n');
        if (status != 0 || !wxFileName::FileExists(sample))
        {
            ADD_FAILURE() << "no sample log: " << out;
            return wxString();
        }
        temp.write("config/maps.xml", kRefusedMapsXml);
        return sample;
    }

    /// Writes the sample drive of one second over the sample firmware, whose description goes into the
    /// config folder; the log's path, empty (with a failure) when it could not be written.
    wxString writeSampleDrive()
    {
        const wxString sample = QUOR_SOURCE_DIR "/resources/sample/quorDesk-k7-1.1.90.ini";
        temp.write("config/quorDesk-k7-1.1.90.ini", TempDir::read(sample));
        const wxString log = temp.file("drive.quorlog");
        wxString error;
        if (SampleLog::Write(sample, log, 1, &error))
            return log;
        ADD_FAILURE() << error;
        return wxString();
    }

    /// Opens `log` with the File menu's `command`, as the user picks it in the file chooser.
    static void openLog(MainFrame* frame, const wxString& log, int command = MENU_ID_OPEN_QUORLOG)
    {
        ChosenFile chosen(log);
        wxCommandEvent open(wxEVT_MENU, command);
        frame->ProcessWindowEvent(open);
    }

    /// The shipped group stores, copied into the test's folder with the gauges of `rows` (values of the
    /// gauges table's group_id, name, type, x, y, width, height and descriptor) added, loaded into the
    /// window's group manager; null (with a failure) when they could not be.
    GaugeGroupManagerSQL* loadShippedGroups(MainFrame* frame, const wxString& rows)
    {
        GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
        EXPECT_TRUE(groups);
        for (const char* store : {"groups.db", "gauges-1024x768.db"})
            EXPECT_TRUE(wxCopyFile(QUOR_SOURCE_DIR "/resources/config/" + wxString(store), temp.file(store)));
        wxSQLite3Database db;
        db.Open(temp.file("gauges-1024x768.db"));
        db.ExecuteUpdate(
            "insert into gauges (group_id, name, type, x, y, width, height, descriptor) values " + rows);
        db.Close();
        if (!groups || !groups->load(temp.file("gauges-1024x768.db"), temp.file("groups.db")))
        {
            ADD_FAILURE() << "the group stores did not load";
            return nullptr;
        }
        return groups;
    }

    /// Closes the window (if it is still up) and waits until it is gone.
    void closeWindow()
    {
        m_presenterScope.reset();
        CloseAndWait(m_frame);
        // The window itself goes on the next idle pass; it is gone before the next test starts.
        runEventLoopFor(50);
        m_frame = nullptr;
    }

    TempDir temp;
    /// The ECU and GPS ports are made from this test's settings, not from an earlier test's.
    SerialHelper::Scope ports;
    ProgramScopes scopes;
    OperationChecker::Scope operations;
    /// What the window writes to the user log once it is up (the program installs its own presenter
    /// while it starts; this one stands in front of it).
    RecordingPresenter presenter;
    Boxes boxes{wxOK};

private:
    std::unique_ptr<ErrorPresenter::Scoped> m_presenterScope;
    wxWindow* m_frame = nullptr;
    ProgramStateScope m_state;
};

/// Once a modal window of type T is up, runs `act` on it (which ends it); gives up after a generous bound.
template <class T> void whenModal(std::function<void(T&)> act, wxStopWatch clock = wxStopWatch())
{
    wxTheApp->CallAfter([act, clock] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<T*>(window))
                if (dialog->IsModal())
                {
                    act(*dialog);
                    return;
                }
        if (clock.Time() < 30000)
            whenModal<T>(act, clock);
    });
}

} // namespace mainframetest

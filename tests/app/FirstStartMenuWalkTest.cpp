// A new user's first start: on a root just filled by scripts/first-run.sh every command of the main menus
// either opens its window without an error box, does its job, or stands in the table of windows that a
// later part of the program brings.
#include "app/LaterWindows.h"
#include "app/MainFrame.h"
#include "app/MyApp.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/support/EventLoop.h"
#include "widgets/groups/GaugeCarrierBase.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>

#include <cstdio>
#include <map>
#include <set>

namespace {

using mainframetest::MainFrameStart;

/// One command of the menus: its id and its place ("File > Open log").
struct Command
{
    int id;
    wxString place;
};

void collect(wxMenu* menu, const wxString& place, std::vector<Command>& out)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (item->IsSeparator())
            continue;
        const wxString label = place + " > " + item->GetItemLabelText();
        if (item->GetSubMenu())
            collect(item->GetSubMenu(), label, out);
        else
            out.push_back({item->GetId(), label});
    }
}

/// Every modal dialog (the program's own and the desktop's file and message dialogs) is answered with
/// Cancel before it shows, as the user's Cancel would; its title is kept.
class ModalCanceller : public wxModalDialogHook
{
public:
    ModalCanceller() { Register(); }
    ~ModalCanceller() override { Unregister(); }
    std::vector<wxString> titles;

protected:
    int Enter(wxDialog* dialog) override
    {
        titles.push_back(dialog->GetTitle());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

std::string popen(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
    {
        status = -1;
        return out;
    }
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    status = ::pclose(pipe);
    return out;
}

} // namespace

TEST_F(MainFrameStart, OnAFreshRootEveryMenuCommandWorksOrWaitsForALaterVersion)
{
    // The root a first `make run` makes; the program starts offline on it, as the user's first start.
    int status = 0;
    const std::string filled = popen("bash '" QUOR_SOURCE_DIR "/scripts/first-run.sh' '" +
                                         temp.path().ToStdString() + "' '" QUORDESK_SAMPLE_LOG_TOOL "' 2>&1",
                                     status);
    ASSERT_EQ(status, 0) << filled;
    const wxString sample = wxString::FromUTF8(filled).Trim().AfterLast('\n');
    ASSERT_TRUE(wxFileName::FileExists(sample)) << filled;
    // Every question is answered with Cancel, from the start on.
    ModalCanceller closer;
    boxes.answer(wxID_CANCEL);
    // As `make run` starts it: on the sample log, which brings the sample's description.
    MainFrame* frame = startAsItIs({"-play", sample});
    ASSERT_TRUE(frame);
    // The start-up group of the shipped dashboard is shown once the sample's description is loaded.
    GaugeGroupManagerSQL* groups = frame->GetGaugeGroupManager();
    ASSERT_TRUE(groups);
    ASSERT_TRUE(runEventLoopUntil([&] { return !groups->m_groupCarriers.empty(); }, 30000));
    runEventLoopFor(500);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_TRUE(bar);

    std::vector<Command> commands;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        collect(bar->GetMenu(i), bar->GetMenuLabelText(i), commands);
    ASSERT_GT(commands.size(), 50u);

    // Commands that end the program or give the window to the whole screen are left out of the walk.
    const std::set<wxString> skipped = {"Exit", "Quit", "Full screen"};
    // Offline, a command for the ECU says that it needs one: that is its whole job on a first start.
    const std::set<wxString> offlineAnswers = {"ECU is not detected!"};
    std::vector<wxString> faults;
    std::map<wxString, std::vector<wxString>> dialogs;
    for (const Command& command : commands)
    {
        const wxString label = command.place.AfterLast('>').Trim(false);
        if (std::any_of(skipped.begin(), skipped.end(),
                        [&](const wxString& s) { return label.StartsWith(s); }))
            continue;
        SCOPED_TRACE(command.place);
        presenter.lines.clear();
        boxes.texts.clear();
        boxes.styles.clear();
        closer.titles.clear();
        const std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        // Loading a file builds some menus again: the item is looked up as it stands now.
        wxMenu* menu = nullptr;
        wxMenuItem* item = bar->FindItem(command.id, &menu);
        if (!item || !menu)
            continue;
        // A check item is turned over, and back again afterwards.
        const bool checkable = item->IsCheckable();
        const bool wasChecked = checkable && item->IsChecked();
        if (checkable)
            item->Check(!wasChecked);
        menu->SendEvent(command.id, checkable ? !wasChecked : -1);
        runEventLoopFor(30);

        dialogs[command.place] = closer.titles;
        for (size_t b = 0; b < boxes.texts.size(); ++b)
            if ((boxes.styles[b] & wxICON_ERROR) && !offlineAnswers.count(boxes.texts[b]))
                faults.push_back(command.place + ": error box \"" + boxes.texts[b] + "\"");
        for (const wxString& line : presenter.lines)
        {
            if (!line.Contains("comes with a later version"))
                continue;
            bool listed = false;
            for (const LaterWindows::Row& row : LaterWindows::Table())
                listed = listed || line.EndsWith(LaterWindows::LaterText(row.window));
            if (!listed)
                faults.push_back(command.place + ": \"" + line + "\" stands in no row of the later windows");
        }
        // What the command opened is closed again as the user closes it, so the next command starts from
        // the same screen.
        for (wxWindow* top : std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end()))
            if (!before.count(top) && top != frame && top->IsShown() && !dynamic_cast<GaugeCarrierBase*>(top))
                top->Close(true);
        runEventLoopFor(10);
        item = bar->FindItem(command.id, &menu);
        if (checkable && item && menu && item->IsChecked() != wasChecked)
        {
            item->Check(wasChecked);
            menu->SendEvent(command.id, wasChecked);
            runEventLoopFor(10);
        }
    }
    for (const wxString& fault : faults)
        ADD_FAILURE() << fault;
    // The preferences are read from the shipped description: the dialog comes up.
    EXPECT_EQ(dialogs["Preferences > Preferences"], std::vector<wxString>{"QuorDesk Preferences"});
}

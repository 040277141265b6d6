// The "Start here" page over a real recent-files store and an examples folder: the lists and their order,
// the commands of the buttons and file links, and the background behind the banner.
#include "canvas/bcLinkLabel.h"
#include "canvas/bcWrapper.h"
#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "config/RecentQuorFiles.h"
#include "tests/support/TempDir.h"
#include "tools/ui/QuorWelcomeScreen.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/gbsizer.h>
#include <wx/wxsqlite3.h>

namespace {
wxString welcomeIcons()
{
    return wxString(QUOR_TEST_DATA_DIR).BeforeLast('/') + "/../../resources/graphics/icons";
}

/// The file names of the shown links of one list column, top to bottom.
std::vector<wxString> linksOf(wxGridBagSizer* grid, int column)
{
    std::vector<std::pair<int, wxString>> rows;
    for (wxSizerItem* item : grid->GetChildren())
    {
        auto* wrapper = dynamic_cast<bcWrapper*>(item->GetWindow());
        auto* link = wrapper ? dynamic_cast<bcLinkLabel*>(wrapper->GetWidget()) : nullptr;
        auto* gb = static_cast<wxGBSizerItem*>(item);
        if (link && gb->GetPos().GetCol() == column + 1 && item->IsShown())
            rows.emplace_back(gb->GetPos().GetRow(), link->GetLinkInfo().m_label);
    }
    std::sort(rows.begin(), rows.end());
    std::vector<wxString> names;
    for (const auto& row : rows)
        names.push_back(row.second);
    return names;
}

struct CommandRecorder : wxEvtHandler
{
    CommandRecorder()
    {
        Bind(wxEVT_QUOR_GUI_COMMAND, [this](QuorGUICommandEvent& e) {
            commands.emplace_back(e.GetCommand(), e.GetVariant().GetString());
        });
    }
    std::vector<std::pair<int, wxString>> commands;
};

struct WelcomeRoot
{
    WelcomeRoot()
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        DirHelper::SetPath(DH_ICONS, welcomeIcons());
        DirHelper::SetPath(DH_DEFAULT_FW_CONFIGS, temp.file("defaults"));
        for (const char* name : {"config_1.2.9.quorcfg", "config_1.2.31.quorcfg", "config_1.3.0.quorcfg",
                                 "config_12.0.1.quorcfg", "myconfig_1.2.3.quorcfg", "zelta_1.0.2.quorcfg",
                                 "demo.quorlog", "notes.txt"})
            temp.write(wxString("defaults/") + name, "x");
        RecentQuorFiles::setDbDir(temp.path());
    }
    TempDir temp;
    DirHelper::Scope dirs;
    RecentQuorFiles::Scope recent;
};
} // namespace

TEST(WelcomePage, ListsTheFiveNewestAndTheExamplesInTheirOrder)
{
    WelcomeRoot root;
    for (int i = 1; i <= 7; ++i)
        RecentQuorFiles::updateFile(root.temp.write(wxString::Format("log%d.quorlog", i), "x"), true);
    {
        // The store orders by the second of the last opening: spread the openings over seven seconds.
        wxSQLite3Database db;
        db.Open(root.temp.file("recentfiles.db"));
        for (int i = 1; i <= 7; ++i)
            db.ExecuteUpdate(wxString::Format(
                "UPDATE recentfiles SET flastopen = %d WHERE fname LIKE '%%log%d.quorlog';", 1000 + i, i));
    }
    RecentQuorFiles::refreshList(1);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "start", wxDefaultPosition, wxSize(1000, 800));
    auto* page = new QuorWelcomeScreen(frame, -1);
    frame->Show();
    EXPECT_EQ(linksOf(page->recentSizer(), 0),
              (std::vector<wxString>{"log7.quorlog", "log6.quorlog", "log5.quorlog", "log4.quorlog",
                                     "log3.quorlog"}));
    EXPECT_TRUE(linksOf(page->recentSizer(), 2).empty());
    EXPECT_EQ(linksOf(page->examplesSizer(), 2),
              (std::vector<wxString>{"config_1.3.0.quorcfg", "config_1.2.31.quorcfg", "config_1.2.9.quorcfg",
                                     "myconfig_1.2.3.quorcfg"}));
    EXPECT_EQ(linksOf(page->examplesSizer(), 0), (std::vector<wxString>{"demo.quorlog"}));
    EXPECT_EQ(linksOf(page->examplesSizer(), 4), (std::vector<wxString>{"zelta_1.0.2.quorcfg"}));

    // Rebuilding twice shows each entry once.
    page->rebuildRecentItems();
    page->rebuildRecentItems();
    EXPECT_EQ(linksOf(page->recentSizer(), 0).size(), 5u);
    frame->Destroy();
}

TEST(WelcomePage, ButtonsAndFileLinksPostTheirCommands)
{
    WelcomeRoot root;
    const wxString log = root.temp.write("a.quorlog", "x");
    const wxString config = root.temp.write("b.quorcfg", "x");
    RecentQuorFiles::updateFile(log, true);
    RecentQuorFiles::updateFile(root.temp.write("c.QUORLOG", "x"), true);
    RecentQuorFiles::updateFile(root.temp.write("d.csv", "x"), true);
    RecentQuorFiles::updateFile(config, false);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "start", wxDefaultPosition, wxSize(1000, 800));
    auto* page = new QuorWelcomeScreen(frame, -1);
    frame->Show();
    CommandRecorder target;
    // Without a target nothing is sent.
    wxCommandEvent early(wxEVT_BUTTON, 0);
    page->GetEventHandler()->ProcessEvent(early);
    page->m_commandTarget = &target;
    for (int id : {0, 1, 2, 3, 4, 5, 9})
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        page->GetEventHandler()->ProcessEvent(click);
    }
    // A click on each recent file's link, as the link label reports it.
    std::vector<bcLinkLabel*> links;
    for (wxSizerItem* item : page->recentSizer()->GetChildren())
        if (auto* wrapper = dynamic_cast<bcWrapper*>(item->GetWindow()))
            if (auto* link = dynamic_cast<bcLinkLabel*>(wrapper->GetWidget()))
                links.push_back(link);
    ASSERT_EQ(links.size(), 4u);
    for (bcLinkLabel* link : links)
    {
        bcLinkEvent click(link->GetLinkInfo());
        link->ProcessEvent(click);
    }
    for (int i = 0; i < 50 && wxTheApp->HasPendingEvents(); ++i)
        wxTheApp->ProcessPendingEvents();
    const std::vector<std::pair<int, wxString>> expected = {{1, ""}, {2, ""}, {3, ""},
                                                            {4, ""}, {5, ""}, {6, ""}};
    ASSERT_GE(target.commands.size(), expected.size());
    const std::vector<std::pair<int, wxString>> buttons(target.commands.begin(), target.commands.begin() + 6);
    EXPECT_EQ(buttons, expected);
    // Only the two files of the program's kinds send a command, with their full paths.
    std::vector<std::pair<int, wxString>> files(target.commands.begin() + 6, target.commands.end());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::pair<int, wxString>>{{7, config}, {8, log}}));
    EXPECT_EQ(QuorWelcomeScreen::VersionLine(), "QUOR Tuning application, version: 1.5.24 (2014-01-06)");

    // The banner strip is black, the page below it a light gradient.
    ASSERT_NE(page->background(), nullptr);
    wxImage background = page->background()->ConvertToImage();
    EXPECT_EQ(background.GetRed(3, 3), 0);
    const int below = background.GetHeight() - 5;
    EXPECT_GT(background.GetRed(3, below), 150);
    frame->Destroy();
}

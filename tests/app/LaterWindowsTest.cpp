// The one registry of the windows that come from other parts of the program: a window registered for a
// command id and one registered with arguments are found through either way of opening, and a name
// without a window tells the user.
#include "app/LaterWindows.h"

#include "config/ErrorPresenter.h"
#include "config/UserLog.h"
#include "tests/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST(LaterWindows, BothKindsOfWindowLiveInOneRegistry)
{
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scope(presenter);
    std::vector<int> ids;
    LaterWindows::Register("Id window", [&ids](wxWindow*, int id) { ids.push_back(id); });
    std::vector<wxString> files;
    LaterWindows::RegisterWindow("Args window", [&files](wxWindow*, const wxVariantHash& args) {
        auto file = args.find("file");
        if (file == args.end())
            return false;
        files.push_back(file->second.GetString());
        return true;
    });

    EXPECT_TRUE(LaterWindows::IsRegistered("Id window"));
    EXPECT_TRUE(LaterWindows::IsRegistered("Args window"));
    // A command-id window opens with its id, and through the argument road with the id it is given.
    EXPECT_TRUE(LaterWindows::Open("Id window", nullptr, 4711));
    wxVariantHash withId;
    withId["id"] = 12L;
    EXPECT_TRUE(LaterWindows::OpenWindow("Id window", nullptr, withId));
    EXPECT_TRUE(LaterWindows::OpenWindow("Id window", nullptr, wxVariantHash()));
    EXPECT_EQ(ids, (std::vector<int>{4711, 12, wxID_ANY}));
    // An argument window decides itself whether it opened.
    wxVariantHash withFile;
    withFile["file"] = "a.quorlog";
    EXPECT_TRUE(LaterWindows::OpenWindow("Args window", nullptr, withFile));
    EXPECT_FALSE(LaterWindows::OpenWindow("Args window", nullptr, wxVariantHash()));
    EXPECT_EQ(files, std::vector<wxString>{"a.quorlog"});
    EXPECT_TRUE(presenter.lines.empty());

    // Removed either way, the names are free again and the user is told the window comes later.
    LaterWindows::Unregister("Id window");
    LaterWindows::RegisterWindow("Args window", LaterWindows::WindowCreator());
    for (const char* name : {"Id window", "Args window"})
    {
        EXPECT_FALSE(LaterWindows::IsRegistered(name)) << name;
        EXPECT_FALSE(LaterWindows::Open(name, nullptr, 1)) << name;
    }
    EXPECT_EQ(
        presenter.lines,
        (std::vector<wxString>{wxString::Format("%d|", UL_INFO) + LaterWindows::LaterText("Id window"),
                               wxString::Format("%d|", UL_INFO) + LaterWindows::LaterText("Args window")}));
    EXPECT_EQ(ids.size(), 3u);
}

TEST(LaterWindows, TheTableNamesEachWaitingWindowOnceWithThePartThatBringsIt)
{
    std::set<wxString> names;
    for (const LaterWindows::Row& row : LaterWindows::Table())
    {
        SCOPED_TRACE(row.window);
        EXPECT_TRUE(names.insert(row.window).second) << "twice in the table";
        EXPECT_GE(row.subsystem, 28);
        EXPECT_LE(row.subsystem, 54);
        EXPECT_EQ(LaterWindows::Find(row.window), &row);
        const wxString text = LaterWindows::LaterText(row.window);
        EXPECT_TRUE(text.EndsWith(" comes with a later version of QuorDesk.")) << text;
        EXPECT_TRUE(text.StartsWith(*row.what ? wxString(row.what) : "\"" + wxString(row.window) + "\""))
            << text;
    }
    EXPECT_EQ(LaterWindows::Find("No such window"), nullptr);
}

TEST(LaterWindows, ARegisteredWindowThatDoesNotOpenLeavesTheUserLogToItsOwnReason)
{
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scope(presenter);
    LaterWindows::RegisterWindow("Refusing window", [](wxWindow*, const wxVariantHash&) { return false; });
    LaterWindows::Tell("Refusing window");
    EXPECT_TRUE(presenter.lines.empty());
    LaterWindows::RegisterWindow("Refusing window", LaterWindows::WindowCreator());
    LaterWindows::Tell("Window of no part");
    EXPECT_EQ(presenter.lines, std::vector<wxString>{wxString::Format("%d|", UL_INFO) +
                                                     LaterWindows::LaterText("Window of no part")});
}

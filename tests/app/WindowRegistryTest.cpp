// The one registry of the windows that come from other parts of the program: a window registered for a
// command id and one registered with arguments are found through either way of opening, and a name
// without a window tells the user.
#include "app/WindowRegistry.h"

#include "config/ErrorPresenter.h"
#include "config/UserLog.h"
#include "tests/config/ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

TEST(WindowRegistry, BothKindsOfWindowLiveInOneRegistry)
{
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scope(presenter);
    std::vector<int> ids;
    WindowRegistry::Register("Id window", [&ids](wxWindow*, int id) { ids.push_back(id); });
    std::vector<wxString> files;
    WindowRegistry::RegisterWindow("Args window", [&files](wxWindow*, const wxVariantHash& args) {
        auto file = args.find("file");
        if (file == args.end())
            return false;
        files.push_back(file->second.GetString());
        return true;
    });

    EXPECT_TRUE(WindowRegistry::IsRegistered("Id window"));
    EXPECT_TRUE(WindowRegistry::IsRegistered("Args window"));
    // A command-id window opens with its id, and through the argument road with the id it is given.
    EXPECT_TRUE(WindowRegistry::Open("Id window", nullptr, 4711));
    wxVariantHash withId;
    withId["id"] = 12L;
    EXPECT_TRUE(WindowRegistry::OpenWindow("Id window", nullptr, withId));
    EXPECT_TRUE(WindowRegistry::OpenWindow("Id window", nullptr, wxVariantHash()));
    EXPECT_EQ(ids, (std::vector<int>{4711, 12, wxID_ANY}));
    // An argument window decides itself whether it opened.
    wxVariantHash withFile;
    withFile["file"] = "a.quorlog";
    EXPECT_TRUE(WindowRegistry::OpenWindow("Args window", nullptr, withFile));
    EXPECT_FALSE(WindowRegistry::OpenWindow("Args window", nullptr, wxVariantHash()));
    EXPECT_EQ(files, std::vector<wxString>{"a.quorlog"});
    EXPECT_TRUE(presenter.lines.empty());

    // Removed either way, the names are free again and the user is told the program has no such window.
    WindowRegistry::Unregister("Id window");
    WindowRegistry::RegisterWindow("Args window", WindowRegistry::WindowCreator());
    for (const char* name : {"Id window", "Args window"})
    {
        EXPECT_FALSE(WindowRegistry::IsRegistered(name)) << name;
        EXPECT_FALSE(WindowRegistry::Open(name, nullptr, 1)) << name;
    }
    EXPECT_EQ(presenter.lines,
              (std::vector<wxString>{
                  wxString::Format("%d|", UL_INFO) + WindowRegistry::UnknownText("Id window"),
                  wxString::Format("%d|", UL_INFO) + WindowRegistry::UnknownText("Args window")}));
    EXPECT_EQ(ids.size(), 3u);
}

TEST(WindowRegistry, ARegisteredWindowThatDoesNotOpenLeavesTheUserLogToItsOwnReason)
{
    RecordingPresenter presenter;
    ErrorPresenter::Scoped scope(presenter);
    WindowRegistry::RegisterWindow("Refusing window", [](wxWindow*, const wxVariantHash&) { return false; });
    WindowRegistry::Tell("Refusing window");
    EXPECT_TRUE(presenter.lines.empty());
    WindowRegistry::RegisterWindow("Refusing window", WindowRegistry::WindowCreator());
    WindowRegistry::Tell("Window nothing registered");
    EXPECT_EQ(presenter.lines,
              std::vector<wxString>{wxString::Format("%d|", UL_INFO) +
                                    WindowRegistry::UnknownText("Window nothing registered")});
}

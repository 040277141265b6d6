// The settings import in the started program: the Preferences menu's commands reach the importer, and the
// program's exit step carries the older installation's files over or restores the backup.
#include "tests/app/MainFrameTestSupport.h"
#include "tests/web_ui/ScriptedImportPrompter.h"

#include "app/MainFrameIds.h"
#include "config/UpdateImporter.h"

namespace {
using mainframetest::MainFrameStart;

class SettingsImportStart : public MainFrameStart
{
protected:
    SettingsImportStart()
    {
        old.write("quorDesk.exe", "");
        old.write("config/maps.xml", "old maps");
        old.write("config/password.txt", "old password");
        prompter.folder = old.path();
    }

    /// Runs a menu command of the main window from the event loop, as a menu does, and waits until the
    /// backup it may have started has ended.
    void command(MainFrame* frame, int id)
    {
        bool ran = false;
        wxTheApp->CallAfter([&] {
            wxCommandEvent event(wxEVT_MENU, id);
            frame->ProcessWindowEvent(event);
            ran = true;
        });
        ASSERT_TRUE(runEventLoopUntil(
            [&] { return ran && !UpdateImporter::getInstance()->IsBackupRunning(); }, 20000));
    }
    /// The program's own exit step, after the window has gone.
    void exitProgram()
    {
        closeWindow();
        auto* app = dynamic_cast<MyApp*>(wxTheApp);
        ASSERT_TRUE(app);
        app->MyApp::OnExit();
    }
    wxString config(const wxString& name) const { return DirHelper::GetPath(DH_CONFIG, true) + name; }

    UpdateImporter::Scope importer;
    TempDir old;
    ScriptedImportPrompter prompter;
};
} // namespace

TEST_F(SettingsImportStart, TheImportCommandBacksUpAndTheExitBringsTheOldInstallationsFiles)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    temp.write("config/maps.xml", "current maps");
    command(frame, idMenuPreferencesImportUpdate);
    ASSERT_EQ(prompter.boxes.size(), 2u);
    EXPECT_EQ(prompter.boxes[1], "Information|Please restart QuorDesk to do the update process");
    EXPECT_TRUE(wxFileName::FileExists(config("cfgbkup.zip")));
    EXPECT_EQ(TempDir::read(config("maps.xml")), "current maps");

    exitProgram();
    EXPECT_EQ(TempDir::read(config("maps.xml")), "old maps");
    EXPECT_EQ(TempDir::read(config("password.txt")), "old password");
}

TEST_F(SettingsImportStart, WithAnImportAndARestorePendingTheExitOnlyRestores)
{
    MainFrame* frame = start();
    ASSERT_TRUE(frame);
    temp.write("config/maps.xml", "current maps");
    command(frame, idMenuPreferencesImportUpdate);
    ASSERT_TRUE(UpdateImporter::getInstance()->NeedsUpdate());
    prompter.boxes.clear();
    command(frame, idMenuPreferencesRestoreBackup);
    EXPECT_EQ(prompter.boxes,
              std::vector<wxString>{"Information|You need to restart QuorDesk to restore the backup"});
    // Changed after the backup: the restore brings the backed-up file back, the import does not run.
    temp.write("config/maps.xml", "changed later");

    exitProgram();
    EXPECT_EQ(TempDir::read(config("maps.xml")), "current maps");
    EXPECT_FALSE(wxFileName::FileExists(config("password.txt")));
}

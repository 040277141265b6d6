// The import and restore commands under the virtual X server: a scripted prompter answers the boxes and
// the folder chooser, the real importer writes the backup on its worker behind the real progress window.
#include "web/ui/UpdateImporterWindows.h"

#include "common/DirHelper.h"
#include "config/ErrorPresenter.h"
#include "tests/config/ConfigTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipListing.h"
#include "tests/web_ui/ScriptedImportPrompter.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/progdlg.h>

#include <functional>

#include <vector>

namespace {
class ImportWindowsTest : public ::testing::Test
{
protected:
    ImportWindowsTest() : m_presenterScope(presenter)
    {
        for (const char* folder : {"current/config/hotkeys", "old/config", "nothing"})
            wxFileName::Mkdir(temp.file(folder), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        DirHelper::SetPath(DH_CONFIG, temp.file("current/config"));
        temp.write("current/config/v7azu.cfg", "current settings");
        temp.write("old/quorDesk.exe", "");
        UpdateImporter::SetUi(&windows);
    }
    ~ImportWindowsTest() override { UpdateImporter::SetUi(nullptr); }

    wxString backup() const { return temp.file("current/config/cfgbkup.zip"); }
    /// Runs `command` from the event loop and waits until it and the backup it may have started have ended.
    bool runCommand(const std::function<void()>& command)
    {
        bool ran = false;
        wxTheApp->CallAfter([&] {
            command();
            ran = true;
        });
        return runEventLoopUntil([&] { return ran && !importer().IsBackupRunning(); }, 20000);
    }
    UpdateImporter& importer() { return *UpdateImporter::getInstance(); }

    TempDir temp;
    DirHelper::Scope dirs;
    UpdateImporter::Scope scope;
    UpdateImporterWindows windows;
    ScriptedImportPrompter prompter;
    RecordingPresenter presenter;

private:
    ErrorPresenter::Scoped m_presenterScope;
};

const char* const NOT_FOUND =
    "Error|No QuorDesk installation found in the given directory\nNo files will be imported";
const char* const RESTART = "Information|Please restart QuorDesk to do the update process";
} // namespace

TEST_F(ImportWindowsTest, TheImportAsksForTheOldInstallationAndBacksUpTheCurrentSettings)
{
    const struct
    {
        const char* name;
        int answer;         // to the question
        const char* folder; // chosen (relative to the test's folder; empty: cancelled)
        bool backedUp;
        bool pending;
        std::vector<wxString> boxesAfterQuestion;
    } cases[] = {
        {"No to the question", wxNO, "old", false, false, {}},
        {"the chooser cancelled", wxYES, "", false, false, {}},
        {"a folder without an installation", wxYES, "nothing", true, false, {NOT_FOUND}},
        {"an older installation", wxYES, "old", true, true, {RESTART}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        UpdateImporter::Scope fresh;
        if (wxFileName::FileExists(backup()))
            wxRemoveFile(backup());
        prompter.boxes.clear();
        prompter.titles.clear();
        prompter.answer = c.answer;
        prompter.folder = *c.folder ? temp.file(c.folder) : wxString();

        // The command runs from the event loop, as a menu command does, and returns while the backup is
        // written behind its application-modal window.
        bool running = false, shown = false;
        wxString title;
        const bool ran = runCommand([&] {
            ImportAfterInstall(nullptr);
            running = importer().IsBackupRunning();
            shown = windows.GetProgressDialog() && windows.GetProgressDialog()->IsShown();
            title = windows.GetProgressDialog() ? windows.GetProgressDialog()->GetTitle() : wxString();
        });
        ASSERT_TRUE(ran);
        EXPECT_EQ(running, c.backedUp);
        EXPECT_EQ(shown, c.backedUp);
        if (c.backedUp)
        {
            EXPECT_EQ(title, "Please wait, creating backup...");
        }
        EXPECT_FALSE(windows.GetProgressDialog());

        ASSERT_FALSE(prompter.boxes.empty());
        EXPECT_TRUE(prompter.boxes[0].StartsWith("Information|Please note that structure of the databases"));
        EXPECT_TRUE(prompter.boxes[0].EndsWith(
            "Would you like to continue and import the files\nfrom the old installation?"));
        EXPECT_EQ(prompter.styles[0], wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION)
            << "the import replaces files: No first";
        EXPECT_EQ(std::vector<wxString>(prompter.boxes.begin() + 1, prompter.boxes.end()),
                  c.boxesAfterQuestion);
        EXPECT_EQ(prompter.titles.size(), c.answer == wxYES ? 1u : 0u);
        if (!prompter.titles.empty())
        {
            EXPECT_EQ(prompter.titles[0], "Select QuorDesk installation directory");
        }
        EXPECT_EQ(wxFileName::FileExists(backup()), c.backedUp);
        if (c.backedUp)
        {
            EXPECT_EQ(ziplisting::memberText(backup(), "v7azu.cfg"), "current settings");
        }
        EXPECT_EQ(importer().NeedsUpdate(), c.pending);
        EXPECT_EQ(importer().IsBackupCreated(), c.backedUp);
    }
    // A backup without an import to follow is told in the user log rather than as a call to restart.
    ASSERT_FALSE(presenter.lines.empty());
    EXPECT_TRUE(presenter.lines[0].Contains("backed up to " + backup())) << presenter.lines[0];
}

TEST_F(ImportWindowsTest, TheRestoreTakesOnlyABackupThatReadsBack)
{
    const struct
    {
        const char* name;
        const char* content; // of cfgbkup.zip; null: no file
        const char* box;
        bool pending;
    } cases[] = {
        {"no backup", nullptr, "Error|No backup file found in the config directory", false},
        {"a damaged backup", "PK\x03\x04 not really", "\nNothing will be restored", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        prompter.boxes.clear();
        if (c.content)
            temp.write("current/config/cfgbkup.zip", c.content);
        RestoreBackup(nullptr);
        ASSERT_EQ(prompter.boxes.size(), 1u);
        EXPECT_TRUE(prompter.boxes[0].Contains(c.box)) << prompter.boxes[0];
        EXPECT_TRUE(prompter.styles[0] & wxICON_ERROR);
        EXPECT_FALSE(importer().NeedsBackupRestore());
    }

    // A backup written by the import is taken for the exit.
    wxRemoveFile(backup());
    prompter.folder = temp.file("old");
    ASSERT_TRUE(runCommand([] { ImportAfterInstall(nullptr); }));
    ASSERT_TRUE(wxFileName::FileExists(backup()));
    prompter.boxes.clear();
    RestoreBackup(nullptr);
    EXPECT_EQ(prompter.boxes,
              std::vector<wxString>{"Information|You need to restart QuorDesk to restore the backup"});
    EXPECT_EQ(prompter.styles.back(), wxOK | wxICON_INFORMATION);
    EXPECT_TRUE(importer().NeedsBackupRestore());
    EXPECT_EQ(TempDir::read(temp.file("current/config/v7azu.cfg")), "current settings");
}

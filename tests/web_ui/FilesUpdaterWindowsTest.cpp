#include "web/ui/QDFilesUpdaterWindows.h"

#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "config/QDPreferences.h"
#include "controls/InfoWindow.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/support/WebTestServer.h"
#include "tests/support/WebTestSettings.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/choice.h>
#include <wx/filename.h>

namespace {
wxString md5Text(const TempDir& temp, const std::string& bytes)
{
    return FileHelper::GetMD5File(temp.write("md5-probe", bytes));
}

void press(wxWindow* window, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(click);
}
} // namespace

TEST(PrgDialog, GaugesTakeWholePercentsAndStopCallsTheAction)
{
    int stops = 0;
    auto* dialog = new PrgDialog(nullptr, "Downloading files", [&stops] { ++stops; });
    dialog->Show();
    struct Case
    {
        double file, total;
        int fileAfter, totalAfter;
    };
    const Case cases[] = {{-1, 40, 0, 40}, {55.9, -1, 55, 40}, {std::nan(""), 7, 55, 7}, {0, 0, 0, 0}};
    for (const Case& c : cases)
    {
        dialog->updateValue(c.file, c.total);
        EXPECT_EQ(c.fileAfter, dialog->GetFileValue()) << c.file;
        EXPECT_EQ(c.totalAfter, dialog->GetTotalValue()) << c.total;
    }
    dialog->setMessage("Downloading: ini/a.ini");
    EXPECT_EQ("Downloading: ini/a.ini", dialog->GetMessageText());
    EXPECT_EQ("Downloading files", dialog->GetTitle());

    press(dialog, dialog->m_backgroundId);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(0, dialog->GetReturnCode());
    EXPECT_EQ(0, stops);
    press(dialog, dialog->m_stopId);
    EXPECT_EQ(-1, dialog->GetReturnCode());
    EXPECT_EQ(1, stops);
    dialog->Destroy();
}

TEST(QDFilesUpdaterSettings, StoresThePolicyTheUpdaterReads)
{
    WebTestSettings settings;
    struct Case
    {
        long stored;
        int shown;
    };
    for (const Case& c : {Case{7, 0}, Case{-1, 0}, Case{2, 2}, Case{1, 1}})
    {
        QDPreferences::SetValue("/general/qdfilesupdate", c.stored);
        QDFilesUpdaterSettings dialog(nullptr);
        EXPECT_EQ("Automatic updates", dialog.GetTitle());
        EXPECT_EQ(c.shown, dialog.GetChoice()->GetSelection()) << c.stored;
    }
    QDPreferences::SetValue("/general/qdfilesupdate", 7L);
    {
        QDFilesUpdaterSettings dialog(nullptr);
        dialog.GetChoice()->SetSelection(2);
        wxTheApp->CallAfter([&dialog] { press(&dialog, wxID_CANCEL); });
        EXPECT_EQ(wxID_CANCEL, dialog.ShowModal());
        EXPECT_EQ(7, QDPreferences::GetValueLong("/general/qdfilesupdate", 1L));
        wxTheApp->CallAfter([&dialog] { press(&dialog, wxID_OK); });
        EXPECT_EQ(wxID_OK, dialog.ShowModal());
        EXPECT_EQ(2, QDPreferences::GetValueLong("/general/qdfilesupdate", 1L));
    }
}

TEST(QDFilesUpdaterWindows, ABatchShowsItsProgressAndEndsWithItsNotification)
{
    WebTestServer server;
    ASSERT_TRUE(server.ok());
    WebTestSettings settings(server.caFile());
    DirHelper::SetPath(DH_PROGRAM, settings.temp().file("program"));
    DirHelper::SetPath(DH_DATA_OVERLAY, settings.temp().file("overlay"));
    settings.setting("baseserver", server.secureBase() + "/files");
    settings.setting("inihandler", "list.txt");
    QDPreferences::SetValue("/general/qdfilesupdate", 2L);
    server.writeWorkFile("files/ini/a.ini", "new a");
    server.writeWorkFile("files/b.slow", std::string(60, 'b'));
    server.writeWorkFile("files/list.txt",
                         (server.secureBase() + "/files|T9\n").ToStdString() +
                             md5Text(settings.temp(), "new a").ToStdString() + " ini/a.ini\n" +
                             md5Text(settings.temp(), std::string(60, 'b')).ToStdString() + " b.slow\n");
    settings.temp().write("overlay/b.slow", "old b");

    QDFilesUpdaterWindows windows;
    QDFilesUpdater updater(&windows);
    windows.SetUpdater(&updater);
    updater.Check(false);
    ASSERT_TRUE(runEventLoopUntil([&] { return windows.GetProgressDialog() != nullptr; }, 30000));
    PrgDialog* dialog = windows.GetProgressDialog();
    EXPECT_TRUE(dialog->IsShown());
    // The slow second file: the batch gauge stands at half once it is on its way.
    ASSERT_TRUE(runEventLoopUntil([&] { return dialog->GetFileValue() > 0 && dialog->GetTotalValue() == 50; },
                                  30000));
    EXPECT_EQ("Downloading: b.slow", dialog->GetMessageText());
    EXPECT_EQ("new a", TempDir::read(DirHelper::GetPath(DH_DATA_OVERLAY, true) + "ini/a.ini"));
    // "Stop" as the user presses it: the transfer ends, the old copy stays, the window goes.
    press(dialog, dialog->m_stopId);
    EXPECT_EQ(nullptr, windows.GetProgressDialog());
    EXPECT_FALSE(QDFilesUpdater::m_isRunning);
    EXPECT_TRUE(InfoWindow::FindShown("Download aborted"));
    EXPECT_EQ("old b", TempDir::read(DirHelper::GetPath(DH_DATA_OVERLAY, true) + "b.slow"));
    runEventLoopFor(200);
}

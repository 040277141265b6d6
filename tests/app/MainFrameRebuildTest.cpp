// What every rebuild of the main window makes anew: the description's menus on the bar (opening their
// dialogs through the window's own menu commands; an open dialog closed before the rebuild and opened
// again after it on the new description), the SD-card director and the firmware version the dialogs are
// laid out for.
#include "app/SDCardDirectorIF.h"
#include "data/STDataMgr.h"
#include "dialogs/UserDialogFrame.h"
#include "dialogs/UserDialogManager.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/K7iniParser.h"
#include "parsers/MTConfigHelper.h"
#include "parsers/UserDialogs.h"
#include "tests/app/MainFrameTestSupport.h"
#include "tests/dialogs_core/DialogTestSupport.h"

#include <wx/menu.h>

using mainframetest::MainFrameStart;

namespace {

wxArrayString menuTitles(const wxMenuBar* bar)
{
    wxArrayString titles;
    for (size_t i = 0; bar && i < bar->GetMenuCount(); ++i)
        titles.Add(bar->GetMenuLabelText(i));
    return titles;
}

/// Directors alive now; the window must keep exactly one.
int s_directorsAlive = 0;

struct CountingDirector : SDCardDirectorIF
{
    CountingDirector(wxWindow* parent, QuorDeviceController* device) : parent(parent), device(device)
    {
        ++s_directorsAlive;
    }
    ~CountingDirector() override { --s_directorsAlive; }
    void startLog() override {}
    void stopLog() override {}
    bool erase() override { return true; }
    wxWindow* parent;
    QuorDeviceController* device;
};

} // namespace

TEST_F(MainFrameStart, DescriptionMenusGoOnTheBarAndOpenDialogsComeBackAfterARebuild)
{
    MainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    UserDialogManager* dialogs = frame->GetUserDialogManager();
    ASSERT_NE(dialogs, nullptr);
    EXPECT_EQ(QuorContextHelper::getObject("UserDialogBase"), static_cast<wxObject*>(dialogs));
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const wxArrayString before = menuTitles(bar);
    ASSERT_GE(before.size(), 2u);
    EXPECT_EQ(before.Index("Fuel"), wxNOT_FOUND);

    MTConfigData* description = MTConfigHelper::getMTConfigData();
    ASSERT_NE(description, nullptr);
    K7iniParser parser(description, nullptr);
    parser.parse(dialogFixture(), true);
    ASSERT_TRUE(description->m_userMenus && description->m_userMenus->GetCount() > 0);
    frame->RebuildGUI();

    // One menu (the second of the same title is skipped), after File and View.
    const wxArrayString after = menuTitles(bar);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], "Fuel");
    const int fuel = dialogs->menuIdOf("fuel");
    ASSERT_NE(fuel, 0);
    ASSERT_NE(bar->FindItem(fuel), nullptr);

    // The entry opens its dialog through the window's handler chain.
    wxCommandEvent chosen(wxEVT_MENU, fuel);
    chosen.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(chosen);
    UserDialogFrame* open = dialogs->getOpenFrame(fuel);
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->IsShown());

    // The next rebuild closes the dialog built on the old description and opens it again; the menus
    // are not doubled.
    frame->RebuildGUI();
    EXPECT_TRUE(wxPendingDelete.Member(open));
    EXPECT_EQ(menuTitles(bar), after);
    const int again = dialogs->menuIdOf("fuel");
    ASSERT_NE(again, 0);
    UserDialogFrame* reopened = dialogs->getOpenFrame(again);
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(reopened, open);
    EXPECT_TRUE(reopened->IsShown());
    EXPECT_EQ(dialogs->getOpenDialogNames(), std::set<wxString>{"fuel"});

    // Stepping on from a dialog reads the entries on the window's bar: once its condition holds, the boost
    // entry is the next dialog after "fuel".
    STDataMgrBase* st = frame->GetController()->getSTDataMgr();
    ASSERT_NE(st, nullptr);
    const int boost = dialogs->menuIdOf("boostDlg");
    ASSERT_FALSE(bar->FindItem(boost)->IsEnabled());
    st->setModelData(*description->m_symbolMgr.getSymbol("injMode"), 0, 0, 1);
    dialogs->refreshMenu(bar);
    ASSERT_TRUE(bar->FindItem(boost)->IsEnabled());
    dialogs->changeToNextDialog("fuel");
    dialogs->openPending();
    EXPECT_NE(dialogs->getOpenFrame(boost), nullptr);
    EXPECT_EQ(dialogs->getOpenFrame(again), nullptr);
    dialogs->changeToPreviousDialog("boostDlg");
    dialogs->openPending();
    reopened = dialogs->getOpenFrame(again);
    ASSERT_NE(reopened, nullptr);

    // A dialog the user closed stays closed through the next rebuild.
    reopened->Close();
    ASSERT_TRUE(runEventLoopUntil([&] { return dialogs->getOpenFrame(again) == nullptr; }, 20000));
    frame->RebuildGUI();
    EXPECT_EQ(dialogs->getOpenFrame(dialogs->menuIdOf("fuel")), nullptr);
    EXPECT_TRUE(dialogs->getOpenDialogNames().empty());
}

TEST_F(MainFrameStart, EveryRebuildReplacesTheSDCardDirectorOfTheWindowAndTheEcu)
{
    // The start-up installs the card's own maker; the test's own takes its place for a while.
    MainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    std::vector<SDCardDirectorIF*> made;
    // The maker goes again however the test ends: it refers to this test's list.
    struct MakerScope
    {
        ~MakerScope() { SDCardDirectorIF::SetMaker(previous); }
        SDCardDirectorIF::Maker previous;
    } scope{SDCardDirectorIF::SetMaker([&made](wxWindow* parent, QuorDeviceController* device) {
        auto director = std::make_unique<CountingDirector>(parent, device);
        made.push_back(director.get());
        return std::unique_ptr<SDCardDirectorIF>(std::move(director));
    })};
    for (int rebuild = 0; rebuild < 2; ++rebuild)
    {
        const size_t before = made.size();
        frame->RebuildGUI();
        ASSERT_EQ(made.size(), before + 1) << rebuild;
        EXPECT_EQ(frame->GetSDCardDirector(), made.back());
        auto* director = static_cast<CountingDirector*>(made.back());
        EXPECT_EQ(director->parent, frame);
        EXPECT_EQ(director->device, frame->GetController()->getDeviceController());
        EXPECT_EQ(s_directorsAlive, 1) << rebuild;
    }
    // The program's own maker, installed at start-up, gives the window the card's real director.
    SDCardDirectorIF::SetMaker(scope.previous);
    ASSERT_TRUE(scope.previous);
    frame->RebuildGUI();
    EXPECT_NE(frame->GetSDCardDirector(), nullptr);
    EXPECT_EQ(s_directorsAlive, 0);
    // Without a maker the rebuild leaves the window without a director, and nothing is left over.
    SDCardDirectorIF::SetMaker(nullptr);
    frame->RebuildGUI();
    EXPECT_EQ(frame->GetSDCardDirector(), nullptr);
    EXPECT_EQ(s_directorsAlive, 0);
}

TEST_F(MainFrameStart, EveryRebuildHandsTheDialogsTheFirmwareOfTheNewInput)
{
    MainFrame* frame = start();
    ASSERT_NE(frame, nullptr);
    UserDialogManager* dialogs = frame->GetUserDialogManager();
    ASSERT_NE(dialogs, nullptr);
    FirmwareInfo* firmware = frame->GetController()->getFirmwareInfo();
    // A stale version in the manager is replaced by the input's, and an input without one clears it, so
    // the dialogs fall back to the device's own then.
    dialogs->setFirmwareVersion("0.0.1");
    for (const char* version : {"1.5.24", "1.6.2", ""})
    {
        firmware->setFirmwareVersion(version);
        frame->RebuildGUI();
        EXPECT_EQ(dialogs->getFirmwareVersion(), version);
    }
}

// The dashboard page's right-click menu on a real page of the real store: what each mode offers, adding
// at the right-click point, export and import, the background settings, the edit-mode image switch,
// fitting, full screen; and the background settings dialog itself.
#include "canvas/bcParentPanel.h"
#include "common/ui/FullScreenableIF.h"
#include "controls/wxRadioBoxEx.h"
#include "tests/groups/GroupsTestSupport.h"
#include "tests/support/EventLoop.h"
#include "tests/widgets/RealtimeTestSupport.h"
#include "widgets/groups/BackgroundImageDialog.h"
#include "widgets/groups/GaugeCarrierAuiMDIChildFrame.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/clrpicker.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <memory>

namespace {

/// The main window as the pages see it: a tab container that can go full screen.
class FullScreenMdi : public wxAuiMDIParentFrame, public FullScreenableIF
{
public:
    FullScreenMdi() : wxAuiMDIParentFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(1000, 800)) {}
    // Records the wish without changing the window, so tests do not disturb the screen.
    void SetFullScreen(bool flag) override { fullScreen = flag; }
    void ToggleFullScreen() override
    {
        fullScreen = !fullScreen;
        ++toggles;
    }
    // Both bases have a function of this name. The using line keeps the frame's own version
    // callable next to the override, which would otherwise hide it.
    bool IsFullScreen() override { return fullScreen; }
    using wxAuiMDIParentFrame::IsFullScreen;
    bool fullScreen = false;
    int toggles = 0;
};

// As the first base, StoreFixture is destroyed last, so the store outlives the window maker and
// the world. The destructor has to close the groups while those still exist.
struct PageMenuFixture : groupstest::StoreFixture, ::testing::Test
{
    PageMenuFixture()
    {
        QDPreferences::SetValue("/gauges/gauge_groups_float_behav", 1L);
        // The image switch starts on, which is why the menu entry is expected to be checked and
        // IsBgImageAvailable to be true at first.
        QDPreferences::SetValue("/gauges/show_bgimage_editmode", 1L);
        // Creates the groups tables so that rows can be added. The store opened further down
        // replaces this one and loads them.
        makeGroupsFile();
        groupId = addGroup("Dash");
        first = addGauge(groupId, "QuorGauge", "rpm", 8, 16, 80, 40);
        second = addGauge(groupId, "Digital", "map", 108, 56, 80, 40);
        mdi = new FullScreenMdi;
        mdi->Show();
        // The page looks for its full screen partner through the application's top window, as the
        // first test shows by swapping it.
        wxTheApp->SetTopWindow(mdi);
        groupstest::TestStore& s = open();
        // Replaces the fake maker that open() installed, so showing a group makes a real page.
        s.SetCarrierMaker(&windows);
        s.m_mdiParent = mdi;
        s.SetQuorContext(&world.context());
        world.context().setObject("GaugeGroupManager", &s);
        // Prompter gives a reference to one shared object, so the functions a test puts there
        // would stay for the tests after it.
        savedPrompter = GaugeCarrierAuiMDIChildFrame::Prompter();
    }
    ~PageMenuFixture() override
    {
        // Restored first, because the functions set by a test refer to its local variables, which
        // no longer exist here.
        GaugeCarrierAuiMDIChildFrame::Prompter() = savedPrompter;
        store->SetEditMode(false);
        store->hideAllGroup();
        wxTheApp->ProcessIdle();
        world.context().setObject("GaugeGroupManager", &world.groups);
        // Cleared before the frame is destroyed, so the application does not keep it as its top
        // window.
        wxTheApp->SetTopWindow(nullptr);
        mdi->Destroy();
        wxTheApp->ProcessIdle();
    }
    // Null when the carrier is not a page of this class.
    GaugeCarrierAuiMDIChildFrame* page(const wxString& name = "Dash")
    {
        return dynamic_cast<GaugeCarrierAuiMDIChildFrame*>(store->GetGroupCarrier(name));
    }
    // The tests show groups in quick succession, which the store's repeat guard could refuse, so
    // its time is reset first. Null means that the store did not report success or that the
    // carrier is no such page.
    GaugeCarrierAuiMDIChildFrame* show(const wxString& name)
    {
        store->forgetLastShow();
        return store->showGroup(name, false) == 1 ? page(name) : nullptr;
    }
    // Sends the command straight to the page, as if the entry had been picked, without opening a
    // popup that would wait for a user. The int is what IsChecked reads, so it matters only for
    // entries with a check mark.
    static void run(GaugeCarrierAuiMDIChildFrame* target, int id, bool checked = false)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetInt(checked ? 1 : 0);
        event.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(event);
    }
    /// The labels of a menu's entries (separators as "-"), with "!" before a disabled one.
    static std::vector<wxString> labels(wxMenu* menu)
    {
        std::vector<wxString> out;
        for (wxMenuItem* item : menu->GetMenuItems())
            out.push_back(item->IsSeparator() ? wxString("-")
                                              : (item->IsEnabled() ? "" : "!") + item->GetItemLabel());
        return out;
    }
    // Compares the whole label, including a shortcut after the tab, and looks at one level. An
    // entry of a submenu needs a second call on GetSubMenu. Null when nothing matches.
    static wxMenuItem* find(wxMenu* menu, const wxString& label)
    {
        for (wxMenuItem* item : menu->GetMenuItems())
            if (item->GetItemLabel() == label)
                return item;
        return nullptr;
    }
    // Puts in plain text that is no gauge set instead of emptying the clipboard. When the
    // clipboard cannot be opened, its contents stay as they are.
    static void clearClipboard()
    {
        wxClipboardLocker lock;
        // The locker is tested through its operator!, so the double negation means that the
        // clipboard was opened.
        if (!!lock)
        {
            // The clipboard takes ownership of the data object.
            wxTheClipboard->SetData(new wxTextDataObject("not a gauge set"));
            wxTheClipboard->Flush();
        }
    }

    widgetstest::RealtimeWorld world;
    GaugeCarrierWindowMaker windows;
    FullScreenMdi* mdi;
    GaugePagePrompter savedPrompter;
    // Row ids in the database files, used with row() and as the key of the group's background
    // settings.
    long groupId, first, second;
};

} // namespace

TEST_F(PageMenuFixture, ViewModeOffersTheSwitchAndFullScreen)
{
    GaugeCarrierAuiMDIChildFrame* dash = show("Dash");
    // Added while the store is already open; the store finds it when it is shown.
    addGroup("Other");
    GaugeCarrierAuiMDIChildFrame* other = show("Other");
    ASSERT_TRUE(dash && other);

    // The caller owns the menu. Each reset below builds a new one, because the entries are made
    // for the state at the time of the call.
    std::unique_ptr<wxMenu> menu(dash->CreateContextMenu(wxPoint(5, 5)));
    EXPECT_EQ((std::vector<wxString>{"Switch to Edit mode", "-", "Set full screen"}), labels(menu.get()));

    run(dash, GaugeCarrierAuiMDIChildFrame::ID_FULL_SCREEN);
    EXPECT_EQ(1, mdi->toggles);
    menu.reset(dash->CreateContextMenu(wxPoint(5, 5)));
    // The label follows the main window's IsFullScreen, which the command has just switched on.
    EXPECT_EQ("Return from full screen", menu->GetMenuItems().back()->GetItemLabel());
    run(dash, GaugeCarrierAuiMDIChildFrame::ID_FULL_SCREEN);
    EXPECT_FALSE(mdi->fullScreen);

    run(dash, GaugeCarrierAuiMDIChildFrame::ID_SWITCH_MODE);
    EXPECT_TRUE(store->IsEditMode());
    // The command went to Dash alone, so the change in Other came through the store.
    EXPECT_TRUE(dash->IsEditing() && other->IsEditing()) << "every page follows the one mode";
    menu.reset(dash->CreateContextMenu(wxPoint(5, 5)));
    EXPECT_EQ("Switch to View mode", menu->GetMenuItems().front()->GetItemLabel());

    // Without a main window that can go full screen the entry is missing and the command does nothing.
    wxTheApp->SetTopWindow(nullptr);
    // A frame without FullScreenableIF, so the page finds no partner for full screen.
    auto* plain = new wxFrame(nullptr, wxID_ANY, "plain");
    wxTheApp->SetTopWindow(plain);
    menu.reset(dash->CreateContextMenu(wxPoint(5, 5)));
    EXPECT_NE("Set full screen", menu->GetMenuItems().back()->GetItemLabel());
    run(dash, GaugeCarrierAuiMDIChildFrame::ID_FULL_SCREEN);
    // Still the two toggles from before: the last command did not reach the tab container.
    EXPECT_EQ(2, mdi->toggles);
    // The main frame becomes the top window again before the plain one is destroyed.
    wxTheApp->SetTopWindow(mdi);
    plain->Destroy();
}

TEST_F(PageMenuFixture, EditModeEntriesFollowTheSelectionAndTheClipboard)
{
    GaugeCarrierAuiMDIChildFrame* dash = show("Dash");
    ASSERT_TRUE(dash);
    store->SetEditMode(true);
    // Paste depends on the clipboard, which other programs and tests share, so it is brought to a
    // known state first.
    clearClipboard();

    std::unique_ptr<wxMenu> menu(dash->CreateContextMenu(wxPoint(5, 5)));
    // The state without a selection and without a gauge set on the clipboard: entries that need
    // one of them carry the "!". The text after a tab is the shortcut and is part of the label.
    const std::vector<wxString> expected = {"Switch to View mode",
                                            "-",
                                            "Add new gauge",
                                            "-",
                                            "Select all\tCtrl+A",
                                            "!Delete selected\tDelete",
                                            "!Delete selected (no ask)\tShift+Delete",
                                            "-",
                                            "!Copy\tCtrl+C",
                                            "!Paste\tCtrl+V",
                                            "-",
                                            "Export gauges to file",
                                            "Import gauges from file",
                                            "-",
                                            "!Set theme for selected gauge",
                                            "Set theme for all gauge in group",
                                            "-",
                                            "Save gauges layout\tCtrl+S",
                                            "-",
                                            "Fit gauges to window",
                                            "-",
                                            "Background settings",
                                            "Show background image in Edit mode",
                                            "-",
                                            "Set full screen"};
    EXPECT_EQ(expected, labels(menu.get()));
    wxMenu* exportMenu = find(menu.get(), "Export gauges to file")->GetSubMenu();
    // Exporting everything needs no selection, so only the second entry is disabled.
    EXPECT_EQ((std::vector<wxString>{"All", "!Selected only"}), labels(exportMenu));
    EXPECT_TRUE(find(menu.get(), "Show background image in Edit mode")->IsChecked());
    wxMenu* add = find(menu.get(), "Add new gauge")->GetSubMenu();
    EXPECT_EQ((std::vector<wxString>{"QuorGauge",
                                     "Digital",
                                     "Text",
                                     "Flag",
                                     "Graph",
                                     "Graph (GL)",
                                     "ArcBar",
                                     "Differ",
                                     "ColumnsGauge",
                                     "Multi Graph",
                                     "Table",
                                     "Table 3D",
                                     "SuperTable",
                                     "SuperTable3D",
                                     "Table 3D (GL)",
                                     "Expression Grid",
                                     "GPS Compass",
                                     "GPS route",
                                     "Custom expression",
                                     "Curve"}),
              labels(add));

    // Select all, copy: every selection entry and paste are on.
    run(dash, GaugeCarrierAuiMDIChildFrame::ID_SELECT_ALL);
    // Copy works on the selection made by the line before and also fills the clipboard, so this
    // one step enables Paste.
    run(dash, GaugeCarrierAuiMDIChildFrame::ID_COPY);
    menu.reset(dash->CreateContextMenu(wxPoint(5, 5)));
    for (const wxString& label : labels(menu.get()))
        EXPECT_FALSE(label.StartsWith("!")) << label;
    // labels() covers one level, so the loop above did not reach this submenu.
    EXPECT_EQ((std::vector<wxString>{"All", "Selected only"}),
              labels(find(menu.get(), "Export gauges to file")->GetSubMenu()));

    // Delete without asking removes the rows.
    run(dash, GaugeCarrierAuiMDIChildFrame::ID_DELETE_NO_ASK);
    // Read from the file, so the check proves that the rows are gone and not just the windows.
    EXPECT_FALSE(row(first).found);
    EXPECT_FALSE(row(second).found);
}

TEST_F(PageMenuFixture, AddTakesThePointOfTheRightClickThatOpenedTheMenu)
{
    GaugeCarrierAuiMDIChildFrame* dash = show("Dash");
    ASSERT_TRUE(dash);
    store->SetEditMode(true);
    // A first menu at another point. The gauge below has to land at the second point, which shows
    // that the page keeps the latest click and not the first.
    std::unique_ptr<wxMenu> menu(dash->CreateContextMenu(wxPoint(120, 80)));
    menu.reset();
    menu.reset(dash->CreateContextMenu(wxPoint(300, 40)));
    wxMenuItem* digital = find(find(menu.get(), "Add new gauge")->GetSubMenu(), "Digital");
    ASSERT_TRUE(digital);
    const int before = count(gaugesFile, "SELECT COUNT(*) FROM gauges;");
    // The command carries no position; the page has to take it from the click it remembered when
    // the menu was built.
    run(dash, digital->GetId());
    ASSERT_EQ(before + 1, count(gaugesFile, "SELECT COUNT(*) FROM gauges;"));
    // Ids come from AUTOINCREMENT, so the newest row has the largest one.
    const long added = count(gaugesFile, "SELECT MAX(id) FROM gauges;");
    const Row r = row(added);
    EXPECT_EQ("Digital", r.type);
    // The click is in page pixels and the row in reference units, so the page's offset is added
    // and the sum scaled back. With an offset of 0 and the factor 1.25, the point 300, 40 is
    // stored as 240, 32.
    EXPECT_EQ(store->ToReference(dash->m_virtPosX + 300), r.x);
    EXPECT_EQ(store->ToReference(dash->m_virtPosY + 40), r.y);
    // The two gauges of the fixture and the new one.
    EXPECT_EQ(3u, dash->GetIDControlHash().size());
}

TEST_F(PageMenuFixture, ExportAndImportGoThroughTheFileChoice)
{
    GaugeCarrierAuiMDIChildFrame* dash = show("Dash");
    addGroup("Other");
    GaugeCarrierAuiMDIChildFrame* other = show("Other");
    ASSERT_TRUE(dash && other);
    store->SetEditMode(true);
    const wxString path = folders.temp().file("set.xml");
    wxString proposed;
    // Takes the place of the file dialog: it keeps the proposed name for the checks and answers
    // with a path in the temp folder.
    GaugeCarrierAuiMDIChildFrame::Prompter().saveFile = [&](wxWindow*, const wxString&,
                                                            const wxString& name) {
        proposed = name;
        return path;
    };
    wxString answer;
    // The answer is captured by reference, so the test can change what the next import gets
    // without setting the function again.
    GaugeCarrierAuiMDIChildFrame::Prompter().openFile = [&](wxWindow*, const wxString&) { return answer; };

    run(dash, GaugeCarrierAuiMDIChildFrame::ID_EXPORT_ALL);
    ASSERT_TRUE(wxFileName::FileExists(path));
    // The middle of the name holds the display size and the current time, so only the fixed ends
    // are compared.
    EXPECT_TRUE(proposed.StartsWith("Gauges-Dash-")) << proposed;
    EXPECT_TRUE(proposed.EndsWith(".xml")) << proposed;

    // A cancelled choice imports nothing; the chosen file adds both gauges to the other group.
    answer = "";
    run(other, GaugeCarrierAuiMDIChildFrame::ID_IMPORT);
    EXPECT_EQ(0u, other->GetIDControlHash().size());
    answer = path;
    run(other, GaugeCarrierAuiMDIChildFrame::ID_IMPORT);
    // Both exported gauges arrive in a group that was empty.
    EXPECT_EQ(2u, other->GetIDControlHash().size());
    // The query counts the whole table: two gauges of Dash and their two copies in Other. An
    // import that moved the rows would leave two.
    EXPECT_EQ(4, count(gaugesFile, "SELECT COUNT(*) FROM gauges;"));
}

TEST_F(PageMenuFixture, BackgroundSettingsAndTheEditModeImageSwitch)
{
    GaugeCarrierAuiMDIChildFrame* dash = show("Dash");
    ASSERT_TRUE(dash);
    store->SetEditMode(true);
    bool confirm = false;
    // The settings are changed whatever the answer is. With confirm at false the page therefore
    // has to drop changes already written to s, so it must not pass the stored settings
    // themselves.
    GaugeCarrierAuiMDIChildFrame::Prompter().editBackground = [&](wxWindow*, BackgroundImageSettings& s) {
        s.m_fileName = "/pictures/track.png";
        s.m_posType = BackgroundImageSettings::Stretch;
        s.m_color = wxColour(10, 20, 30);
        return confirm;
    };
    run(dash, GaugeCarrierAuiMDIChildFrame::ID_BACKGROUND);
    EXPECT_NE("/pictures/track.png", store->GetBackgroundSettings(groupId).m_fileName) << "cancelled";
    confirm = true;
    run(dash, GaugeCarrierAuiMDIChildFrame::ID_BACKGROUND);
    const BackgroundImageSettings stored = store->GetBackgroundSettings(groupId);
    EXPECT_EQ("/pictures/track.png", stored.m_fileName);
    EXPECT_EQ(long(BackgroundImageSettings::Stretch), stored.m_posType);
    EXPECT_EQ(wxColour(10, 20, 30), stored.m_color);
    // The page keeps settings of its own for painting, so the stored ones being right is not
    // enough.
    EXPECT_EQ("/pictures/track.png", dash->GetSettings().m_fileName) << "the page paints with them";

    // Unchecking the image in edit mode: checkerboard at once, false stored.
    EXPECT_TRUE(dash->IsBgImageAvailable());
    // The switch changes two places, the state of the page and the preference. Both are checked,
    // here and after switching back.
    run(dash, GaugeCarrierAuiMDIChildFrame::ID_SHOW_BG_IN_EDIT, false);
    EXPECT_FALSE(dash->IsBgImageAvailable());
    EXPECT_EQ(0, QDPreferences::GetValueLong("/gauges/show_bgimage_editmode"));
    std::unique_ptr<wxMenu> menu(dash->CreateContextMenu(wxPoint(5, 5)));
    EXPECT_FALSE(find(menu.get(), "Show background image in Edit mode")->IsChecked());
    run(dash, GaugeCarrierAuiMDIChildFrame::ID_SHOW_BG_IN_EDIT, true);
    EXPECT_TRUE(dash->IsBgImageAvailable());
    EXPECT_EQ(1, QDPreferences::GetValueLong("/gauges/show_bgimage_editmode"));
}

TEST_F(PageMenuFixture, FitScalesTheItemsIntoThePage)
{
    GaugeCarrierAuiMDIChildFrame* dash = show("Dash");
    ASSERT_TRUE(dash);
    store->SetEditMode(true);
    // A page just shown does not have its final size yet. Fitting works from the page size, so the
    // test lets the event loop run until the layout is done.
    ASSERT_TRUE(runEventLoopUntil([&] { return dash->GetSize().x > 300 && dash->GetSize().y > 200; }, 20000))
        << "the tab container lays the page out";
    const wxSize pageSize = dash->GetSize();
    run(dash, GaugeCarrierAuiMDIChildFrame::ID_FIT);
    // Before fitting, the gauges span 180 by 80 reference units, or 225 by 100 pixels. For a page
    // of 900 by 700 the factors are 4 and 7; the smaller one has to win, giving 900 by 400.
    const wxRect box = dash->GetGaugesRect();
    // One factor for both sides: the box touches the page in one direction and fits in the other.
    EXPECT_LE(box.GetRight() + 1, pageSize.x + 2);
    EXPECT_LE(box.GetBottom() + 1, pageSize.y + 2);
    EXPECT_TRUE(std::abs(box.width - pageSize.x) <= 2 || std::abs(box.height - pageSize.y) <= 2)
        << box.width << "x" << box.height << " in " << pageSize.x << "x" << pageSize.y;
}

TEST(PageMenuNames, ExportFileNameCarriesGroupDisplayAndTime)
{
    // Day, month, year, then hour, minute and second. The one-digit values show that the name pads
    // with zeros: 7 March at 9:05:02 becomes 2024.03.07-09.05.02.
    const wxDateTime when(7, wxDateTime::Mar, 2024, 9, 5, 2);
    EXPECT_EQ("Gauges-Main-1920x1080-2024.03.07-09.05.02.xml",
              GaugeCarrierAuiMDIChildFrame::DefaultExportName("Main", wxSize(1920, 1080), when));
    // A percent sign in the group name must not be taken as part of a format string.
    EXPECT_EQ("Gauges-100%s-800x600-2024.03.07-09.05.02.xml",
              GaugeCarrierAuiMDIChildFrame::DefaultExportName("100%s", wxSize(800, 600), when))
        << "the group name goes in unchanged";
}

TEST(BackgroundImageDialogTest, EditsACopyAndGivesBackEveryField)
{
    BackgroundImageSettings::Init();
    // Every field that the dialog edits gets a chosen value, so a field that the dialog drops
    // shows up as a difference.
    BackgroundImageSettings start("/pictures/a.png", BackgroundImageSettings::Mosaic, 0x0200 | 0x0800);
    start.m_enabled = false;
    start.m_color = wxColour(200, 100, 50);
    {
        // The dialog is never shown. It is used through its controls and Save, and the block ends
        // its life before the caller's settings are checked.
        BackgroundImageDialog dialog(nullptr, start);
        // Saves without touching a control, so the values have to survive the way into the
        // controls and back.
        dialog.Save();
        EXPECT_EQ(start.m_fileName, dialog.m_settings.m_fileName);
        EXPECT_EQ(start.m_posType, dialog.m_settings.m_posType);
        EXPECT_EQ(start.m_align, dialog.m_settings.m_align);
        EXPECT_FALSE(dialog.m_settings.m_enabled);
        EXPECT_EQ(start.m_color, dialog.m_settings.m_color);

        // The index in the list is also the value of the position type.
        dialog.m_posCombo->SetSelection(BackgroundImageSettings::Mosaic);
        wxCommandEvent bottomCentre(wxEVT_TOGGLEBUTTON, dialog.AlignmentButtonId(7));
        // Setting a control from code does not press a button, so the click is sent as an event to
        // the panel, under the id of the button.
        dialog.m_alignPanel->ProcessWindowEvent(bottomCentre);
        dialog.m_enabled->SetValue(true);
        dialog.m_fileField->SetValue("/pictures/b.png");
        // The values set on the controls reach m_settings through this call.
        dialog.Save();
        // The new alignment replaces the old one: 0x0200 | 0x0800 is gone. Adding the bits to it
        // would give 0x0F00 instead of 0x0500.
        EXPECT_EQ(0x0100 | 0x0400, dialog.m_settings.m_align);
        EXPECT_EQ(long(BackgroundImageSettings::Mosaic), dialog.m_settings.m_posType);
        EXPECT_TRUE(dialog.m_settings.m_enabled);
        EXPECT_EQ("/pictures/b.png", dialog.m_settings.m_fileName);
    }
    EXPECT_EQ("/pictures/a.png", start.m_fileName) << "the caller's settings stay";

    // No colour of its own: the page's colour stays unless the user picks one.
    BackgroundImageSettings plain;
    BackgroundImageDialog dialog(nullptr, plain);
    dialog.Save();
    // A default-made wxColour is not valid, and Save has to leave it so instead of storing the
    // colour that the picker happens to show.
    EXPECT_FALSE(dialog.m_settings.m_color.IsOk()) << "no colour: the page's own";
}

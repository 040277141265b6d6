// The frame that hosts every data-defined editor: hot keys to controller calls, closing told to the
// dialog manager, viewers unregistered on destruction, dropped files, and the stored layout.
#include "common/ui/HelpUtil.h"
#include "dialogs/core/DialogsLayoutManager.h"
#include "dialogs/core/STViewerTextCtrl.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "firmware/ui/UserDialogBase.h"
#include "tests/dialogs_core/ViewerRig.h"
#include "tests/support/TempDir.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/gbsizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

namespace {

// Each override appends a word instead of doing the base class's work, so one string comparison
// checks which actions ran, how often and in what order. The "fuel" given to the base is the topic
// the F1 checks expect.
class RecordingController : public StaticViewersController
{
public:
    explicit RecordingController(wxWindow* owner) : StaticViewersController(owner, "fuel") {}
    void refreshData() override { calls += "read "; }
    void writeData() override { calls += "send "; }
    void burnData() override { calls += "burn "; }
    void showTable3D() override { calls += "3d "; }
    void changeToPreviousDialog() override { calls += "prev "; }
    void changeToNextDialog() override { calls += "next "; }
    void onDropFiles(const wxArrayString& files) override
    {
        calls += wxString::Format("drop%zu ", files.size());
    }
    wxString calls;
};

// Keeps the menu ids it is told about in a list rather than a flag, so a close reported twice
// would fail the comparison.
class RecordingManager : public UserDialogBase
{
public:
    void unActivate(int menuId) override { closed.push_back(menuId); }
    std::vector<int> closed;

protected:
    bool openDialog(const wxString&) override { return false; }
};

// Hands the event straight to the window's handler, so the result is known on return and no real
// keyboard focus is needed. wxWidgets does not pass key-down and key-up events on to parent
// windows, so a key sent to a child reaches the frame's hot keys only if the frame has hooked that
// child.
bool sendKey(wxWindow* target, wxEventType type, int code, bool alt)
{
    wxKeyEvent key(type);
    key.m_keyCode = code;
    key.SetAltDown(alt);
    key.SetEventObject(target);
    key.SetId(target->GetId());
    // True when some handler consumed it without skipping.
    return target->GetEventHandler()->ProcessEvent(key);
}

} // namespace

// Read, send and close need Alt, because the bare letters must stay available for typing; 3D view
// answers to G with or without it. The page keys act on release: the press is swallowed, so
// holding the key down does not run through several dialogs.
TEST(UserDialogFrameBase, HotKeyTable)
{
    using F = UserDialogFrameBase;
    struct Case
    {
        bool down;
        int code;
        bool alt;
        F::HotKey action;
    } cases[] = {
        {true, 'R', true, F::READ},
        {true, 'R', false, F::NONE},
        {true, 'W', true, F::SEND},
        {true, 'W', false, F::NONE},
        {true, 'B', true, F::BURN},
        {true, 'C', true, F::CLOSE},
        {true, 'C', false, F::NONE},
        {true, 'G', false, F::VIEW_3D},
        {true, 'G', true, F::VIEW_3D},
        {true, WXK_ESCAPE, false, F::FOCUS_PARENT},
        {true, WXK_F1, false, F::HELP},
        {true, WXK_PAGEUP, false, F::SWALLOW},
        {true, WXK_PAGEDOWN, true, F::SWALLOW},
        {false, WXK_PAGEUP, false, F::PREVIOUS},
        {false, WXK_PAGEDOWN, false, F::NEXT},
        {false, 'W', true, F::NONE},
        {true, 'X', true, F::NONE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(F::hotKeyFor(c.down, c.code, c.alt), c.action) << c.code << (c.down ? " down" : " up");
}

TEST(UserDialogFrameBase, KeysOfEveryChildReachTheController)
{
    dlgtest::ViewerRig rig;
    // The two null arguments leave this frame without a layout store, so nothing here depends on a
    // saved position.
    auto* frame = new UserDialogFrameBase(rig.frame, nullptr, nullptr);
    auto* editor = new wxPanel(frame);
    // The field sits inside the editor panel, two levels below the frame, so the keys sent to it
    // show that nested children are hooked as well as direct ones.
    auto* field = new wxTextCtrl(editor, wxID_ANY);
    frame->GetSizer()->Add(editor, 1, wxEXPAND);
    RecordingController controller(editor);
    controller.setController(&rig.mgr);
    // The number is the one the DialogLook test pins as DIALOG_BUTTONS.
    frame->addControlPanel(&controller, 3223);
    frame->prepareAndShow("Fuel");
    EXPECT_EQ(frame->GetTitle(), "Fuel");
    ASSERT_NE(frame->getControlPanel(), nullptr);
    EXPECT_EQ(frame->getControlPanel()->GetId(), UserDialogFrameBase::ID_STATIC_CONTROL_PANEL2);

    EXPECT_TRUE(sendKey(field, wxEVT_KEY_DOWN, 'W', true));
    EXPECT_FALSE(sendKey(field, wxEVT_KEY_DOWN, 'W', false)); // typed into the field
    EXPECT_TRUE(sendKey(field, wxEVT_KEY_DOWN, 'R', true));
    EXPECT_TRUE(sendKey(editor, wxEVT_KEY_DOWN, 'B', true));
    EXPECT_TRUE(sendKey(field, wxEVT_KEY_DOWN, WXK_PAGEDOWN, false)); // held: nothing yet
    EXPECT_TRUE(sendKey(field, wxEVT_KEY_DOWN, WXK_PAGEDOWN, false));
    EXPECT_TRUE(sendKey(field, wxEVT_KEY_UP, WXK_PAGEDOWN, false));
    EXPECT_TRUE(sendKey(field, wxEVT_KEY_UP, WXK_PAGEUP, false));
    // F1 toggles the controller's help beside its window, and the key still reaches the field.
    std::vector<std::pair<wxWindow*, wxString>> helps;
    // The hook answers true on odd calls and false on even ones, and isHelpShown is expected to
    // follow that answer: shown after the first F1, hidden after the second, shown after the
    // third.
    auto previous = HelpUtil::setDialogHelpHook([&](wxWindow* window, const wxString& topic) {
        helps.emplace_back(window, topic);
        return helps.size() % 2 == 1;
    });
    EXPECT_FALSE(sendKey(field, wxEVT_KEY_DOWN, WXK_F1, false));
    EXPECT_TRUE(HelpUtil::isHelpShown());
    EXPECT_FALSE(sendKey(editor, wxEVT_KEY_DOWN, WXK_F1, false));
    EXPECT_FALSE(HelpUtil::isHelpShown());
    ASSERT_EQ(helps.size(), 2u);
    // The key came from the text field, but the window handed to the help is the controller's
    // owner, the editor panel.
    EXPECT_EQ(helps[0].first, editor);
    EXPECT_EQ(helps[0].second, "fuel");
    // Without a topic of its own F1 still opens the help beside the window (at the settings windows'
    // page): a window whose description names no page showed none.
    controller.setHelpTopic("");
    EXPECT_FALSE(sendKey(field, wxEVT_KEY_DOWN, WXK_F1, false));
    ASSERT_EQ(helps.size(), 3u);
    EXPECT_EQ(helps[2].first, editor);
    EXPECT_TRUE(HelpUtil::isHelpShown());
    // The installed hook captures local variables by reference, so the earlier one must be back
    // before this test ends.
    HelpUtil::setDialogHelpHook(previous);
    // The two page-down presses add nothing and the single release adds one "next". W without Alt
    // and the F1 keys leave no word either.
    EXPECT_EQ(controller.calls, "send read burn next prev ");

    // The controller is a local object, so the frame is made to let go of it before its own
    // destruction.
    frame->setStaticViewersController(nullptr);
    frame->Destroy();
    // Destroying a top-level window is deferred by wxWidgets; idle processing carries it out while
    // the rig still exists.
    wxTheApp->ProcessIdle();
}

TEST(UserDialogFrameBase, ClosingTellsTheManagerAndUnregistersTheViewers)
{
    dlgtest::ViewerRig rig;
    RecordingManager manager;
    auto* frame = new UserDialogFrameBase(rig.frame, nullptr, nullptr);
    auto* editor = new wxPanel(frame);
    frame->GetSizer()->Add(editor, 1, wxEXPAND);
    // Allocated separately and deleted by the test at the end, so that it outlives the frame and
    // its record can still be read after the close.
    auto* controller = new RecordingController(editor);
    controller->setController(&rig.mgr);
    controller->setUserDialogManager(&manager);
    auto* heading = new STViewerStaticText(editor, wxID_ANY, "heading", "");
    controller->addViewer(heading);
    // Confirms the heading was registered in the first place; otherwise the zero expected after
    // the close would prove nothing.
    ASSERT_EQ(rig.mgr.m_viewers->count(heading), 1u);
    frame->addControlPanel(controller, 3223);
    frame->setMenuId(77);
    frame->prepareAndShow("Fuel");
    // Taken after the control panel is added and the frame is shown, so the later comparison
    // covers what those steps registered too.
    const int registered = rig.mgr.getRegisteredCount();

    wxArrayString files;
    files.Add("a.quorcfg");
    EXPECT_TRUE(frame->onDropFiles(files));
    EXPECT_EQ(controller->calls, "drop1 ");

    // An argument of false lets a handler veto the close, so a true result means that it was
    // accepted.
    ASSERT_TRUE(frame->Close(false));
    // These checks come before idle processing: the manager must have been told once, with the
    // frame's menu id, and the viewer must be out of the registry by the time Close returns.
    EXPECT_EQ(manager.closed, std::vector<int>{77});
    EXPECT_EQ(rig.mgr.m_viewers->count(heading), 0u);
    EXPECT_LT(rig.mgr.getRegisteredCount(), registered);
    wxTheApp->ProcessIdle();
    controller->removeViewer(heading); // went with the frame
    delete controller;

    auto* bare = new UserDialogFrameBase(rig.frame, nullptr, nullptr);
    // Without a controller there is nobody to take the files, and the frame reports them as not
    // handled.
    EXPECT_FALSE(bare->onDropFiles(files));
    bare->Destroy();
    wxTheApp->ProcessIdle();
}

TEST(UserDialogFrameBase, StoredLayoutComesBackAndATooLowGridIsNotCut)
{
    dlgtest::ViewerRig rig;
    TempDir dir;
    DialogsLayoutManager store;
    ASSERT_TRUE(store.OpenDB(dir.file("dialogLayout.db")));

    auto* fresh = new UserDialogFrameBase(rig.frame, nullptr, &store);
    EXPECT_FALSE(fresh->loadLayout("Fuel"));
    // With nothing stored under the name, setLayout still has to show the frame.
    fresh->setLayout("Fuel");
    EXPECT_TRUE(fresh->IsShown());
    fresh->SetSize(110, 120, 400, 300);
    // The size is read back rather than assumed to be 400 x 300, since the platform may adjust a
    // requested size.
    const wxSize saved = fresh->GetSize();
    // No call to SaveLayout or Close precedes this, so the row loaded below was written by the
    // frame's own destruction, under the name given to setLayout.
    fresh->Destroy();
    wxTheApp->ProcessIdle();

    wxPoint position;
    wxSize size;
    // Starts as true so that the false expected below must have come from the load.
    bool maximized = true;
    ASSERT_TRUE(store.LoadLayout("Fuel", position, size, maximized, wxSize(1920, 1080)));
    EXPECT_EQ(size, saved);
    EXPECT_FALSE(maximized);

    // Ten grid rows need about 178 pixels: a stored height of 100 is not taken.
    store.SaveLayout("Grown", 20, 30, 300, 100, false);
    auto* grown = new UserDialogFrameBase(rig.frame, nullptr, nullptr);
    auto* dialog = new wxPanel(grown);
    auto* grid = new wxGridBagSizer(0, 0);
    for (int row = 0; row < 10; ++row)
        grid->Add(new wxStaticText(dialog, wxID_ANY, "row"), wxGBPosition(row, 0));
    dialog->SetSizer(grid);
    grown->GetSizer()->Add(dialog, 1, wxEXPAND);
    // The row exists, but this frame was built without a store, so it has nothing to load from.
    EXPECT_FALSE(grown->loadLayout("Grown")); // no store
    grown->Destroy();

    auto* withStore = new UserDialogFrameBase(rig.frame, nullptr, &store);
    auto* dialog2 = new wxPanel(withStore);
    auto* grid2 = new wxGridBagSizer(0, 0);
    for (int row = 0; row < 10; ++row)
        grid2->Add(new wxStaticText(dialog2, wxID_ANY, "row"), wxGBPosition(row, 0));
    dialog2->SetSizer(grid2);
    withStore->GetSizer()->Add(dialog2, 1, wxEXPAND);
    // Finding the row counts as success even though its height is then overruled; the height check
    // that follows is what shows the correction.
    ASSERT_TRUE(withStore->loadLayout("Grown"));
    EXPECT_NE(withStore->GetSize().y, 100);
    withStore->SetTitle("Other");
    withStore->Destroy();
    wxTheApp->ProcessIdle();
}

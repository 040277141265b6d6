// The event fan-out (order, repeats, removal, queued delivery), the window registry hiding and showing
// back exactly the visible windows, and the tray icon's restore and exit on a real frame.
#include "app/QuorDeskEventDispatcher.h"
#include "app/QuorTaskBarIcon.h"
#include "app/WindowReg.h"
#include "comm/device/DeviceControllerEvents.h"
#include "common/LinkEvents.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include <wx/frame.h>
#include <wx/panel.h>

namespace {

// All recorders append here, so the order between different handlers can be compared; each
// dispatch test clears it before sending.
std::vector<std::string> g_seen;

class Recorder : public wxEvtHandler
{
public:
    explicit Recorder(std::string name) : m_name(std::move(name))
    {
        Bind(wxEVT_QUOR_DEVICE_CONTROLLER, [this](QuorDeviceControllerEvent& e) { add("dc", e); });
        Bind(wxEVT_COMMUNICATION, [this](CommunicationEvent& e) { add("comm", e); });
    }

private:
    void add(const char* kind, wxEvent& e)
    {
        // An entry joins handler name, kind and event id: id 7 reaching "frame" as a device
        // controller event gives "frame:dc7".
        g_seen.push_back(m_name + ":" + kind + std::to_string(e.GetId()));
        // The event counts as handled from here, yet the tables below expect later handlers to get
        // it too: handling must not stop the fan-out.
        e.Skip(false);
    }
    std::string m_name;
};

} // namespace

TEST(QuorDeskEventDispatcher, HandsEachEventToEveryHandlerInRegistrationOrder)
{
    Recorder controller("controller"), progress("progress"), frame("frame");
    // Registrations form a list, not a set: adding controller, frame, controller delivers to
    // controller twice. Removing controller once takes out its first entry, leaving frame, then
    // controller.
    const struct
    {
        const char* what;
        std::vector<Recorder*> add;
        std::vector<Recorder*> remove;
        std::vector<std::string> seen;
    } cases[] = {
        {"nobody", {}, {}, {}},
        {"in order", {&controller, &progress, &frame}, {}, {"controller:dc7", "progress:dc7", "frame:dc7"}},
        {"twice", {&controller, &frame, &controller}, {}, {"controller:dc7", "frame:dc7", "controller:dc7"}},
        {"removed once", {&controller, &frame, &controller}, {&controller}, {"frame:dc7", "controller:dc7"}},
        {"removing a stranger", {&frame}, {&progress}, {"frame:dc7"}},
    };
    for (const auto& c : cases)
    {
        // A fresh dispatcher for each case keeps registrations from carrying over, while the
        // recorders are shared.
        QuorDeskEventDispatcher dispatcher;
        for (Recorder* r : c.add)
            dispatcher.addEventHandler(r);
        for (Recorder* r : c.remove)
            dispatcher.removeEventHandler(r);
        g_seen.clear();
        QuorDeviceControllerEvent event(7);
        dispatcher.ProcessEvent(event);
        EXPECT_EQ(g_seen, c.seen) << c.what;
    }
}

TEST(QuorDeskEventDispatcher, QueuedEventsOfBothKindsArriveInTheirOrder)
{
    // Declared before the dispatcher, the recorders are destroyed after it, so the addresses it
    // was given stay valid for its whole life.
    Recorder controller("controller"), frame("frame");
    QuorDeskEventDispatcher dispatcher;
    dispatcher.addEventHandler(&controller);
    dispatcher.addEventHandler(&frame);
    g_seen.clear();
    // QueueEvent takes ownership of the heap event and returns at once; delivery needs the running
    // event loop below.
    dispatcher.QueueEvent(new QuorDeviceControllerEvent(3));
    dispatcher.QueueEvent(new CommunicationEvent(1));
    // Two events times two handlers make four entries.
    ASSERT_TRUE(runEventLoopUntil([] { return g_seen.size() == 4; }, 20000));
    EXPECT_EQ(g_seen,
              (std::vector<std::string>{"controller:dc3", "frame:dc3", "controller:comm1", "frame:comm1"}));
    // An event kind that no recorder binds must come back unprocessed and add no entry.
    wxCommandEvent other(wxEVT_BUTTON);
    EXPECT_FALSE(dispatcher.ProcessEvent(other));
    EXPECT_EQ(g_seen.size(), 4u);
}

TEST(WindowReg, ShowsBackExactlyTheWindowsThatWereVisible)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "reg");
    auto* outer = new wxPanel(frame);
    auto* inner = new wxPanel(outer);
    auto* hidden = new wxPanel(outer);
    auto* underHidden = new wxPanel(hidden);
    // Hiding a panel leaves its child's own shown flag set, and IsShown reads just that flag. So
    // underHidden still counts as visible, although nothing of it can be seen.
    hidden->Hide();
    frame->Show();

    // A registry over no window must accept Maximize and keep an empty list.
    WindowReg empty(nullptr);
    empty.Maximize();
    EXPECT_TRUE(empty.windows().empty());

    WindowReg reg(frame);
    reg.UpdateList();
    // Five is the frame plus its four panels; a lower bound leaves room for further child windows.
    ASSERT_GE(reg.windows().size(), 5u);
    EXPECT_EQ(reg.windows()[0], frame);
    // Positions in the list are compared to check that a parent comes before its children.
    const auto at = [&](wxWindow* w) { return std::find(reg.windows().begin(), reg.windows().end(), w); };
    EXPECT_LT(at(outer), at(inner));
    EXPECT_LT(at(hidden), at(underHidden));

    // Minimize clears the shown flag of every listed window, so Maximize cannot work from the
    // current flags and has to rely on what was visible before.
    reg.Minimize();
    for (wxWindow* w : reg.windows())
        EXPECT_FALSE(w->IsShown());
    reg.Maximize();
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(outer->IsShown());
    EXPECT_TRUE(inner->IsShown());
    EXPECT_FALSE(hidden->IsShown());
    EXPECT_TRUE(underHidden->IsShown()) << "it was itself visible, only its parent was hidden";
    frame->Destroy();
}

TEST(QuorTaskBarIcon, RestoreShowsOnlyAHiddenWindowAndExitClosesIt)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "tray");
    int closes = 0;
    // The veto keeps the frame alive after Exit, so the checks that follow can still use it.
    // CanVeto must be true: the tray's exit asks for a close rather than forcing it.
    frame->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
        ++closes;
        EXPECT_TRUE(e.CanVeto());
        e.Veto();
    });
    frame->Show();
    {
        // The inner scope destroys both icons before the frame they may refer to is destroyed.
        QuorTaskBarIcon icon(frame);
        ASSERT_EQ(icon.menu()->GetMenuItemCount(), 3u);
        // The literal ids pin the values themselves; the enum names used below would follow a
        // changed number unnoticed.
        EXPECT_EQ(icon.menu()->FindItemByPosition(0)->GetId(), 10001);
        EXPECT_EQ(icon.menu()->FindItemByPosition(0)->GetItemLabel(), "&Restore");
        EXPECT_TRUE(icon.menu()->FindItemByPosition(1)->IsSeparator());
        EXPECT_EQ(icon.menu()->FindItemByPosition(2)->GetId(), 10003);
        EXPECT_EQ(icon.menu()->FindItemByPosition(2)->GetItemLabel(), "E&xit");

        wxCommandEvent restore(wxEVT_MENU, QuorTaskBarIcon::ID_RESTORE);
        // The frame is still visible here, so the command has nothing to restore and the flag
        // stays false.
        icon.ProcessEvent(restore);
        EXPECT_FALSE(icon.IsRestored());
        frame->Hide();
        icon.ProcessEvent(restore);
        EXPECT_TRUE(icon.IsRestored());
        EXPECT_TRUE(frame->IsShown());

        wxCommandEvent exit(wxEVT_MENU, QuorTaskBarIcon::ID_EXIT);
        icon.ProcessEvent(exit);
        EXPECT_EQ(closes, 1) << "the close handler saves and stops the links";
        EXPECT_TRUE(frame->IsShown());

        // Without a frame both commands must be harmless, and nothing counts as restored.
        QuorTaskBarIcon orphan(nullptr);
        orphan.ProcessEvent(restore);
        orphan.ProcessEvent(exit);
        EXPECT_FALSE(orphan.IsRestored());
    }
    // An icon is made exactly where the desktop offers a tray, so the comparison holds on systems
    // with and without one.
    const auto made = QuorTaskBarIcon::create(frame);
    EXPECT_EQ(made != nullptr, wxTaskBarIcon::IsAvailable());
    frame->Destroy();
}

#include "common/ui/ModalQueue.h"

#include "data/QuorCommand.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace {

/// A modal dialog and the window that owns it while it is open.
struct Owned
{
    wxWeakRef<wxDialog> dialog;
    wxWeakRef<wxWindow> owner;
};

struct QueueState
{
    std::vector<Owned> owned;
    // Compared, never reached through: a window may go while its question is open.
    std::vector<const wxWindow*> askingToClose;
    // The open modal dialogs, the one on top last. A dialog another hook kept from showing was entered
    // but is never left: it is not modal, and it goes from the list once it is asked for (openCount).
    std::vector<wxWeakRef<wxDialog>> dialogs;
    // The dialogs that let what waits come over them (LetThrough), open or not.
    std::vector<wxWeakRef<wxDialog>> lettingThrough;
    // Weak: a handler may destroy its own window before it raises something.
    wxWeakRef<wxWindow> origin;
    std::deque<std::function<void()>> waiting;
    bool drainPosted = false;
    bool draining = false;
};

QueueState& state()
{
    static QueueState s;
    return s;
}

/// Whether the framework holds a widget of the dialog's to give the keyboard to. The toolkit's own dialogs
/// (its file chooser, its message box) have none, and asked to focus one the framework hands the toolkit no
/// widget at all; raised, the toolkit keeps their keys inside them by itself.
bool hasFocusWidget(wxDialog* dialog)
{
#if defined(__WXGTK__)
    return dialog->m_wxwindow || dialog->m_focusWidget;
#else
    return true;
#endif
}

/// The modal dialogs open now.
size_t openCount()
{
    std::vector<wxWeakRef<wxDialog>>& dialogs = state().dialogs;
    dialogs.erase(std::remove_if(dialogs.begin(), dialogs.end(),
                                 [](const wxWeakRef<wxDialog>& d) { return !d || !d->IsModal(); }),
                  dialogs.end());
    return dialogs.size();
}

/// Puts back the marks of `menu`'s entries that the toolkit turned over for a pick the framework refused.
/// While a modal dialog is open the framework refuses the commands of every other window's menus, but an
/// entry can still be picked through the accessibility bus, or in the dialog loop's last turn after its
/// window has gone: the toolkit turns the entry's mark over all the same. The mark would then show what did
/// not happen, and from then on the opposite of what the program holds (a shown gauge group marked hidden,
/// hidden by its next pick). The framework's own record of the mark is what the program holds.
void restoreRefusedMarks(wxMenu* menu)
{
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        if (wxMenu* sub = item->GetSubMenu())
        {
            restoreRefusedMarks(sub);
            continue;
        }
        // A radio group's record of its other entries is not kept while a dialog is open: its owner shows
        // the choice that holds when its menu opens.
        if (!item->IsCheck())
            continue;
        const bool held = item->wxMenuItemBase::IsChecked();
        if (item->IsChecked() == held)
            continue;
        // The record is made what the toolkit shows, then the mark set back: the framework tells the toolkit
        // only of a change to its record, and sends no command for a mark it sets itself.
        item->wxMenuItemBase::Check(!held);
        item->Check(held);
    }
}

void restoreRefusedMarks()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = wxDynamicCast(window, wxFrame))
            if (wxMenuBar* bar = frame->GetMenuBar())
                for (size_t i = 0; i < bar->GetMenuCount(); ++i)
                    restoreRefusedMarks(bar->GetMenu(i));
}

/// The open modal dialogs that what waits waits for: all but those on top that let it through. One opened
/// over them (a box that came) is waited for, and so is everything under it.
size_t holdingCount()
{
    size_t holding = openCount();
    const std::vector<wxWeakRef<wxDialog>>& through = state().lettingThrough;
    const std::vector<wxWeakRef<wxDialog>>& dialogs = state().dialogs;
    while (holding > 0 && std::find(through.begin(), through.end(), dialogs[holding - 1]) != through.end())
        --holding;
    return holding;
}

void drain();

void postDrain()
{
    QueueState& s = state();
    if (s.drainPosted || s.waiting.empty() || !wxTheApp)
        return;
    s.drainPosted = true;
    wxTheApp->CallAfter([] {
        state().drainPosted = false;
        drain();
    });
}

void drain()
{
    QueueState& s = state();
    if (s.draining)
        return;
    struct Draining
    {
        Draining() { state().draining = true; }
        ~Draining() { state().draining = false; }
    } guard;
    // A box that is shown opens a dialog: the next one waits for its close, which posts the drain again.
    while (holdingCount() == 0 && !s.waiting.empty())
    {
        std::function<void()> show = std::move(s.waiting.front());
        s.waiting.pop_front();
        show();
    }
}

/// Lets go of the boxes the window being destroyed owns: the window deletes its children after this, and a
/// box deleted inside its own loop, or one left pointing at the gone window, takes the program down. A
/// filter, not a handler bound on the owner: the box may be raised from inside the owner's own handlers,
/// while the owner's table of them is being walked.
class OwnerGoneFilter : public wxEventFilter
{
public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_DESTROY || state().owned.empty())
            return Event_Skip;
        auto* gone = wxDynamicCast(event.GetEventObject(), wxWindow);
        if (!gone)
            return Event_Skip;
        for (const Owned& entry : state().owned)
            if (entry.owner.get() == gone && entry.dialog && entry.dialog->GetParent() == gone)
                gone->RemoveChild(entry.dialog.get());
        return Event_Skip;
    }
};

/// Whether `window`, or a window it lies in, goes by itself or is on its way out.
bool goesByItself(const wxWindow* window)
{
    for (const wxWindow* w = window; w; w = w->GetParent())
        if (w->IsBeingDeleted() || wxPendingDelete.Member(const_cast<wxWindow*>(w)) ||
            w->HasExtraStyle(wxWS_EX_TRANSIENT))
            return true;
    return false;
}

/// Gives `dialog` an owner that outlives it and watches that owner for as long as the dialog is open.
void adopt(wxDialog* dialog)
{
    wxWindow* given = dialog->GetParent();
    wxWindow* owner = given;
    // A given owner merely off the screen is kept: the dialog may reach its window through it.
    if (!dialog->HasFlag(wxDIALOG_NO_PARENT) && (!given || goesByItself(given)))
    {
        owner = ModalQueue::OwnerFor(given);
        if (owner == dialog)
            owner = nullptr;
        if (given)
            given->RemoveChild(dialog);
        // Not made its child: the owner deletes its children when it goes, and this one is open.
        dialog->SetParent(owner);
    }
    if (owner)
        state().owned.push_back({dialog, owner});
}

void release(wxDialog* dialog)
{
    std::vector<Owned>& owned = state().owned;
    owned.erase(std::remove_if(owned.begin(), owned.end(),
                               [dialog](const Owned& e) { return !e.dialog || e.dialog.get() == dialog; }),
                owned.end());
}

class CountingHook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        if (dialog)
            adopt(dialog);
        state().dialogs.push_back(dialog);
        // The box that comes up takes the keys: a queued one appears as the one before it goes, and
        // without this the keyboard could stay with the window that was active before.
        if (dialog)
            dialog->CallAfter([dialog] {
                if (dialog->IsShown())
                {
                    dialog->Raise();
                    wxWindow* focus = wxWindow::FindFocus();
                    if (hasFocusWidget(dialog) &&
                        (!focus || (focus != dialog && !dialog->IsDescendant(focus))))
                        dialog->SetFocus();
                }
            });
        return wxID_NONE;
    }

    void Exit(wxDialog* dialog) override
    {
        // The dialog's loop has ended: a pick it kept from a menu has left its mark, put back here.
        restoreRefusedMarks();
        release(dialog);
        QueueState& s = state();
        const auto at = std::find_if(s.dialogs.rbegin(), s.dialogs.rend(),
                                     [dialog](const wxWeakRef<wxDialog>& d) { return d.get() == dialog; });
        if (at != s.dialogs.rend())
            s.dialogs.erase(std::next(at).base());
        if (holdingCount() == 0)
            postDrain();
    }
};

/// Where the main thread dispatches events now, for the scopes of the users' commands (GivenForUnit): the
/// event loop that runs (each modal dialog runs one of its own) and whether it yields. A box or a yield
/// inside a command dispatches what nobody in the command gave.
DispatchLevel dispatchLevel()
{
    DispatchLevel level;
    wxEventLoopBase* const active = wxEventLoopBase::GetActive();
    level.loop = active;
    level.yielding = active && active->IsYielding();
    return level;
}

/// Set as the window side is linked in, before any command runs.
const bool s_followsDispatch = (GivenForUnit::followDispatchLevel(&dispatchLevel), true);

} // namespace

void ModalQueue::Install()
{
    static CountingHook* hook = nullptr;
    if (hook)
        return;
    hook = new CountingHook;
    hook->Register();
    wxEvtHandler::AddFilter(new OwnerGoneFilter);
}

bool ModalQueue::IsBusy()
{
    return openCount() > 0;
}

void ModalQueue::WhenFree(std::function<void()> show)
{
    QueueState& s = state();
    if (holdingCount() == 0 && s.waiting.empty())
    {
        show();
        return;
    }
    s.waiting.push_back(std::move(show));
    if (holdingCount() == 0)
        postDrain();
}

void ModalQueue::Later(std::function<void()> show)
{
    state().waiting.push_back(std::move(show));
    if (holdingCount() == 0)
        postDrain();
}

void ModalQueue::LetThrough(wxDialog* dialog, bool open)
{
    std::vector<wxWeakRef<wxDialog>>& through = state().lettingThrough;
    through.erase(std::remove_if(through.begin(), through.end(),
                                 [dialog](const wxWeakRef<wxDialog>& d) { return !d || d.get() == dialog; }),
                  through.end());
    if (!open || !dialog)
        return;
    through.push_back(dialog);
    if (holdingCount() == 0)
        postDrain();
}

void ModalQueue::Later(wxEvtHandler* owner, std::function<void()> show)
{
    wxWeakRef<wxEvtHandler> alive(owner);
    Later([alive, show = std::move(show)] {
        if (alive)
            show();
    });
}

void ModalQueue::WhenFree(wxWindow* origin, std::function<void(wxWindow* parent)> show)
{
    wxWindow* top = Top();
    bool fromTop = false;
    for (wxWindow* w = origin; w && top && !fromTop; w = w->GetParent())
        fromTop = w == top;
    if (fromTop)
    {
        show(top);
        return;
    }
    // Owned, when its turn comes, by the window it was raised from if that window is still there.
    WhenFree([from = wxWeakRef<wxWindow>(origin), show = std::move(show)] { show(OwnerFor(from.get())); });
}

size_t ModalQueue::Waiting()
{
    return state().waiting.size();
}

wxWindow* ModalQueue::Top()
{
    return openCount() ? state().dialogs.back().get() : nullptr;
}

bool ModalQueue::MayOwn(const wxWindow* window)
{
    // The window and every window it lies in: a box over a dialog of a notice goes with the notice.
    return window && !goesByItself(window) && window->IsShownOnScreen();
}

wxWindow* ModalQueue::OwnerFor(wxWindow* asked)
{
    wxWindow* const candidates[] = {asked, Origin(), Top(), wxTheApp ? wxTheApp->GetTopWindow() : nullptr};
    for (wxWindow* candidate : candidates)
    {
        wxWindow* top = candidate ? wxGetTopLevelParent(candidate) : nullptr;
        if (MayOwn(top))
            return top;
    }
    return nullptr;
}

ModalQueue::RaisedBy::RaisedBy(wxWindow* window) : m_previous(state().origin.get())
{
    state().origin = window;
}

ModalQueue::RaisedBy::~RaisedBy()
{
    state().origin = m_previous;
}

wxWindow* ModalQueue::Origin()
{
    return state().origin.get();
}

ModalQueue::AskingToClose::AskingToClose(const wxWindow* window) : m_window(window)
{
    state().askingToClose.push_back(window);
}

ModalQueue::AskingToClose::~AskingToClose()
{
    std::vector<const wxWindow*>& asking = state().askingToClose;
    const auto at = std::find(asking.begin(), asking.end(), m_window);
    if (at != asking.end())
        asking.erase(at);
}

bool ModalQueue::AskingToClose::IsAsking(const wxWindow* window)
{
    const std::vector<const wxWindow*>& asking = state().askingToClose;
    return std::find(asking.begin(), asking.end(), window) != asking.end();
}

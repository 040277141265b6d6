#include "common/ui/WindowKeys.h"

#include <wx/anybutton.h>
#include <wx/grid.h>
#include <wx/nativewin.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <map>

namespace WindowKeys {
namespace {
/// The windows given the keys; a window gone leaves a null reference, so that a new one made at its
/// address is given them again.
std::map<const wxWindow*, wxWeakRef<wxWindow>>& installed()
{
    static std::map<const wxWindow*, wxWeakRef<wxWindow>> windows;
    return windows;
}

/// Set while the window's own handlers are asked about a key, so that this one stays out of it.
bool s_askingOwn = false;

wxString buttonText(const wxString& label)
{
    return wxControl::RemoveMnemonics(label).Trim().Trim(false).Lower();
}

/// The buttons Escape may stand for: by their standard id, else by the label "Close", else "Cancel". A
/// window with both labels (a card's overview: Cancel stops the save under way, Close ends the window)
/// is closed by Escape, as by its close box.
struct CancelButtons
{
    wxWindow* byId = nullptr;
    wxWindow* close = nullptr;
    wxWindow* cancel = nullptr;
};

void findCancel(wxWindow* window, CancelButtons& found)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (child->IsTopLevel())
            continue;
        if (auto* button = dynamic_cast<wxAnyButton*>(child))
            if (button->IsShownOnScreen() && button->IsEnabled())
            {
                if (!found.byId && (button->GetId() == wxID_CANCEL || button->GetId() == wxID_CLOSE))
                    found.byId = button;
                const wxString text = buttonText(button->GetLabel());
                if (!found.close && text == "close")
                    found.close = button;
                if (!found.cancel && text == "cancel")
                    found.cancel = button;
            }
        findCancel(child, found);
    }
}

/// The accessibility bus's list of a canvas's drawn texts and buttons is a widget of the toolkit's own,
/// which the toolkit may give the keyboard to while it passes no key on: the window would hear none.
bool passesNoKeys(const wxWindow* window)
{
    return dynamic_cast<const wxNativeWindow*>(window) != nullptr;
}

/// The first shown, enabled control of `window` the toolkit can give the keyboard to, or null.
wxWindow* firstFocusable(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren())
    {
        if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled() || passesNoKeys(child))
            continue;
        if (child->AcceptsFocus())
            return child;
        if (wxWindow* inner = firstFocusable(child))
            return inner;
    }
    return nullptr;
}

/// Puts the keyboard into the active `window` where it is in none of its controls: a window whose controls
/// are all drawn on it has none the display could give it to, and hears no key at all, not even Escape.
void keepKeyboard(wxTopLevelWindow* window)
{
    if (!window || window->IsBeingDeleted() || !window->IsActive())
        return;
    // A control that held the keyboard and was hidden or greyed since (a search's animation once the
    // search is over, the page a wizard has left) is still the one the framework names, and it takes no
    // key: it counts as none, as the bus's list does.
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && focus != window && wxGetTopLevelParent(focus) == window && focus->IsShownOnScreen() &&
        focus->IsEnabled() && !passesNoKeys(focus))
        return;
    wxWindow* control = firstFocusable(window);
    if (!control)
    {
        // A pixel-sized child stands in for the drawn controls; its keys come up to the window's hook.
        control = new wxWindow(window, wxID_ANY, wxPoint(0, 0), wxSize(1, 1), wxWANTS_CHARS | wxBORDER_NONE);
        control->SetBackgroundColour(window->GetBackgroundColour());
    }
    control->SetFocus();
}

/// A grid whose cell is being edited takes Escape for itself: it ends the edit, not the window.
bool editingGrid(wxWindow* focus)
{
    for (wxWindow* w = focus; w && !w->IsTopLevel(); w = w->GetParent())
        if (auto* grid = dynamic_cast<wxGrid*>(w))
            return grid->IsCellEditControlShown();
    return false;
}
} // namespace

wxWindow* CancelButton(wxWindow* window)
{
    CancelButtons found;
    if (window)
        findCancel(window, found);
    return found.byId ? found.byId : found.close ? found.close : found.cancel;
}

bool Escape(wxTopLevelWindow* window)
{
    if (!window || window->IsBeingDeleted())
        return false;
    if (wxWindow* button = CancelButton(window))
    {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        // A Cancel nothing answers (a frame's button of the standard id) leaves the close box to do it.
        if (button->GetEventHandler()->ProcessEvent(click))
            return true;
    }
    // A window without a frame of its own (a tip, a splash) is not the user's to close.
    if (window->HasFlag(wxBORDER_NONE) || window->HasFlag(wxFRAME_SHAPED))
        return false;
    window->Close();
    return true;
}

void Install(wxTopLevelWindow* window, ShowHelp showHelp)
{
    if (!window)
        return;
    wxWeakRef<wxWindow>& known = installed()[window];
    if (known)
        return;
    known = window;
    // Each time the window becomes the active one.
    window->Bind(wxEVT_ACTIVATE, [window](wxActivateEvent& event) {
        event.Skip();
        if (!event.GetActive())
            return;
        wxWeakRef<wxTopLevelWindow> active(window);
        window->CallAfter([active] { keepKeyboard(active); });
    });
    window->Bind(wxEVT_CHAR_HOOK, [window, showHelp](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if ((key != WXK_ESCAPE && key != WXK_F1) || event.GetModifiers() != wxMOD_NONE || s_askingOwn ||
            event.GetEventObject() == nullptr)
        {
            event.Skip();
            return;
        }
        // The window's own answer to the key comes first, whenever it was bound (a dialog's Escape is its
        // Cancel, a window's F1 its own page).
        wxKeyEvent own(event);
        s_askingOwn = true;
        const bool taken = static_cast<wxEvtHandler*>(window)->ProcessEventLocally(own);
        s_askingOwn = false;
        if (taken)
            return;
        if (key == WXK_ESCAPE)
        {
            if (editingGrid(wxWindow::FindFocus()) || !Escape(window))
                event.Skip();
            return;
        }
        if (!showHelp || !showHelp(window))
            event.Skip();
    });
}

void KeepKeyboard(wxTopLevelWindow* window)
{
    keepKeyboard(window);
}

bool FocusFirstControl(wxWindow* part)
{
    wxWindow* control = part && part->IsShownOnScreen() ? firstFocusable(part) : nullptr;
    if (!control)
        return false;
    control->SetFocus();
    return true;
}
} // namespace WindowKeys

// The name, role and description a window shows to screen readers and test tools on the desktop's
// accessibility bus, for windows whose text the toolkit cannot see (drawn on a canvas, not in a native
// label), and the texts and push buttons drawn on such a window, which the bus lists, reads and presses as
// native labels and buttons.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <functional>
#include <vector>

class wxEvtHandler;
class wxWindow;

namespace AccessibleText {
/// Gives the window's accessible object a name; false where the desktop has no accessibility layer.
bool SetName(wxWindow* window, const wxString& name);
/// Gives a name to the accessible object of the widget inside `window` that takes the keyboard, the one
/// the bus states focused: a multi-line text's view, not the scrolled window around it; the window's own
/// object for any other window. False where the desktop has no accessibility layer.
bool SetFocusTargetName(wxWindow* window, const wxString& name);
/// Gives the window's accessible object a description (a message box: its message).
bool SetDescription(wxWindow* window, const wxString& description);
/// Makes the window an alert on the bus (a message box), which a screen reader reads out whole as it
/// shows; false where the desktop has no accessibility layer.
bool SetAlertRole(wxWindow* window);
/// Lets the bus name the drop-down `comboBox` by the text its field shows, whatever puts the text there (a
/// choice, a typed text, a program's emptied list). The toolkit names a drop-down by its chosen entry and,
/// with none chosen, by the entry chosen last: a box drawn empty would be read out with a value the user no
/// longer sees. False where the desktop has no accessibility layer or the window has no text field.
bool NameByShownText(wxWindow* comboBox);
/// What the accessibility bus reads for the window; empty without an accessibility layer.
wxString GetName(wxWindow* window);
wxString GetDescription(wxWindow* window);
/// The window's role as the bus names it ("alert", "frame", "dialog"); empty without the layer.
wxString GetRoleName(wxWindow* window);

/// A text drawn on a canvas as the bus shows it: a label whose name and text are the text.
struct Label
{
    wxString text;
    /// Where the text is drawn, in screen coordinates.
    std::function<wxRect()> screenRect;
};

/// A button drawn on a canvas as the bus shows it: a push button named by its label, whose one action,
/// "press", presses it as a click does.
struct PushButton
{
    wxString name;
    /// Presses the drawn button; run from the event loop after the bus asked, never inside its call.
    std::function<void()> press;
    /// Where the button is drawn, in screen coordinates.
    std::function<wxRect()> screenRect;
    /// Whether the button holds the canvas's keyboard focus.
    std::function<bool()> focused;
};

/// Lets every notebook (tabbed pages) destroyed in the program stop showing its tabs before its pages go.
/// A screen reader may hold and read the toolkit's object of a page after the page has left its notebook
/// (a window closed while the bus reads it); that object then asks the notebook for the tab of a page it
/// no longer holds, which the toolkit refuses with a critical. Without tabs it asks nothing. Installed
/// once on the application, which hears every window's destroy event.
void GuardNotebookEnds(wxEvtHandler& application);

/// Lists the texts and then the buttons drawn on `canvas` on the accessibility bus, in this order, in a
/// window of no size of their own that it adds to `canvas`; the caller destroys that window before the
/// texts and buttons go. Null where the desktop has no accessibility layer.
wxWindow* AddDrawnControls(wxWindow* canvas, std::vector<Label> labels, std::vector<PushButton> buttons);
/// Tells the bus that the keyboard focus moved between the buttons of `AddDrawnControls`' window.
void FocusMoved(wxWindow* buttons);
/// Gives the label at `index` of `AddDrawnControls`' window (in its order) the text drawn now; false where
/// there is no such label.
bool SetLabelText(wxWindow* controls, size_t index, const wxString& text);

/// What a screen reader or a test tool finds below `window` on the bus: the names of the push buttons, in
/// the order of the accessible tree.
std::vector<wxString> PushButtonNames(wxWindow* window);
/// The texts of the labels below `window`, read through their text interface as a screen reader reads
/// them, in the order of the accessible tree.
std::vector<wxString> LabelTexts(wxWindow* window);
/// Where the bus says each of those labels lies on the screen, in the same order.
std::vector<wxRect> LabelScreenRects(wxWindow* window);
/// Runs the first action of the push button named `name` below `window`, as a screen reader does; gives
/// the action's name, empty where no such button or action is found.
wxString PressPushButton(wxWindow* window, const wxString& name);
/// The focused push button's name below `window`, as the bus states it; empty where none is focused.
wxString FocusedPushButton(wxWindow* window);
/// Every object below `window` (itself included) that the bus states focused, as its role and name:
/// "push button \"OK\"", "panel \"\"".
std::vector<wxString> FocusedObjects(wxWindow* window);
/// Where the bus says the named push button lies on the screen; empty where it finds none.
wxRect PushButtonScreenRect(wxWindow* window, const wxString& name);

/// A screen reader's hold on the push button named `name` below `window`: the object stays while it is
/// held, whatever becomes of the window, and tells what the bus says of it from then on.
class HeldPushButton
{
public:
    HeldPushButton(wxWindow* window, const wxString& name);
    ~HeldPushButton();
    HeldPushButton(const HeldPushButton&) = delete;
    HeldPushButton& operator=(const HeldPushButton&) = delete;

    bool Found() const { return m_object != nullptr; }
    /// Whether the bus states the button defunct (its window gone).
    bool Defunct() const;
    /// Whether the bus was told since the hold began that the button went defunct.
    bool ToldDefunct() const { return m_toldDefunct; }
    /// Runs the button's action as a screen reader does; false where it has none (any more).
    bool Press() const;
    /// Where the bus says the button lies on the screen; empty where it lies nowhere.
    wxRect ScreenRect() const;

private:
    void* m_object = nullptr;
    unsigned long m_handler = 0;
    bool m_toldDefunct = false;
};
} // namespace AccessibleText

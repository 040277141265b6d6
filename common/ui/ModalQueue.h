// One question at a time: the boxes and questions the program raises by itself take turns. Every modal
// dialog of the window library is counted while its loop runs, and a box the program raises while one is
// open waits behind it until that one is answered, so the box on screen is always the one that takes the
// clicks and the keys (a box stacked over another left its OK dead, and a Return meant for it answered
// the question underneath). When a dialog's loop ends, the menu marks of the other windows are made to show
// again what the program holds (a pick of theirs refused while the dialog was open leaves its mark turned).
// Every modal dialog is owned by a window that outlives it: one given no owner, or one that goes by itself
// (the toolkit takes the active window, which may be a notice about to slide away), is given the window it
// is raised from; and an owner destroyed while its box is open lets go of the box first, so that the box
// never reaches back into a window that is gone.
#pragma once

#include <cstddef>
#include <functional>

#include <wx/weakref.h>
#include <wx/window.h>

class wxDialog;
class wxEvtHandler;
class wxWindow;

class ModalQueue
{
public:
    /// Counts the library's modal dialogs from now on; called once by the program's start (again does
    /// nothing).
    static void Install();
    /// True while a modal dialog is open.
    static bool IsBusy();
    /// Runs `show` at once when no dialog is open and nothing waits; otherwise queues it behind the
    /// waiting ones, to run once the open dialogs are all answered.
    static void WhenFree(std::function<void()> show);
    /// As WhenFree, but always from the event loop's next turn, never inside the caller (for a handler
    /// that must return before it asks the user).
    static void Later(std::function<void()> show);
    /// As Later, for the window `owner`: nothing runs when the window is gone by the time the turn comes.
    static void Later(wxEvtHandler* owner, std::function<void()> show);
    /// As WhenFree, for a box raised by `origin`: when `origin` is the modal dialog on top or lies within
    /// it (a control of it, a window it owns), `show` runs at once with that dialog as the box's parent;
    /// a box of any other origin (or of none) waits as with WhenFree and gets the owner OwnerFor gives for
    /// `origin` when its turn comes.
    static void WhenFree(wxWindow* origin, std::function<void(wxWindow* parent)> show);
    /// Whether the modal dialog `dialog` lets what waits come over it (`open`), as over a program with no
    /// dialog open: a window that holds nothing the waiting boxes and questions wait for (the SD card window
    /// between its operations, the link back with the program) keeps none of them, a new ECU's naming
    /// among them, until it is closed. Dialogs opened over it wait for their answer as always.
    static void LetThrough(wxDialog* dialog, bool open);
    /// The boxes and questions waiting for their turn.
    static size_t Waiting();
    /// The modal dialog on top, null when none is open.
    static wxWindow* Top();
    /// The window a box asked about `asked` belongs to: the window `asked` lies in, else the window the
    /// box is raised from, else the modal dialog on top, else the program's main window. Never a window
    /// that goes by itself (a notice, a tip: wxWS_EX_TRANSIENT), nor one on its way out or off the screen:
    /// the box would be taken down with it, its answer given to nothing. Null when no window may own it.
    static wxWindow* OwnerFor(wxWindow* asked);
    /// Whether `window` may own a box: see OwnerFor.
    static bool MayOwn(const wxWindow* window);

    /// While it lives, what is raised comes from `window` (null: from no window). The program's event
    /// dispatch sets it around every handler, to the window the event happened in.
    class RaisedBy
    {
    public:
        explicit RaisedBy(wxWindow* window);
        ~RaisedBy();
        RaisedBy(const RaisedBy&) = delete;
        RaisedBy& operator=(const RaisedBy&) = delete;

    private:
        wxWeakRef<wxWindow> m_previous;
    };
    /// The window that raises what is being raised now, null when none.
    static wxWindow* Origin();

    /// While it lives, `window`'s close question is open: a window asks it once at a time, and a close
    /// given meanwhile (a second Escape, the program ending) is refused, or carried out unasked where it
    /// cannot be refused.
    class AskingToClose
    {
    public:
        explicit AskingToClose(const wxWindow* window);
        ~AskingToClose();
        AskingToClose(const AskingToClose&) = delete;
        AskingToClose& operator=(const AskingToClose&) = delete;
        /// Whether `window`'s close question is open now.
        static bool IsAsking(const wxWindow* window);

    private:
        const wxWindow* m_window;
    };
};

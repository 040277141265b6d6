// One question at a time: the boxes and questions the program raises by itself take turns. Every modal
// dialog of the window library is counted while its loop runs, and a box the program raises while one is
// open waits behind it until that one is answered, so the box on screen is always the one that takes the
// clicks and the keys (a box stacked over another left its OK dead, and a Return meant for it answered
// the question underneath). When a dialog's loop ends, the menu marks of the other windows are made to show
// again what the program holds (a pick of theirs refused while the dialog was open leaves its mark turned).
#pragma once

#include <cstddef>
#include <functional>

#include <wx/weakref.h>
#include <wx/window.h>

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
    /// a box of any other origin (or of none) waits as with WhenFree and gets no parent.
    static void WhenFree(wxWindow* origin, std::function<void(wxWindow* parent)> show);
    /// The boxes and questions waiting for their turn.
    static size_t Waiting();
    /// The modal dialog on top, null when none is open.
    static wxWindow* Top();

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
};

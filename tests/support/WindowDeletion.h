// A destroyed window is gone only once it is deleted: a top-level window's Destroy() leaves it to the next
// idle time, and a window stops its link work (a worker on the test's pty or simulated ECU) only in its
// destructor. A test waits for that before its fixtures end, so that the work stops while everything it uses
// still stands, and not at some later test's idle time or at the test program's end.
#pragma once

#include "tests/support/EventLoop.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace quor_test {

/// Deletes the windows (and other objects) whose deletion is pending, as the idle time does: a deletion
/// that queues more is followed until none is left.
inline void deletePendingWindows()
{
    if (!wxTheApp)
        return;
    for (int round = 0; round < 100 && !wxPendingDelete.IsEmpty(); ++round)
        wxTheApp->ProcessIdle();
}

/// At a test program's end: the windows whose deletion is pending, then those the tests left open, one by
/// one, each with what its deletion leaves pending, so that every window stops its link work while all
/// that the work may touch still stands. The toolkit's cleanup deletes the open ones too, but only after
/// the application's exit and with its log already gone.
inline void deleteAllWindows()
{
    deletePendingWindows();
    for (size_t left = wxTopLevelWindows.GetCount(); left > 0 && !wxTopLevelWindows.IsEmpty(); --left)
    {
        delete wxTopLevelWindows.GetFirst()->GetData();
        deletePendingWindows();
    }
}

/// Runs the event loop until `window`, already destroyed, is deleted, at most `timeoutMs`. True when it is
/// gone.
inline bool awaitDeletion(const wxWeakRef<wxWindow>& window, int timeoutMs = 20000)
{
    return runEventLoopUntil(
        [&] {
            if (window)
                deletePendingWindows();
            return !window;
        },
        timeoutMs);
}

/// Destroys `window` and waits until it is deleted, at most `timeoutMs`. True when it is gone (or was
/// null).
inline bool destroyAndAwaitDeletion(wxWindow* window, int timeoutMs = 20000)
{
    if (!window)
        return true;
    const wxWeakRef<wxWindow> held(window);
    window->Destroy();
    return awaitDeletion(held, timeoutMs);
}

} // namespace quor_test

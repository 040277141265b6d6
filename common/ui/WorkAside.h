// A long piece of work (reading a log of many megabytes) run on a thread of its own while the GUI thread
// keeps answering, with a box that says what is going on once it lasts.
#pragma once

#include <wx/string.h>

#include <functional>

class wxWindow;

namespace WorkAside {
/// Runs `work` on a thread of its own and returns once it has ended, rethrowing what it threw. Meanwhile
/// the GUI thread goes on dispatching events (the windows paint, timers and queued calls run) while the
/// windows take no input, so nothing can start the same work again or close what it fills; after a
/// moment a box over `parent` shows `message` with a moving bar. `work` touches no window.
void Run(wxWindow* parent, const wxString& title, const wxString& message, const std::function<void()>& work);

/// Called on the worker before each work starts (tests hold the work with it); empty to end.
void SetStartHook(std::function<void()> hook);
} // namespace WorkAside

#include "common/ui/ModalQueue.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace {

struct QueueState
{
    int open = 0;
    // The open modal dialogs, the one on top last.
    std::vector<wxDialog*> dialogs;
    wxWindow* origin = nullptr;
    std::deque<std::function<void()>> waiting;
    bool drainPosted = false;
    bool draining = false;
};

QueueState& state()
{
    static QueueState s;
    return s;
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
    while (s.open == 0 && !s.waiting.empty())
    {
        std::function<void()> show = std::move(s.waiting.front());
        s.waiting.pop_front();
        show();
    }
}

class CountingHook : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        ++state().open;
        state().dialogs.push_back(dialog);
        // The box that comes up takes the keys: a queued one appears as the one before it goes, and
        // without this the keyboard could stay with the window that was active before.
        if (dialog)
            dialog->CallAfter([dialog] {
                if (dialog->IsShown())
                {
                    dialog->Raise();
                    wxWindow* focus = wxWindow::FindFocus();
                    if (!focus || (focus != dialog && !dialog->IsDescendant(focus)))
                        dialog->SetFocus();
                }
            });
        return wxID_NONE;
    }

    void Exit(wxDialog* dialog) override
    {
        QueueState& s = state();
        if (s.open > 0)
            --s.open;
        const auto at = std::find(s.dialogs.rbegin(), s.dialogs.rend(), dialog);
        if (at != s.dialogs.rend())
            s.dialogs.erase(std::next(at).base());
        if (s.open == 0)
            postDrain();
    }
};

} // namespace

void ModalQueue::Install()
{
    static CountingHook* hook = nullptr;
    if (hook)
        return;
    hook = new CountingHook;
    hook->Register();
}

bool ModalQueue::IsBusy()
{
    return state().open > 0;
}

void ModalQueue::WhenFree(std::function<void()> show)
{
    QueueState& s = state();
    if (s.open == 0 && s.waiting.empty())
    {
        show();
        return;
    }
    s.waiting.push_back(std::move(show));
    if (s.open == 0)
        postDrain();
}

void ModalQueue::Later(std::function<void()> show)
{
    state().waiting.push_back(std::move(show));
    if (state().open == 0)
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
    WhenFree([show = std::move(show)] { show(nullptr); });
}

size_t ModalQueue::Waiting()
{
    return state().waiting.size();
}

wxWindow* ModalQueue::Top()
{
    const QueueState& s = state();
    return s.dialogs.empty() ? nullptr : s.dialogs.back();
}

ModalQueue::RaisedBy::RaisedBy(wxWindow* window) : m_previous(state().origin)
{
    state().origin = window;
}

ModalQueue::RaisedBy::~RaisedBy()
{
    state().origin = m_previous;
}

wxWindow* ModalQueue::Origin()
{
    return state().origin;
}

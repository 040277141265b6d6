#include "common/OwnerThread.h"

#include <wx/debug.h>
#include <wx/string.h>

bool OwnerThread::mayChange() const
{
    const std::thread::id owner = m_owner.load();
    return owner == std::thread::id() || owner == std::this_thread::get_id();
}

void OwnerThread::check(const char* change) const
{
    if (mayChange() || m_told.exchange(true))
        return;
    wxFAIL_MSG(wxString::Format("%s on a thread other than the one that owns the object (the window thread): "
                                "a worker's result must cross to that thread before it changes it",
                                change));
}

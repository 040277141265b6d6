/*
 * Keeps the last modified flag heard for each control id, so a later event can clear an earlier
 * edit.
 */
#include "common/ui/ContentValidatorContainer.h"

#include <wx/event.h>

void ContentValidatorContainer::SetControl(wxCommandEvent& event)
{
    m_modified[event.GetId()] = event.GetExtraLong() != 0;
}

bool ContentValidatorContainer::IsModified() const
{
    for (const auto& control : m_modified)
        if (control.second)
            return true;
    return false;
}

#include "controls/ContentValidatorContainer.h"

#include <wx/event.h>

void ContentValidatorContainer::SetControl(wxCommandEvent& event)
{
    m_modifiedControls[event.GetId()] = event.GetExtraLong() != 0;
}

bool ContentValidatorContainer::IsModified() const
{
    for (const auto& control : m_modifiedControls)
        if (control.second)
            return true;
    return false;
}

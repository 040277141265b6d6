// The result of one step of a step-list wizard: a state code, a message, a flag and named values.
// Travels in a variant under "StateWizardStepResult".
#pragma once

#include "common/wxVariantHash.h"

#include <wx/object.h>
#include <wx/string.h>

class StateWizardStepResult : public wxObject
{
public:
    explicit StateWizardStepResult(int state = 1, const wxString& message = wxString(), bool flag = false,
                                   const wxVariantHash& values = wxVariantHash());
    StateWizardStepResult(const StateWizardStepResult& other);
    StateWizardStepResult& operator=(const StateWizardStepResult& other);

    /// State, message and flag; the named values are not compared.
    bool operator==(const StateWizardStepResult& other) const;
    bool operator!=(const StateWizardStepResult& other) const { return !(*this == other); }

    int m_state;
    wxString m_message;
    bool m_flag;
    wxVariantHash m_values;

private:
    wxDECLARE_DYNAMIC_CLASS(StateWizardStepResult);
};

QUOR_VARIANT_TYPE(StateWizardStepResult)

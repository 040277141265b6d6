#include "common/StateWizardStepResult.h"

wxIMPLEMENT_DYNAMIC_CLASS(StateWizardStepResult, wxObject);

StateWizardStepResult::StateWizardStepResult(int state, const wxString& message, bool flag,
                                             const wxVariantHash& values)
    : m_state(state), m_message(message.Clone()), m_flag(flag), m_values(values)
{
}

StateWizardStepResult::StateWizardStepResult(const StateWizardStepResult& other)
    : wxObject(), m_state(other.m_state), m_message(other.m_message.Clone()), m_flag(other.m_flag),
      m_values(other.m_values)
{
}

StateWizardStepResult& StateWizardStepResult::operator=(const StateWizardStepResult& other)
{
    if (this != &other)
    {
        m_state = other.m_state;
        m_message = other.m_message.Clone();
        m_flag = other.m_flag;
        m_values = other.m_values;
    }
    return *this;
}

bool StateWizardStepResult::operator==(const StateWizardStepResult& other) const
{
    // The named values are what a step hands on, not what it reports: two reports of the same outcome
    // are equal whatever they carry.
    return m_state == other.m_state && m_message == other.m_message && m_flag == other.m_flag;
}

// What a wizard page tells about itself: its caption, its name in the step list and its first state.
#pragma once

#include <wx/string.h>

struct StateWizardPageDesc
{
    explicit StateWizardPageDesc(const wxString& caption = wxString(), const wxString& listText = wxString(),
                                 long initialState = 1)
        : m_caption(caption), m_listText(listText), m_initialState(initialState)
    {
    }

    /// The list text, or the caption when the page gives none.
    wxString GetListText() const { return m_listText.empty() ? m_caption : m_listText; }

    wxString m_caption;
    wxString m_listText;
    long m_initialState;
};

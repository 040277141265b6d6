// SequencerConfig: the steps of one mode of the bench sequencer window, as read from its step file; the
// sequencer window builds one row per step. The least the step-file reader needs: the mode index and the
// ordered step names.
#pragma once

#include <wx/string.h>

#include <vector>

struct SequenceElement
{
    explicit SequenceElement(const wxString& name = wxString()) : m_name(name) {}
    wxString m_name;
};

class SequencerConfig
{
public:
    virtual ~SequencerConfig() = default;
    int m_modeIndex = 0;
    std::vector<SequenceElement> m_elements;
};

// The table of a form's edited controls: which of them the user has changed, from the editor-value-changed
// events the validated controls send, so that a form stores its values only when something changed.
#pragma once

#include <map>

class wxCommandEvent;

class ContentValidatorContainer
{
public:
    virtual ~ContentValidatorContainer() = default;

    /// Records from an editor-value-changed event (id: the control's window id, extra long: its modified
    /// flag) whether that control is now modified.
    void SetControl(wxCommandEvent& event);
    /// Whether any recorded control is modified.
    bool IsModified() const;

private:
    std::map<int, bool> m_modified;
};

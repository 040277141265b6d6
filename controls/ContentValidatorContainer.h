// The table of a panel's edited controls: which of them the user has changed, from the editor-value-changed
// events the fields send, so that a panel stores its values only when something changed.
#pragma once

#include <wx/hashmap.h>

class wxCommandEvent;

WX_DECLARE_HASH_MAP(int, bool, wxIntegerHash, wxIntegerEqual, Int2BoolHash);

class ContentValidatorContainer
{
public:
    virtual ~ContentValidatorContainer() = default;

    /// Records from an editor-value-changed event (id: the control's window id, extra long: its modified
    /// state) whether that control is now modified.
    void SetControl(wxCommandEvent& event);
    /// Whether any recorded control is modified.
    bool IsModified() const;

protected:
    Int2BoolHash m_modifiedControls;
};

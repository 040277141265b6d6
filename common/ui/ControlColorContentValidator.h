// The null/modified look of an edit control: what it shows while unset, whether the user changed it, and
// the editor-value-changed event its parent hears after a user edit.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

class wxWindow;

class ControlColorContentValidator
{
public:
    ControlColorContentValidator() = default;
    virtual ~ControlColorContentValidator() = default;

    /// Binds the look to `control`; an empty value (or one equal to the null text) shows the null text.
    void CreateValidator(wxWindow* control, const wxString& value, const wxString& nullText,
                         bool queueEvents);
    /// After a user edit: marks the control modified when its text left the initial value, restyles it when
    /// asked and tells the parent through an EditorValueChangedEvent (int 1, extra the modified flag).
    void DoOnUpdated(bool restyle);
    /// The italic null look when the text is empty or the null text, else the normal look.
    void SetStyleEx();
    bool IsNull() const;
    void ResetChange(bool restyle);
    bool IsContentModified() const { return m_modified; }
    /// Forces the next DoOnUpdated to count as a change even when the text went back to the initial value.
    void ForceModified() { m_forceModified = true; }

protected:
    wxString controlText() const;

    wxWindow* m_control = nullptr;
    wxString m_nullText;
    wxString m_initialValue;
    wxFont m_normalFont;
    bool m_modified = false;
    bool m_forceModified = false;
    bool m_queueEvents = true;
};

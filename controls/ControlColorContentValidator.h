// The null and modified states of an input field: a light yellow italic placeholder while it holds no
// value, a light blue background after the user changed it, and the editor-value-changed event its
// parent hears after every user edit.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

class wxWindow;

class ControlColorContentValidator
{
public:
    /// Unbound: no control, both texts empty, not modified.
    ControlColorContentValidator() = default;
    ControlColorContentValidator(wxWindow* control, const wxString& value, const wxString& nullText,
                                 bool postEvent);
    virtual ~ControlColorContentValidator() = default;

    /// Binds the states to `control`; an empty value (or the null text) shows the placeholder.
    void CreateValidator(wxWindow* control, const wxString& value, const wxString& nullText, bool postEvent);

    /// The control's text by its kind (text box, combo box, static text; other kinds read empty).
    wxString CCCV_GetValue() const;
    /// Writes the text with the toolkit's change notification.
    void CCCV_SetValue(const wxString& value);
    /// Writes the text without the change notification where the control has such a write.
    void CCCV_ChangeValue(const wxString& value);

    /// Gives the control the look of its current text and modified state.
    void SetStyleEx();
    /// A change by the program: no change event; an empty value shows the placeholder.
    void ChangeValueEx(const wxString& value, bool markModified);
    void ResetChange(bool restyle);
    /// Puts the placeholder in and clears the modified state.
    void ChangeToNull();
    /// Whether the text is exactly the null text (an emptied field that still has the focus is not).
    bool IsNull() const;
    bool IsContentModified() const { return m_modified; }

    /// After a user edit: the modified state against the value of binding time, then the change event.
    void DoOnUpdated(bool restyle);
    void DoSetFocus();
    void DoKillFocus();

    wxColour m_bgNormal;
    wxFont m_fontNormal;
    wxColour m_bgNull;
    wxFont m_fontNull;
    wxColour m_bgModified;
    wxString m_nullText;
    bool m_postEvent = false;
    bool m_modified = false;
    bool m_forceModified = false;
    wxString m_initValue;
    wxWindow* m_control = nullptr;

protected:
    bool looksNull(const wxString& text) const { return text.empty() || text == m_nullText; }
    void applyLook(const wxColour& background, const wxFont& font);
};

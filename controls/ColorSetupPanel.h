// The program's one colour field: a text box holding the colour as text ("#FF0000", "rgba(255,0,0,128)", a
// colour name) with the null and modified states, and a button that opens the colour dialog, which keeps
// the field's transparency. Settings windows and the descriptor editors all use it.
#pragma once

#include "controls/ControlNullEx.h"

#include <wx/colour.h>

#include <functional>

class wxTextCtrl;

class ColorSetupPanel : public wxPanelWithCtrlExBase
{
public:
    /// Asks the user for a colour, starting from `current`; false when the user cancels.
    using Chooser = std::function<bool(wxWindow* parent, const wxColour& current, wxColour& chosen)>;

    /// Uncreated, for the class registry.
    ColorSetupPanel() = default;
    /// `flags` are the framework's colour-text flags (wxC2S_HTML_SYNTAX gives "#RRGGBB") used for opaque
    /// colours; an invalid `colour` leaves the field null.
    ColorSetupPanel(wxWindow* parent, const wxColour& colour, int flags);
    /// Starts from the colour's text as a form shows it (empty: null); the dialog's colours are written
    /// with `flags`.
    ColorSetupPanel(wxWindow* parent, const wxString& text, int flags);

    /// Writes the colour's text into the field, as typing would (change event included).
    void SetColor(const wxColour& colour);
    /// Writes the text as it stands, unchecked.
    void SetColor(const wxString& text);
    /// The colour the field's text names; invalid for "NULL" or a text that is no colour.
    wxColour GetColor() const;
    /// The field's text unchanged ("NULL" when null).
    wxString GetColorStr() const;

    void SetValue(const wxVariant& value) override;
    wxVariant GetValue() override;

    wxTextCtrl* GetTextCtrl() const { return m_colorText; }
    /// The colour dialog every panel opens; `chooser` empty brings back the framework's modal dialog.
    static void SetChooser(Chooser chooser);
    /// The colour dialog of this field only (a window's own prompter); empty: the one of every panel.
    void UseChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    /// Asks for a colour as the button does; a chosen one is written as typing would. False on cancel.
    bool Choose();

private:
    void OnButton(wxCommandEvent& event);
    void OnUpdated(wxCommandEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    wxString colourText(const wxColour& colour) const;
    void build(const wxString& initial);

    wxTextCtrl* m_colorText = nullptr;
    int m_colorFlags = wxC2S_CSS_SYNTAX;
    Chooser m_chooser;

    wxDECLARE_DYNAMIC_CLASS(ColorSetupPanel);
    wxDECLARE_EVENT_TABLE();
};

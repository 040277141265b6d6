// The questions, text entries and colour choices the profile editors put to the user, behind one
// replaceable object so that a scripted prompter answers them when no one sits at the screen.
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

class wxWindow;

class DescEditorPrompter
{
public:
    virtual ~DescEditorPrompter() = default;
    /// A modal box with the framework's message-box flags; wxYES, wxNO, wxOK or wxCANCEL.
    virtual int Ask(wxWindow* parent, const wxString& message, const wxString& caption, long style);
    /// A text entry preset with `text`; false on Cancel.
    virtual bool EnterText(wxWindow* parent, const wxString& message, const wxString& caption,
                           wxString& text);
    /// The colour dialog preset with `preset`; false on Cancel.
    virtual bool ChooseColour(wxWindow* parent, const wxColour& preset, wxColour& chosen);

    static DescEditorPrompter& Get();
    /// Makes `prompter` (not owned; null: the real dialogs) the prompter; returns the one it replaces.
    static DescEditorPrompter* Install(DescEditorPrompter* prompter);
};

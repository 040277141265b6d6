// The questions, text entries and colour choices the profile editors put to the user, behind one
// replaceable object so that a scripted prompter answers them when no one sits at the screen.
#pragma once

#include <wx/colour.h>
#include <wx/string.h>

#include <functional>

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

    /// The colour dialog of the editors' colour fields: ChooseColour of the prompter installed when asked.
    static std::function<bool(wxWindow* parent, const wxColour& preset, wxColour& chosen)> ColourChooser();

    /// An error box with `text` through the installed prompter.
    static void Error(wxWindow* parent, const wxString& text);

    /// Asks for a new title of a profile and stores it with `store` (false: the store is closed); the new
    /// title, or "" when the answer was empty, unchanged or not stored (the user is told why).
    static wxString RenameProfile(wxWindow* parent, const wxString& current,
                                  const std::function<bool(const wxString&)>& store);

    static DescEditorPrompter& Get();
    /// Makes `prompter` (not owned; null: the real dialogs) the prompter; returns the one it replaces.
    static DescEditorPrompter* Install(DescEditorPrompter* prompter);
};

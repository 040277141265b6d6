#include "descriptors/ui/DescEditorPrompter.h"

#include <wx/colordlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/wxsqlite3.h>

namespace {
DescEditorPrompter* g_installed = nullptr;
} // namespace

int DescEditorPrompter::Ask(wxWindow* parent, const wxString& message, const wxString& caption, long style)
{
    return wxMessageBox(message, caption, style, parent);
}

bool DescEditorPrompter::EnterText(wxWindow* parent, const wxString& message, const wxString& caption,
                                   wxString& text)
{
    wxTextEntryDialog dialog(parent, message, caption, text, wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    text = dialog.GetValue();
    return true;
}

bool DescEditorPrompter::ChooseColour(wxWindow* parent, const wxColour& preset, wxColour& chosen)
{
    wxColourData data;
    data.SetChooseAlpha(true);
    if (preset.IsOk())
        data.SetColour(preset);
    wxColourDialog dialog(parent, &data);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetColourData().GetColour();
    return true;
}

std::function<bool(wxWindow*, const wxColour&, wxColour&)> DescEditorPrompter::ColourChooser()
{
    return [](wxWindow* parent, const wxColour& preset, wxColour& chosen) {
        return Get().ChooseColour(parent, preset, chosen);
    };
}

void DescEditorPrompter::Error(wxWindow* parent, const wxString& text)
{
    Get().Ask(parent, text, "Error", wxOK | wxICON_ERROR);
}

wxString DescEditorPrompter::RenameProfile(wxWindow* parent, const wxString& current,
                                           const std::function<bool(const wxString&)>& store)
{
    wxString title = current;
    if (!Get().EnterText(parent, "The current profile title:", "Profile settings", title) || title.empty() ||
        title == current)
        return wxString();
    try
    {
        if (!store(title))
        {
            Error(parent, "The profile database is not open: the title stays.");
            return wxString();
        }
    }
    catch (const wxSQLite3Exception& e)
    {
        Error(parent, "The title was not saved:\n" + e.GetMessage());
        return wxString();
    }
    return title;
}

DescEditorPrompter& DescEditorPrompter::Get()
{
    static DescEditorPrompter real;
    return g_installed ? *g_installed : real;
}

DescEditorPrompter* DescEditorPrompter::Install(DescEditorPrompter* prompter)
{
    DescEditorPrompter* old = g_installed;
    g_installed = prompter;
    return old;
}

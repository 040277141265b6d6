#include "descriptors/ui/DescEditorPrompter.h"

#include <wx/colordlg.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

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

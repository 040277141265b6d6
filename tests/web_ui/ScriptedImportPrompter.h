// A prompter for the settings import that answers its boxes and its folder chooser from a script and keeps
// what they showed; installed for its lifetime.
#pragma once

#include "web/ui/UpdateImporterWindows.h"

#include <wx/defs.h>

#include <vector>

class ScriptedImportPrompter : public ImportPrompter
{
public:
    ScriptedImportPrompter() : m_previous(ImportPrompter::install(this)) {}
    ~ScriptedImportPrompter() override { ImportPrompter::install(m_previous); }

    int box(wxWindow*, const wxString& message, const wxString& caption, long style) override
    {
        boxes.push_back(caption + "|" + message);
        styles.push_back(style);
        return answer;
    }
    /// Gives `folder`; an empty one stands for a cancelled chooser.
    bool chooseFolder(wxWindow*, const wxString& title, wxString& chosen) override
    {
        titles.push_back(title);
        chosen = folder;
        return !folder.empty();
    }

    int answer = wxYES;
    wxString folder;
    std::vector<wxString> boxes, titles;
    std::vector<long> styles;

private:
    ImportPrompter* m_previous;
};

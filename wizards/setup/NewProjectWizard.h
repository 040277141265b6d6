// The project wizard's frame: a wizard titled "Quor New Project Wizard" with one empty page. No command opens
// it: projects are made in the project window (Tools > Projects).
#pragma once

#include <wx/wizard.h>

class wxFrame;

class NewProjectWizard : public wxWizard
{
public:
    /// With `addPage` the empty page goes into the wizard's page area.
    NewProjectWizard(wxFrame* parent, bool addPage);

    wxWizardPageSimple* GetFirstPage() const { return m_page; }

private:
    wxWizardPageSimple* m_page;
};

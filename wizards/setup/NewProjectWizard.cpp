#include "wizards/setup/NewProjectWizard.h"

#include <wx/frame.h>
#include <wx/sizer.h>

NewProjectWizard::NewProjectWizard(wxFrame* parent, bool addPage)
    : wxWizard(parent, wxID_ANY, "Quor New Project Wizard", wxNullBitmap, wxDefaultPosition,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    // The page is a child of the wizard and goes with it.
    m_page = new wxWizardPageSimple(this);
    if (addPage)
        GetPageAreaSizer()->Add(m_page, 0, 0, 0);
}

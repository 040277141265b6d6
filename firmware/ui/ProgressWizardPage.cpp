#include "firmware/ui/ProgressWizardPage.h"

#include "canvas/bcParentPanel.h"
#include "canvas/bcProgressBar.h"
#include "canvas/bcWrapper.h"
#include "common/DirHelper.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

ProgressWizardPage::ProgressWizardPage(wxWizard* wizard) : wxWizardPageSimple(wizard) {}

void ProgressWizardPage::addProgressBar(wxSizer* sizer, int barBorder)
{
    m_barPanel =
        new bcParentPanel(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 20), wxTAB_TRAVERSAL, "panel");
    m_bar = new bcProgressBar(m_barPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0x41);
    m_bar->SetProperty(BCPB_FORMAT, "%0.1f %%", false);
    auto* barSizer = new wxBoxSizer(wxVERTICAL);
    barSizer->Add(m_bar->W(), 1, barBorder > 0 ? wxEXPAND | wxALL : wxEXPAND, barBorder);
    m_barPanel->SetSizer(barSizer);
    sizer->Add(m_barPanel, 0, wxALL | wxEXPAND, 3);
}

wxStaticText* ProgressWizardPage::finishLayout(wxSizer* sizer, wxSizer* grid, int barBorder)
{
    sizer->Add(grid, 0, wxEXPAND);
    sizer->Add(10, 10);
    addProgressBar(sizer, barBorder);
    sizer->AddStretchSpacer();
    auto* hint = new wxStaticText(this, wxID_ANY, wxEmptyString);
    hint->Hide();
    sizer->Add(hint, 0, wxALL | wxEXPAND, 3);
    SetSizerAndFit(sizer);
    return hint;
}

void ProgressWizardPage::startBar()
{
    m_bar->StartAnim();
    m_barPanel->Show();
}

void ProgressWizardPage::stopBar()
{
    m_bar->StopAnim();
    m_barPanel->Hide();
}

bool ProgressWizardPage::isBarRunning() const
{
    return m_bar && m_bar->IsPlay();
}

bool ProgressWizardPage::isBarShown() const
{
    return m_barPanel && m_barPanel->IsShown();
}

void ProgressWizardPage::enableButton(int id, bool on)
{
    if (wxWindow* button = GetParent()->FindWindow(id))
        button->Enable(on);
}

void ProgressWizardPage::labelButton(int id, const wxString& label, bool on)
{
    if (auto* button = dynamic_cast<wxButton*>(GetParent()->FindWindow(id)))
    {
        button->SetLabel(label);
        button->Enable(on);
    }
}

wxFont ProgressWizardPage::boldFont(int points)
{
    wxFont font = *wxNORMAL_FONT;
    if (points > 0)
        font.SetPointSize(points);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

wxBitmap ProgressWizardPage::pageIcon(const char* name)
{
    wxBitmap bitmap;
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + name;
    if (!wxFileName::FileExists(path) || !bitmap.LoadFile(path, wxBITMAP_TYPE_PNG))
        bitmap = wxBitmap(16, 16);
    return bitmap;
}

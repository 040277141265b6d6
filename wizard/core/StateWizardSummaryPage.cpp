/*
 * Keeps a running summary of a wizard: it listens on the host window for page-changed events and
 * appends an entry to a grid for each event that names a page. The constructor binds the handler
 * and creates the grid, OnPageChanged hands page and result to AddLine, and m_nextRow carries the
 * position of the next entry from call to call.
 */
#include "wizard/core/StateWizardSummaryPage.h"

#include "common/EditorEvents.h"
#include "wizard/core/StateWizardBase.h"

#include <wx/gbsizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

StateWizardSummaryPage::StateWizardSummaryPage(wxWindow* parent, const Int2StateListViewItemTypeDesc& descs)
    : StateWizardPageBase(parent, dynamic_cast<StateWizardBase*>(parent)), m_stateDescs(descs), m_host(parent)
{
    // The destructor's Unbind has to name the same event, method and object, or the host would go
    // on calling a page that is gone.
    parent->Bind(wxEVT_STATEWIZARD_PAGE_CHANGED, &StateWizardSummaryPage::OnPageChanged, this);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, "Wizard summary");
    m_grid = new wxGridBagSizer(0, 0);
    box->Add(m_grid, 0, wxALL, 5);
    SetSizerAndFit(box);
}

StateWizardSummaryPage::~StateWizardSummaryPage()
{
    // The host may outlive this page when the page is destroyed alone.
    m_host->Unbind(wxEVT_STATEWIZARD_PAGE_CHANGED, &StateWizardSummaryPage::OnPageChanged, this);
}

StateWizardStepResult StateWizardSummaryPage::OnStepEnter(const StateWizardStepResult&)
{
    EndStep(StateWizardStepResult(2));
    return StateWizardStepResult();
}

StateWizardStepResult StateWizardSummaryPage::OnStepLeave()
{
    return StateWizardStepResult();
}

StateWizardPageDesc StateWizardSummaryPage::GetDesc() const
{
    return StateWizardPageDesc("Wizard summary", "Summary", 1);
}

void StateWizardSummaryPage::OnPageChanged(StateWizardPageEvent& event)
{
    if (event.GetPage())
        AddLine(event.GetPage(), event.GetResult());
    // Skipped so that other handlers bound on the host still get the event, with or without a page
    // in it.
    event.Skip();
}

// Entries are only appended: a page left twice gets two of them.
void StateWizardSummaryPage::AddLine(StateWizardPageBase* page, const StateWizardStepResult& result)
{
    // An entry takes two grid rows, the title across both columns and below it the icon and the
    // message. The first entry uses rows 0 and 1, the second 2 and 3; the sizer does not accept
    // two items in one cell.
    const int row = m_nextRow;
    auto* title = new wxStaticText(this, wxID_ANY, page->GetDesc().m_caption);
    wxFont font = title->GetFont();
    font.SetPointSize(10);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    title->SetFont(font);
    m_grid->Add(title, wxGBPosition(row, 0), wxGBSpan(1, 2), wxALL, 2);

    // A state the table lacks gets an empty look: no picture, no tooltip.
    const StateListViewItemTypeDesc& look = m_stateDescs[result.m_state];
    // A bitmap cannot be made from an invalid image, so that case gets an empty bitmap.
    auto* icon =
        new wxStaticBitmap(this, wxID_ANY, look.m_image.IsOk() ? wxBitmap(look.m_image) : wxBitmap());
    auto* message = new wxStaticText(this, wxID_ANY, result.m_message);
    icon->SetToolTip(look.m_name);
    m_grid->Add(icon, wxGBPosition(row + 1, 0), wxDefaultSpan, wxLEFT | wxBOTTOM, 5);
    m_grid->Add(message, wxGBPosition(row + 1, 1), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxLEFT | wxBOTTOM,
                5);
    m_nextRow = row + 2;
    // The new controls raise the sizer's minimum size, so the page is fitted again after each
    // entry.
    GetSizer()->SetSizeHints(this);
}

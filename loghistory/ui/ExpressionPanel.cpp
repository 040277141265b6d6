// The editor of the expression library.
#include "loghistory/ui/ExpressionPanel.h"

#include "common/Logger.h"
#include "loghistory/ExpressionSQL.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/windowid.h>

namespace {
// Drawn once at start, in this order; both pages' name combos share the first.
const int kComboId = wxIdManager::ReserveId();
const int kValidBtt = wxIdManager::ReserveId();
const int kSaveBtt = wxIdManager::ReserveId();
const int kDelexpr = wxIdManager::ReserveId();
const int kSymbols = wxIdManager::ReserveId();
const int kAddsymb = wxIdManager::ReserveId();

// Collects the "name" value of the entries in the order given. An entry without that key is
// skipped, so the result can be shorter than the input.
wxArrayString namesOf(const ExpressionSQL::EntryList& entries)
{
    wxArrayString names;
    for (const StringHash& entry : entries)
    {
        auto found = entry.find("name");
        if (found != entry.end())
            names.Add(found->second);
    }
    return names;
}

// Replaces the whole list. Names are appended as they arrive; the sorting comes from the wxCB_SORT
// style that buildRows gives the combo.
void fillSorted(wxComboBox* combo, const wxArrayString& names)
{
    combo->Clear();
    for (const wxString& n : names)
        combo->Append(n);
}

// A wx dialog rather than the toolkit's own, so that it is an ordinary modal window of this program.
void showBox(wxWindow* parent, const wxString& text, const wxString& caption, long style)
{
    wxGenericMessageDialog box(parent, text, caption, style);
    box.ShowModal();
}

// Returns the first row whose text equals the name regardless of case, so "rpm" finds "RPM".
// OnSave uses it to avoid listing a name twice, OnDelete to find the row to remove.
int findNoCase(wxComboBox* combo, const wxString& name)
{
    for (unsigned i = 0; i < combo->GetCount(); ++i)
        if (combo->GetString(i).IsSameAs(name, false))
            return static_cast<int>(i);
    return wxNOT_FOUND;
}
} // namespace

// The ids are local to this source file; this getter and the ones below let other code address the
// controls by id.
int ExpressionPanel::idComboId()
{
    return kComboId;
}
int ExpressionPanel::idValidBtt()
{
    return kValidBtt;
}
int ExpressionPanel::idSaveBtt()
{
    return kSaveBtt;
}
int ExpressionPanel::idDelexpr()
{
    return kDelexpr;
}
int ExpressionPanel::idSymbols()
{
    return kSymbols;
}
int ExpressionPanel::idAddsymb()
{
    return kAddsymb;
}

PageBase::PageBase(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                   const wxString& name)
    : wxPanel(parent, id, pos, size, style, name)
{
    // The combo does not exist yet: buildRows creates it later with this id, and its command
    // events travel up from the child to the page. Each page binds on itself, so the id shared by
    // both pages does not mix their events.
    Bind(wxEVT_COMBOBOX, &PageBase::OnComboSelected, this, kComboId);
}

// Creates the controls that both pages have in common, as three rows of label and field. It has to
// run before refreshCombo, showEntry or the panel's button handlers, which use the three member
// pointers without a null check.
void PageBase::buildRows(const wxString& nameLabel, const wxString& formulaLabel)
{
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, nameLabel), 0, wxALL, 5);
    m_nameCombo = new wxComboBox(this, kComboId, "", wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_DROPDOWN | wxCB_SORT);
    grid->Add(m_nameCombo, 1, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, formulaLabel), 0, wxALL, 5);
    m_expressionText = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                      wxTE_MULTILINE | wxTE_PROCESS_ENTER);
    grid->Add(m_expressionText, 1, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_ANY, "Used by"), 0, wxALL, 5);
    m_usedByText = new wxTextCtrl(this, wxID_ANY, "");
    grid->Add(m_usedByText, 1, wxEXPAND | wxALL, 5);
    // Column 1 holds the fields and row 1 the formula, both counted from 0, so extra space goes to
    // the formula editor.
    grid->AddGrowableCol(1);
    grid->AddGrowableRow(1);
    SetSizer(grid);
    grid->Fit(this);
    grid->SetSizeHints(this);
}

void PageBase::showEntry(bool found, const wxString& formula, const wxString& usedBy)
{
    if (!found)
        return;
    m_expressionText->SetValue(formula);
    m_usedByText->SetValue(usedBy);
}

FilterPage::FilterPage(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name)
    : PageBase(parent, id, pos, size, style, name)
{
    // Called here and not in the PageBase constructor, where virtual calls would not reach this
    // class's overrides. buildGUI comes first because refreshCombo fills the combo it creates.
    buildGUI();
    refreshCombo();
}

void FilterPage::buildGUI()
{
    buildRows("Filter name", "Filter expression");
}

void FilterPage::refreshCombo()
{
    fillSorted(m_nameCombo, namesOf(ExpressionSQL::getFilters(true, "")));
}

// Looks the entry up by the combo's text, not by its row, since the sorted list holds nothing but
// names.
void FilterPage::OnComboBox(wxCommandEvent&)
{
    wxString formula, usedBy;
    const bool found = ExpressionSQL::getFilterByName(m_nameCombo->GetValue(), formula, usedBy);
    showEntry(found, formula, usedBy);
}

ExpressionPage::ExpressionPage(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
    : PageBase(parent, id, pos, size, style, name)
{
    // The same order as in FilterPage: the combo must exist before it is filled.
    buildGUI();
    refreshCombo();
}

void ExpressionPage::buildGUI()
{
    buildRows("Expression name", "Expression");
}

void ExpressionPage::refreshCombo()
{
    fillSorted(m_nameCombo, namesOf(ExpressionSQL::getExpressions(true, "")));
}

// Works like the filter page's handler, but also writes the used-by list to the log in red. When
// the lookup fails, the logged value is empty and the text boxes stay as they were.
void ExpressionPage::OnComboBox(wxCommandEvent&)
{
    wxString formula, usedBy;
    const bool found = ExpressionSQL::getExpressionByName(m_nameCombo->GetValue(), formula, usedBy);
    Logger::setTextAttrib(Logger::attribFromRgb(255, 0, 0));
    Logger::log(LOG_MESSAGE, "usedby = " + (found ? usedBy : wxString()));
    showEntry(found, formula, usedBy);
}

ExpressionPanel::ExpressionPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& name)
    : wxPanel(parent, id, pos, size, style, name)
{
    m_notebook = new wxNotebook(this, wxID_ANY);
    // The pages are children of the notebook, while the symbol row and the buttons belong to the
    // panel, so one set of buttons serves whichever page is selected.
    m_filterPage =
        new FilterPage(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    m_expressionPage =
        new ExpressionPage(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    // The order matters: selectedPage and OnSave take tab 0 for the filters and any other index
    // for the expressions.
    m_notebook->AddPage(m_filterPage, "Filters", true);
    m_notebook->AddPage(m_expressionPage, "Expressions", false);

    auto* label = new wxStaticText(this, wxID_ANY, "Available symbols:");
    // Read once during construction; none of the panel's methods refills this list later.
    const wxArrayString symbols = ExpressionSQL::getSymbols();
    // Being read-only, the combo yields either a listed symbol or an empty text, and OnAdd checks
    // for the latter.
    m_symbolCombo = new wxComboBox(this, kSymbols, "", wxDefaultPosition, wxDefaultSize, symbols,
                                   wxCB_READONLY | wxCB_SORT);
    auto* add = new wxButton(this, kAddsymb, "Add to editor");
    auto* validate = new wxButton(this, kValidBtt, "Validate");
    auto* save = new wxButton(this, kSaveBtt, "Save");
    auto* remove = new wxButton(this, kDelexpr, "Delete");

    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* symbolRow = new wxBoxSizer(wxHORIZONTAL);
    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    symbolRow->Add(label, 0, wxEXPAND | wxALL, 5);
    symbolRow->Add(m_symbolCombo, 0, wxEXPAND | wxALL, 5);
    symbolRow->Add(add, 0, wxALL, 5);
    buttonRow->Add(validate, 0, wxEXPAND | wxALL, 5);
    buttonRow->Add(save, 0, wxEXPAND | wxALL, 5);
    buttonRow->Add(remove, 0, wxEXPAND | wxALL, 5);
    main->Add(m_notebook, 1, wxEXPAND | wxALL, 5);
    main->Add(symbolRow, 0, wxEXPAND | wxALL, 5);
    main->Add(buttonRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(main);
    main->Fit(this);
    main->SetSizeHints(this);

    // Button clicks are command events and travel up to the parent, so binding on the panel by id
    // is enough and the buttons need not be kept as members.
    Bind(wxEVT_BUTTON, &ExpressionPanel::OnValidate, this, kValidBtt);
    Bind(wxEVT_BUTTON, &ExpressionPanel::OnSave, this, kSaveBtt);
    Bind(wxEVT_BUTTON, &ExpressionPanel::OnAdd, this, kAddsymb);
    Bind(wxEVT_BUTTON, &ExpressionPanel::OnDelete, this, kDelexpr);
}

// Any index other than 0, including wxNOT_FOUND, gives the expression page. The casts are needed
// because the two page pointers have no common type for the conditional operator.
PageBase* ExpressionPanel::selectedPage() const
{
    return m_notebook->GetSelection() == 0 ? static_cast<PageBase*>(m_filterPage)
                                           : static_cast<PageBase*>(m_expressionPage);
}

void ExpressionPanel::OnValidate(wxCommandEvent& event)
{
    event.Skip();
}

// Stores the text of the selected page under the name in its combo, which may be typed or chosen.
// Each way out shows a box: no name, a failed save, or success. The name list changes only after
// success.
void ExpressionPanel::OnSave(wxCommandEvent& event)
{
    // Lets the click go on to handlers further up once this one returns, early returns included.
    event.Skip();
    const bool expressionPage = m_notebook->GetSelection() != 0;
    PageBase* page = selectedPage();
    const wxString name = page->m_nameCombo->GetValue();
    const wxString usedBy = page->m_usedByText->GetValue();
    if (name.empty())
    {
        showBox(this, "Enter a name first", "Error", wxOK | wxICON_WARNING);
        return;
    }
    const wxString formula = page->m_expressionText->GetValue();
    const bool saved = expressionPage ? ExpressionSQL::saveExpression(name, formula, usedBy)
                                      : ExpressionSQL::saveFilter(name, formula, usedBy);
    if (!saved)
    {
        showBox(this, expressionPage ? "Expression has not been saved" : "Filter has not been saved", "Error",
                wxOK | wxICON_ERROR);
        return;
    }
    showBox(this, (expressionPage ? "Expression has been saved as " : "Filter has been saved as ") + name,
            "Information", wxOK | wxICON_INFORMATION);
    // Saving a name that is already listed adds no row, even if the case differs: with "Speed" in
    // the list, saving "speed" leaves the list as it is.
    if (findNoCase(page->m_nameCombo, name) == wxNOT_FOUND)
        page->m_nameCombo->Append(name);
}

void ExpressionPanel::OnAdd(wxCommandEvent& event)
{
    event.Skip();
    const wxString symbol = m_symbolCombo->GetValue();
    if (symbol.empty())
        return;
    // Inserts at the insertion point of the selected page's formula, so the rest of the formula
    // stays.
    selectedPage()->m_expressionText->WriteText(symbol);
}

// Removes the entry from the store first and from the list only if that worked, so the list does
// not lose a name the store still has. The formula and used-by boxes keep their text.
void ExpressionPanel::OnDelete(wxCommandEvent& event)
{
    event.Skip();
    PageBase* page = selectedPage();
    const wxString name = page->m_nameCombo->GetValue();
    if (name.empty())
    {
        showBox(this, "Select a name first", "Error", wxOK | wxICON_WARNING);
        return;
    }
    // The outcome is read from getLastError, so that check has to follow this call directly.
    ExpressionSQL::deleteExpression(name);
    // The store has shown why it failed; the entry is still there, so the name stays listed.
    if (!ExpressionSQL::getLastError().empty())
        return;
    // A typed name can differ in case from its row or have no row at all; in the second case the
    // list stays unchanged.
    const int item = findNoCase(page->m_nameCombo, name);
    if (item != wxNOT_FOUND)
        page->m_nameCombo->Delete(static_cast<unsigned>(item));
}

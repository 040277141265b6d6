/*
 * Builds a form of three drop-down lists and a title field and passes its entries to the gauge
 * descriptor store. The symbol list comes from the store's ECU description and is rebuilt when the
 * filter or the hidden box changes; types and groups are read once, in the constructor. Picking or
 * typing in a list leads to UpdateCreate, whose verdict on the button also decides whether
 * OnCreate goes on to CreateType. Without a store the lists stay empty and nothing can be created.
 */
#include "descriptors/ui/NewGaugeDescriptorDialog.h"

#include "common/Logger.h"
#include "common/ui/HelpUtil.h"
#include "common/ui/ProgramIcon.h"
#include "data/symbols/Symbol.h"
#include "data/symbols/SymbolMgr.h"
#include "descriptors/ui/DescEditorPrompter.h"
#include "parsers/MTConfigData.h"
#include "widgets/GaugeProperties.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

NewGaugeDescriptorDialog::NewGaugeDescriptorDialog(wxWindow* parent, GaugeDescManager* store)
    : wxFrame(parent, wxID_ANY, "Create symbol descriptor"), m_store(store)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DFACE));
    setProgramIcon(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto label = [this, sizer](const wxString& text) {
        sizer->Add(new wxStaticText(this, wxID_ANY, text), 0, wxLEFT | wxRIGHT, 5);
    };
    sizer->AddSpacer(15);
    label("1. Available symbols:");
    m_symbols = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxArrayString(),
                               wxCB_READONLY | wxCB_SORT);
    sizer->Add(m_symbols, 0, wxEXPAND | wxALL, 5);
    const wxString modes[] = {"All", "With descriptor", "Without descriptor"};
    m_filterBox = new wxRadioBox(this, 3, "Show Symbols", wxDefaultPosition, wxDefaultSize, 3, modes, 1,
                                 wxRA_SPECIFY_ROWS);
    // Matches the initial m_mode of 1, so the box and the first FillSymbolList agree.
    m_filterBox->SetSelection(1);
    sizer->Add(m_filterBox, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    m_hiddenBox = new wxCheckBox(this, 2, "Show hidden symbols.");
    sizer->Add(m_hiddenBox, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    sizer->AddSpacer(10);
    label("2. Select a symbol group:");
    m_groups = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxArrayString(),
                              wxCB_READONLY | wxCB_SORT);
    sizer->Add(m_groups, 0, wxEXPAND | wxALL, 5);
    sizer->AddSpacer(10);
    label("3. Gauge Descriptor types:");
    // Not read-only, unlike the other two lists: a type the store does not list yet can be typed
    // in.
    m_types = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxArrayString(),
                             wxCB_DROPDOWN | wxCB_SORT);
    sizer->Add(m_types, 0, wxEXPAND | wxALL, 5);
    sizer->AddSpacer(10);
    label("4. Symbol title:");
    m_title = new wxTextCtrl(this, wxID_ANY);
    sizer->Add(m_title, 0, wxEXPAND | wxALL, 5);
    sizer->AddSpacer(15);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_create = new wxButton(this, 0, "Create");
    auto* close = new wxButton(this, 1, "Close");
    buttons->Add(m_create, 0, wxALL, 5);
    buttons->Add(close, 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);

    m_create->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCreate(); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    m_filterBox->Bind(wxEVT_RADIOBOX, [this](wxCommandEvent& event) { SetFilter(event.GetInt()); });
    m_hiddenBox->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) { SetShowHidden(event.GetInt() != 0); });
    // Typed text changes a list's value without a selection event, so both events are bound.
    for (wxComboBox* list : {m_symbols, m_groups, m_types})
    {
        list->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { UpdateCreate(); });
        list->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateCreate(); });
    }
    Bind(
        wxEVT_MENU, [](wxCommandEvent&) { HelpUtil::showHelp("Add new symbol descriptor"); }, wxID_HELP);
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, wxID_HELP);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));

    // The fills need all three lists to exist, since FillSymbolList ends in UpdateCreate, which
    // reads them all. They run before the sizer is fitted, so the frame's size takes the entries
    // into account.
    FillSymbolList();
    FillTypeList();
    FillGroupList();
    SetSizerAndFit(sizer);
    sizer->SetSizeHints(this);
    UpdateCreate();
}

// Applies the hidden filter and the descriptor filter to one symbol. With m_mode 1 a name missing
// from `described` is dropped, with 2 a name found there is dropped, with 0 `found` plays no part.
// The names are compared with case.
void NewGaugeDescriptorDialog::addSymbol(const Symbol& symbol, const wxString& name, wxArrayString& shown,
                                         const wxArrayString& described) const
{
    const bool found = described.Index(name, true) != wxNOT_FOUND;
    if (!m_showHidden && symbol.m_hidden)
        return;
    if ((m_mode == 1 && !found) || (m_mode == 2 && found))
        return;
    shown.Add(name);
}

bool NewGaugeDescriptorDialog::FillSymbolList()
{
    MTConfigData* description = m_store ? m_store->getMTConfigData() : nullptr;
    if (!description)
    {
        UpdateCreate();
        return false;
    }
    SymbolMgr& symbols = description->getSymbolMgr();
    wxArrayString shown;
    // Without this table the symbols of getExpTable are left out too: the list ends up empty and
    // the result is still true.
    if (const SymbolTable* scalars = symbols.getScalarTable(1))
    {
        wxArrayString described;
        // Mode 0 never looks at the described names, so the store is not asked for them.
        if (m_mode != 0)
        {
            SymbolGaugeDescArray descs;
            m_store->GetSymbolDescs(descs);
            for (size_t i = 0; i < descs.GetCount(); ++i)
                described.Add(descs[i].m_symbolName);
        }
        for (const auto& [name, symbol] : *scalars)
            if (symbol)
                addSymbol(*symbol, name, shown, described);
        for (const auto& [name, symbol] : symbols.getExpTable())
            if (symbol)
                addSymbol(*symbol, name, shown, described);
    }
    Logger::logf(LOG_MESSAGE, "arr.size = %d", static_cast<int>(shown.GetCount()));
    m_symbols->Clear();
    m_symbols->Append(shown);
    if (!m_symbols->IsListEmpty())
        m_symbols->SetSelection(0);
    // Selecting an entry from code sends no selection event, so the button is updated by hand.
    UpdateCreate();
    return true;
}

// Appends without clearing, so a second call would list the types twice. Nothing is preselected:
// the type starts empty and Create stays disabled until one is entered.
bool NewGaugeDescriptorDialog::FillTypeList()
{
    wxArrayString types;
    if (m_store)
        m_store->GetTypeList(types);
    m_types->Append(types);
    return true;
}

// Appends without clearing, like FillTypeList, but preselects the first group in sorted order.
bool NewGaugeDescriptorDialog::FillGroupList()
{
    wxArrayString groups;
    if (m_store)
        m_store->GetSymbolGroupList(groups);
    m_groups->Append(groups);
    if (!m_groups->IsListEmpty())
        m_groups->SetSelection(0);
    return true;
}

// Serves the radio box and direct callers alike; a mode outside 0 to 2 changes nothing. Setting
// the box from code sends no event, so this does not call itself again.
void NewGaugeDescriptorDialog::SetFilter(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    m_mode = mode;
    m_filterBox->SetSelection(mode);
    FillSymbolList();
}

void NewGaugeDescriptorDialog::SetShowHidden(bool show)
{
    m_showHidden = show;
    m_hiddenBox->SetValue(show);
    FillSymbolList();
}

void NewGaugeDescriptorDialog::UpdateCreate()
{
    if (m_create)
        m_create->Enable(!m_symbols->GetValue().empty() && !m_types->GetValue().empty() &&
                         !m_groups->GetValue().empty());
}

// Empty entries are not checked here; OnCreate does that through the button's state. The title may
// be empty.
bool NewGaugeDescriptorDialog::CreateType()
{
    return m_store && m_store->AddSymbolDesc(m_symbols->GetValue(), m_types->GetValue(), m_title->GetValue(),
                                             m_groups->GetValue());
}

// The frame stays open after success and after failure, with the entries kept, so that the user
// can correct them or go on with another symbol.
void NewGaugeDescriptorDialog::OnCreate()
{
    if (!m_create->IsEnabled())
        return;
    if (CreateType())
    {
        DescEditorPrompter::Get().Ask(this, "The new descriptor has been created.", wxMessageBoxCaptionStr,
                                      wxOK | wxCENTRE);
        return;
    }
    wxString text = "An error occured while creating new type.";
    if (m_store && m_store->m_lastErrorCode == 19)
        text += "\nMaybe the symbol name is alredy exists.";
    DescEditorPrompter::Get().Ask(this, text, "Error", wxOK | wxCENTRE);
}

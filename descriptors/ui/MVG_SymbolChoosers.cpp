/*
 * Implements two form fields that show their choice in a label and take a new one by button. A
 * first display goes through SetSymbol and ends in a plain style update, while a user's choice
 * goes through SetSymbolName or SetDescId and ends in a change report to the form. The symbol
 * chooser lets the surrounding symbol panel refuse a name. The descriptor chooser holds an id,
 * with -1 for the default, and offers the descriptors whose type fits the symbol the panel
 * currently names.
 */
#include "descriptors/ui/MVG_SymbolChoosers.h"

#include "common/Logger.h"
#include "common/TextChars.h"
#include "descriptors/ui/MVG_DescEditor.h"
#include "descriptors/ui/MVG_DescManager.h"
#include "widgets/GaugeProperties.h"
#include "widgets/QUORGaugeDesc.h"
#include "widgets/QuorWidgetBase.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <memory>

namespace {

// Serves as the label's first text, as the validator's null text and as the title of an id without
// descriptor. These uses must stay the same text, because OpenDescEditor asks IsNull whether the
// default is showing.
constexpr const char* kDefaultText = "DEFAULT";

// Reduces a null entry, an absent key and a null value to the same empty text, so callers can
// compare the result without checks of their own.
wxString EntryText(const wxVariantHash* entry, const wxString& key)
{
    if (!entry)
        return wxString();
    const auto it = entry->find(key);
    return it == entry->end() || it->second.IsNull() ? wxString() : it->second.MakeString();
}

/// The chooser's look: a bordered read-only label filled like an input field.
void StyleLabel(wxStaticText* label)
{
    label->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
}

} // namespace

// ---- MVG_SymbolChooserPanel ----

wxIMPLEMENT_DYNAMIC_CLASS(MVG_SymbolChooserPanel, SymbolChooserPanel);

MVG_SymbolChooserPanel::MVG_SymbolChooserPanel(wxWindow* parent, GaugeDescManager* manager)
    : SymbolChooserPanel(parent, manager)
{
    StyleLabel(m_label);
    // Every shown name differs from the reference text, so each choice the user makes counts as a change.
    CreateValidator(m_label, "a", "NULL", false);
}

// Sets the name directly instead of calling SetSymbolName, because showing a stored entry must
// neither ask the parent panel nor report a change. A flag skips the title lookup and shows its
// name.
void MVG_SymbolChooserPanel::SetSymbol(const wxVariantHash* entry)
{
    const wxString name = EntryText(entry, "name");
    wxString shown;
    if (EntryText(entry, "type") == "flag")
        shown = name;
    else if (m_gaugeDescMgr)
        shown = m_gaugeDescMgr->GetGaugeSymbolTitle(name);
    m_symbolName = name;
    m_label->SetLabel(shown);
    UpdateSize();
    SetStyleEx();
}

void MVG_SymbolChooserPanel::SetSymbolName(const wxString& name, bool notify)
{
    // The panel is asked before anything is altered, so a refused name leaves both the stored name
    // and the label as they were. Under another kind of parent every name is accepted.
    if (auto* panel = dynamic_cast<SymbolPanel*>(GetParent()))
        if (!panel->SetSymbolName(name))
            return;
    m_symbolName = name;
    const wxString title = m_gaugeDescMgr ? m_gaugeDescMgr->GetGaugeSymbolTitle(name) : wxString();
    // A name for which the manager has no title is shown as it is, so the label does not turn
    // blank.
    m_label->SetLabel(title.empty() ? name : title);
    UpdateSize();
    if (notify)
        DoOnUpdated(true);
    else
        SetStyleEx();
}

// ---- MVG_SymbolDescChooserPanel ----

wxIMPLEMENT_DYNAMIC_CLASS(MVG_SymbolDescChooserPanel, wxPanelWithCtrlExBase);

MVG_SymbolDescChooserPanel::MVG_SymbolDescChooserPanel(wxWindow* parent, MVG_DescManager* model)
    : wxPanelWithCtrlExBase(parent, wxID_ANY), m_model(model)
{
    // Automatic resizing is off, so the label keeps the width the sizer gives it when a longer or
    // shorter title is set.
    m_label = new wxStaticText(this, wxID_ANY, kDefaultText, wxDefaultPosition, wxDefaultSize,
                               wxBORDER_SIMPLE | wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_label->SetName("descriptor");
    StyleLabel(m_label);
    CreateValidator(m_label, wxString(), kDefaultText, false);
    wxButton* popup =
        MVG_Button(this, "settings-16.png", TextChars::fromUtf8("\xE2\x96\xBE"), "choose", ID_POPUP);
    popup->SetToolTip("Choose the gauge descriptor");
    wxButton* editor =
        MVG_Button(this, "edit-14.png", TextChars::fromUtf8("\xE2\x9C\x8E"), "edit", ID_EDITOR);
    editor->SetToolTip("Edit the gauge descriptor");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_label, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM, 2);
    row->Add(popup, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 2);
    row->Add(editor, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 2);
    SetSizerAndFit(row);
    // Bound on the buttons themselves: the symbol panel's own controls may carry the same small ids.
    popup->Bind(wxEVT_BUTTON, &MVG_SymbolDescChooserPanel::OnButton, this);
    editor->Bind(wxEVT_BUTTON, &MVG_SymbolDescChooserPanel::OnButton, this);
}

MVG_SymbolDescChooserPanel::~MVG_SymbolDescChooserPanel()
{
    // Menu item ids are reserved from wxWidgets, so the last menu's ids have to be given back when
    // the chooser goes.
    ForgetMenu();
}

// An id that no descriptor has shows "DEFAULT" but is still kept. With a stored 12 and no
// descriptor 12, the label reads "DEFAULT" while GetValue returns 12, so merely displaying an
// entry does not lose its reference.
void MVG_SymbolDescChooserPanel::SetSymbol(wxVariantHash* entry)
{
    m_entry = entry;
    wxString shown = kDefaultText;
    if (entry)
    {
        const auto it = entry->find("gaugedesc_id");
        if (it != entry->end() && !it->second.IsNull())
        {
            m_descId = static_cast<int>(MVG_LongOf(*entry, "gaugedesc_id", -1));
            shown = GetDescTitle(m_descId);
        }
    }
    CCCV_ChangeValue(shown);
    SetStyleEx();
}

// Walks the store's list in order, skipping null pointers, and returns the first match. The
// descriptor stays the store's property; null also results when the model or its manager is not
// there.
QUORGaugeDesc* MVG_SymbolDescChooserPanel::FindDesc(int id) const
{
    GaugeDescManager* descs = m_model ? m_model->GaugeDescs() : nullptr;
    if (!descs)
        return nullptr;
    for (QUORGaugeDesc* desc : descs->m_gaugeDescs)
        if (desc && MVG_LongOf(*desc, "id", -1) == id)
            return desc;
    return nullptr;
}

wxString MVG_SymbolDescChooserPanel::GetDescTitle(int id) const
{
    const QUORGaugeDesc* desc = FindDesc(id);
    return desc ? desc->GetName() : wxString(kDefaultText);
}

wxString MVG_SymbolDescChooserPanel::GetLabelText() const
{
    // The default constructor needed for dynamic creation leaves the label null, hence the test.
    return m_label ? m_label->GetLabel() : wxString();
}

// The id is set before the change is reported, so a listener that calls GetValue at once reads the
// new choice.
void MVG_SymbolDescChooserPanel::SetDescId(int id)
{
    m_descId = id;
    CCCV_ChangeValue(GetDescTitle(id));
    DoOnUpdated(true);
}

// A null value becomes -1, which GetValue turns back into null. The value takes the route of a
// user's choice, so the field is marked modified and the parent is told.
void MVG_SymbolDescChooserPanel::SetValue(const wxVariant& value)
{
    SetDescId(value.IsNull() ? -1 : static_cast<int>(value.GetLong()));
}

wxVariant MVG_SymbolDescChooserPanel::GetValue()
{
    if (m_descId == -1)
        return wxVariant();
    return wxVariant(static_cast<long>(m_descId));
}

const wxVariantHash* MVG_SymbolDescChooserPanel::CurrentEntry() const
{
    // The lane's entries move in memory when entries are added: the symbol panel looks its own up by id.
    if (auto* panel = dynamic_cast<SymbolPanel*>(GetParent()))
        return panel->Entry();
    // The pointer given to SetSymbol is used only when the parent is no symbol panel; its owner
    // must then keep the entry in place.
    return m_entry;
}

// The map's keys are the only record of the reserved ids, so they are released before the map is
// cleared. The former menu must no longer be in use, since wxWidgets may hand the same ids out
// again.
void MVG_SymbolDescChooserPanel::ForgetMenu()
{
    for (const auto& item : m_menuMap)
        wxWindow::UnreserveControlId(item.first);
    m_menuMap.clear();
}

// Offers only descriptors of the symbol's type. If the store holds descriptors of types A, B and A
// and the symbol has type A, the menu gets two items, in that order. Without a descriptor manager
// the menu is empty.
wxMenu* MVG_SymbolDescChooserPanel::BuildMenu()
{
    ForgetMenu();
    auto* menu = new wxMenu();
    GaugeDescManager* descs = m_model ? m_model->GaugeDescs() : nullptr;
    if (!descs)
        return menu;
    wxString name = EntryText(CurrentEntry(), "name");
    // A name chosen in the form and not applied yet decides already.
    if (auto* panel = dynamic_cast<SymbolPanel*>(GetParent()))
        name = panel->SymbolName();
    const wxString type = descs->GetGaugeSymbolType(name);
    for (QUORGaugeDesc* desc : descs->m_gaugeDescs)
    {
        if (!desc || desc->GetType() != type)
            continue;
        // A freshly reserved id per item keeps the menu clear of the small fixed ids of the form's
        // buttons. The map leads from it back to the descriptor.
        const int itemId = wxWindow::NewControlId();
        const int descId = static_cast<int>(MVG_LongOf(*desc, "id", -1));
        // Check items, not radio ones: a radio group always marks one, and with "DEFAULT" none is chosen.
        menu->AppendCheckItem(itemId, desc->GetName(), wxEmptyString);
        m_menuMap[itemId] = descId;
        if (descId == m_descId)
            menu->Check(itemId, true);
        // Bound on the menu, so the handler goes with it.
        menu->Bind(wxEVT_MENU, &MVG_SymbolDescChooserPanel::OnPopupMenuSelectSymbol, this, itemId);
    }
    return menu;
}

// An id that is not in the current map, such as one from an earlier menu, changes nothing.
void MVG_SymbolDescChooserPanel::SelectMenuItem(int id)
{
    const auto it = m_menuMap.find(id);
    if (it != m_menuMap.end())
        SetDescId(it->second);
}

void MVG_SymbolDescChooserPanel::OnPopupMenuSelectSymbol(wxCommandEvent& event)
{
    SelectMenuItem(event.GetId());
}

void MVG_SymbolDescChooserPanel::OnButton(wxCommandEvent& event)
{
    if (event.GetId() == ID_POPUP)
    {
        // PopupMenu returns only once the menu is closed, so the menu can be destroyed at the end
        // of this block. The id map stays filled until the next build.
        std::unique_ptr<wxMenu> menu(BuildMenu());
        PopupMenu(menu.get());
    }
    else if (event.GetId() == ID_EDITOR)
        OpenDescEditor();
}

void MVG_SymbolDescChooserPanel::OpenDescEditor()
{
    QuorWidgetBase* graph = m_model ? m_model->GetQuorWidgetBase() : nullptr;
    if (!graph)
        return;
    int id = m_descId;
    // What the label shows decides here, not the stored id: an id without descriptor shows
    // "DEFAULT" and so also leads to the symbol's default descriptor.
    if (IsNull())
    {
        // The default of the symbol as stored, not of a name chosen and not yet applied.
        GaugeDescManager* descs = m_model->GaugeDescs();
        const wxVariant found =
            descs ? descs->GetGaugeDescFieldBySymbolName(EntryText(CurrentEntry(), "name"), "descriptors.id")
                  : wxVariant();
        long number = 0;
        // The lookup result is read as text. "17" gives 17; a null result or text that is no
        // number gives 0.
        id = !found.IsNull() && found.MakeString().ToLong(&number) ? static_cast<int>(number) : 0;
    }
    QUORGaugeDesc* desc = FindDesc(id);
    Logger::logf(0, "curr_gd=%p", static_cast<void*>(desc));
    graph->ShowDescEditor(desc);
    LOG_HERE(wxString());
}

#include "dialogs/core/SymbolChooserPanel.h"

#include "common/EditorEvents.h"
#include "descriptors/FlagDescStore.h"
#include "dialogs/core/DialogLook.h"
#include "drawing/DrawHelper.h"
#include "widgets/GaugeProperties.h"

#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <memory>

wxIMPLEMENT_DYNAMIC_CLASS(SymbolChooserPanel, wxPanelWithCtrlExBase);

SymbolChooserPanel::SymbolChooserPanel(wxWindow* parent, GaugeDescManager* store)
    : wxPanelWithCtrlExBase(parent, wxID_ANY), m_gaugeDescMgr(store)
{
    m_label = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxBORDER_SIMPLE | wxST_NO_AUTORESIZE);
    wxBitmap settings = DrawHelper::GetBitmap("settings-16.png");
    if (!settings.IsOk())
        settings = wxBitmap(16, 16);
    auto* button = new wxBitmapButton(this, 0, settings);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_label, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM, 2);
    sizer->Add(button, 0, wxLEFT | wxTOP | wxBOTTOM, 2);
    SetSizerAndFit(sizer);
    Bind(wxEVT_SIZE, &SymbolChooserPanel::OnSize, this);
    button->Bind(wxEVT_BUTTON, &SymbolChooserPanel::OnButton, this);
}

void SymbolChooserPanel::SetValue(const wxVariant& value)
{
    SetSymbolName(value.IsNull() ? wxString() : value.GetString(), false);
}

void SymbolChooserPanel::SetSymbolName(const wxString& name, bool notify)
{
    m_symbolName = name;
    if (!m_label)
        return;
    const wxString title = m_gaugeDescMgr ? m_gaugeDescMgr->GetGaugeSymbolTitle(name) : wxString();
    m_label->SetLabel(title.empty() ? name : title);
    UpdateSize();
    if (!notify || !GetParent())
        return;
    wxCommandEvent changed(EditorValueChangedEvent, GetId());
    changed.SetInt(1);
    changed.SetExtraLong(1);
    changed.SetEventObject(this);
    GetParent()->GetEventHandler()->AddPendingEvent(changed);
}

wxString SymbolChooserPanel::GetLabelText() const
{
    return m_label ? m_label->GetLabel() : wxString();
}

void SymbolChooserPanel::OnSize(wxSizeEvent& event)
{
    event.Skip();
    UpdateSize();
}

void SymbolChooserPanel::UpdateSize()
{
    if (!m_label || !GetSizer())
        return;
    const wxSize text = m_label->GetTextExtent(m_label->GetLabel());
    m_label->SetMinSize(wxSize(text.x + 10, text.y + 3));
    GetSizer()->Layout();
    const wxSize fit = GetSizer()->GetMinSize();
    SetMinSize(fit);
    const wxSize now = GetSize();
    if (now.x < fit.x || now.y < fit.y)
        SetSize(std::max(now.x, fit.x), std::max(now.y, fit.y));
}

int SymbolChooserPanel::addItem(wxMenu* menu, const wxString& text, const wxString& name,
                                std::vector<int>* columns)
{
    const size_t count = menu->GetMenuItemCount();
    if (count % DialogLook::MenuColumnItems == 0)
    {
        if (count > 0)
            menu->Break();
        if (columns)
            columns->push_back(0);
    }
    if (columns)
        ++columns->back();
    const int id = wxNewId();
    menu->AppendCheckItem(id, text);
    m_menuSymbols[id] = name;
    menu->Bind(wxEVT_MENU, &SymbolChooserPanel::OnPopupMenuSelectSymbol, this, id);
    return id;
}

wxMenu* SymbolChooserPanel::buildMenu(std::map<wxString, std::vector<int>>* columns)
{
    m_menuSymbols.clear();
    auto* menu = new wxMenu();
    if (!m_gaugeDescMgr)
        return menu;
    const wxString shown = GetLabelText();
    int marked = 0;
    wxSortedArrayString groups;
    m_gaugeDescMgr->GetSymbolGroupListM(groups);
    for (const wxString& group : groups)
    {
        auto* sub = new wxMenu();
        SymbolGaugeDescArray descs;
        m_gaugeDescMgr->GetSymbolDescs(group, descs);
        std::vector<int>* cols = columns ? &(*columns)[group] : nullptr;
        for (size_t k = 0; k < descs.GetCount(); ++k)
        {
            const SymbolGaugeDesc& desc = descs[k];
            // A symbol without a title is listed, like the label shows it, by its name.
            const wxString text = desc.m_title.empty() ? desc.m_symbolName : desc.m_title;
            const int id = addItem(sub, text, desc.m_symbolName, cols);
            if (text == shown)
                marked = id;
        }
        menu->AppendSubMenu(sub, group);
    }

    auto* flags = new wxMenu();
    std::map<wxString, wxMenu*> flagGroups;
    if (QuorFlagDescManager* store = m_gaugeDescMgr->m_flagDescs)
    {
        for (size_t g = 0; g < store->m_flagGroups.GetCount(); ++g)
        {
            const wxVariantHash& group = store->m_flagGroups[g];
            auto title = group.find("title");
            const wxString text = title == group.end() ? wxString() : title->second.MakeString();
            auto* sub = new wxMenu();
            flags->AppendSubMenu(sub, text);
            flagGroups.emplace(text, sub);
        }
        QuorFlagDescArray all;
        store->GetAllDesc(all);
        std::vector<std::pair<wxString, wxString>> named;
        for (const QuorFlagDesc* flag : all)
            named.emplace_back(flag->GetText("name"), flag->GetText("group_title"));
        std::sort(named.begin(), named.end());
        for (const auto& [name, group] : named)
        {
            auto sub = flagGroups.find(group);
            if (sub == flagGroups.end())
                continue;
            const int id =
                addItem(sub->second, name, name, columns ? &(*columns)["Flags/" + group] : nullptr);
            if (name == shown)
                marked = id;
        }
    }
    menu->AppendSubMenu(flags, "Flags");
    if (marked)
        menu->Check(marked, true);
    return menu;
}

void SymbolChooserPanel::selectMenuItem(int id)
{
    auto found = m_menuSymbols.find(id);
    if (found == m_menuSymbols.end() || found->second == m_symbolName)
        return;
    SetSymbolName(found->second, true);
}

void SymbolChooserPanel::OnPopupMenuSelectSymbol(wxCommandEvent& event)
{
    selectMenuItem(event.GetId());
}

void SymbolChooserPanel::OnButton(wxCommandEvent&)
{
    std::unique_ptr<wxMenu> menu(buildMenu());
    PopupMenu(menu.get());
}

#include "descriptors/ui/MultiGaugeDescEditor.h"

#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "common/ui/ModalQueue.h"
#include "common/ui/SizerHelper.h"
#include "config/wxSqliteHelper.h"
#include "controls/ControlNullEx.h"
#include "descriptors/MultiSymbolGaugeDesc.h"
#include "descriptors/ui/DescEditorPrompter.h"
#include "descriptors/ui/MVG_DescEditor.h"
#include "dialogs/core/SymbolChooserPanel.h"
#include "widgets/QuorWidgetBase.h"

#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/// The field's number in the C notation; false for a text that is not wholly a number.
bool FieldNumber(wxTextCtrlNullEx* field, double& value)
{
    wxString text = field->wxTextCtrl::GetValue();
    text.Trim().Trim(false);
    return !text.empty() && text.ToCDouble(&value) && std::isfinite(value);
}

/// The text a column is written with: a null value gives the empty text.
wxString ColumnTextOf(const wxVariant& value)
{
    return value.IsNull() ? wxString() : value.MakeString();
}

/// A minimum or maximum field as the profile keeps it: null, or the number; false for any other text.
bool LimitValue(wxTextCtrlNullEx* field, wxVariant& value)
{
    if (field->IsNull())
    {
        value = wxVariant();
        return true;
    }
    double number = 0;
    if (!FieldNumber(field, number))
        return false;
    value = wxVariant(number);
    return true;
}

void ShowLimit(wxTextCtrlNullEx* field, const wxVariant& value)
{
    double number = 0;
    if (value.IsNull() || !value.Convert(&number))
        field->ChangeToNull();
    else
        field->ChangeValueEx(wxString::Format("%.3f", number), false);
    field->ResetChange(true);
}

/// The "id" of a list entry's record or a symbol row; -1 when it has none.
int RecordId(const wxVariantHash& record)
{
    const auto id = record.find("id");
    return id == record.end() || id->second.IsNull() ? -1 : static_cast<int>(id->second.GetLong());
}

const char* const EditorWarningTitle = "Differential gauge descriptor editor warning";

} // namespace

MultiGaugeDescEditor::MultiGaugeDescEditor(wxWindow* parent, const wxString& title,
                                           GaugeDescManager* gaugeDescMgr, MultiSymbolGaugeDescMgr* store,
                                           bool showProfiles, QuorWidgetBase* widget, bool showMinMax,
                                           int profileId)
    : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_showProfiles(showProfiles), m_showMinMax(showMinMax), m_widget(widget), m_gaugeDescMgr(gaugeDescMgr),
      m_store(store)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    Bind(wxEVT_BUTTON, &MultiGaugeDescEditor::OnButton, this, ID_SAVE_NEW, ID_OK);
    Bind(wxEVT_LISTBOX, &MultiGaugeDescEditor::OnProfListBox, this, ID_PROFILE_LIST);
    Bind(wxEVT_CLOSE_WINDOW, &MultiGaugeDescEditor::OnClose, this);
    if (m_store && !m_store->m_fileName.empty())
    {
        try
        {
            wxSqliteHelper::OpenConnection(m_database, m_store->m_fileName);
        }
        catch (const wxSQLite3Exception& e)
        {
            DescEditorPrompter::Error(nullptr, "The profile database cannot be opened:\n" + e.GetMessage());
        }
    }
    CreateStateStructDesc();
    m_rowBorder = 3;
    m_lastRow = 1;
    Show(BuildGUI(profileId));
}

MultiGaugeDescEditor::~MultiGaugeDescEditor()
{
    if (m_database.IsOpen())
        m_database.Close();
}

void MultiGaugeDescEditor::CreateStateStructDesc()
{
    m_fieldList.Empty();
    m_fieldList.Add(new GUIDescStructItem("symbol_name", GUIDESC_SYMBOL_NAME, "Symbol name"));
    // The colour keeps its column but is never shown or written here.
    m_fieldList.Add(new GUIDescStructItem("color", GUIDESC_COLOUR, "Color", wxString(), false));
    m_fieldList.Add(new GUIDescStructItem("custom_symbol_title", GUIDESC_TEXT, "Custom symbol title"));
}

bool MultiGaugeDescEditor::BuildGUI(int profileId)
{
    m_fixedProfileId = profileId;
    if (!m_store || m_store->m_profiles.empty())
        DescEditorPrompter::Get().Ask(
            nullptr, "Not found any profile!\nYou should open a log or quorcfg, or connect an ECU.",
            EditorWarningTitle, wxOK | wxICON_INFORMATION);
    m_profileList = new wxListBox(this, ID_PROFILE_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxLB_SORT | wxLB_EXTENDED | wxLB_NEEDED_SB);
    int toSelect = m_profileList->IsEmpty() ? -1 : 0;
    if (m_store)
        for (auto& entry : m_store->m_profiles)
        {
            wxVariantHash record;
            record["name"] = wxVariant(entry.second.GetName());
            record["id"] = wxVariant(static_cast<long>(entry.first));
            const int index =
                m_profileList->Append(entry.second.GetName(), new wxVariantHashClientData(record));
            if (profileId != -1 && entry.first == profileId)
                toSelect = index;
        }
    if (profileId == -1 && !m_profileList->IsEmpty())
        toSelect = 0;
    else if (profileId != -1 && toSelect >= 0)
        // Sorting may have moved the entry since it was added: find it by its record.
        for (unsigned i = 0; i < m_profileList->GetCount(); ++i)
        {
            auto* data = static_cast<wxVariantHashClientData*>(m_profileList->GetClientObject(i));
            if (data && RecordId(data->GetData()) == profileId)
                toSelect = static_cast<int>(i);
        }

    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    main->Add(line, 1, wxEXPAND);
    if (m_showProfiles)
    {
        auto* profiles = new wxStaticBoxSizer(wxVERTICAL, this, "Profiles");
        line->Add(profiles, 0, wxEXPAND | wxALL, 5);
        profiles->Add(m_profileList, 1, wxEXPAND | wxALL, 5);
        auto* column = new wxBoxSizer(wxVERTICAL);
        profiles->Add(column, 0, wxALL, 2);
        auto* newBox = new wxStaticBoxSizer(wxVERTICAL, this, "New profile");
        column->Add(newBox, 0, wxALL, 2);
        m_newProfileName = new wxTextCtrl(this, wxID_ANY, wxEmptyString);
        newBox->Add(m_newProfileName, 0, wxALL, 3);
        newBox->Add(new wxButton(this, ID_SAVE_NEW, "Save new"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
        column->Add(new wxButton(this, ID_REMOVE_SELECTED, "Remove selected"), 0,
                    wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    }
    else
        m_profileList->Hide();

    auto* props = new wxStaticBoxSizer(wxVERTICAL, this, "Profile properties");
    line->Add(props, 1, wxEXPAND | wxALL, 5);
    auto* fields = new wxFlexGridSizer(3, 0, 0);
    props->Add(fields, 0, wxEXPAND | wxALL, 5);
    fields->Add(new wxStaticText(this, wxID_ANY, "Name"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    m_minLabel = new wxStaticText(this, wxID_ANY, "Minimum value");
    m_maxLabel = new wxStaticText(this, wxID_ANY, "Maximum value");
    fields->Add(m_minLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    fields->Add(m_maxLabel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    m_nameCtrl = new wxTextCtrlNullEx(this, wxID_ANY, wxEmptyString, "NULL");
    m_minCtrl = new wxTextCtrlNullEx(this, wxID_ANY, wxEmptyString, "NULL", wxDefaultPosition, wxDefaultSize,
                                     0, wxTextValidator(wxFILTER_NUMERIC));
    m_maxCtrl = new wxTextCtrlNullEx(this, wxID_ANY, wxEmptyString, "NULL", wxDefaultPosition, wxDefaultSize,
                                     0, wxTextValidator(wxFILTER_NUMERIC));
    fields->Add(m_nameCtrl, 0, wxALL, 3);
    fields->Add(m_minCtrl, 0, wxALL, 3);
    fields->Add(m_maxCtrl, 0, wxALL, 3);
    for (wxWindow* window : {static_cast<wxWindow*>(m_minLabel), static_cast<wxWindow*>(m_maxLabel),
                             static_cast<wxWindow*>(m_minCtrl), static_cast<wxWindow*>(m_maxCtrl)})
        window->Show(m_showMinMax);
    m_rowPanel =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    m_rowPanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    props->Add(m_rowPanel, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    main->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* ok = new wxButton(this, ID_OK, "OK");
    m_okButton = ok;
    ok->SetToolTip("Save the changes and close");
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(new wxButton(this, ID_CLOSE, "Close"), 0, wxALL, 5);

    SetSizer(main);
    main->Fit(this);
    main->SetSizeHints(this);
    if (toSelect >= 0 && !m_profileList->IsEmpty())
        m_profileList->SetSelection(toSelect);

    bool loaded = false;
    if (profileId == -1)
    {
        const int id = CurrentProfileId();
        if (id != -1 && m_store && m_store->IsProfileExists(id))
        {
            LoadProfileProps(*m_store->GetProfile(id), true);
            loaded = true;
        }
    }
    else
        loaded = LoadProfileProps(profileId);
    if (!loaded)
        ShowProfileFields(false);
    UpdateOkButton();
    Bind(EditorValueChangedEvent, [this](wxCommandEvent&) {
        if (m_saveButton)
            m_saveButton->Enable();
    });
    return true;
}

void MultiGaugeDescEditor::UpdateOkButton()
{
    // Without a profile being edited there is nothing to save: a save would write the store's template.
    const int id = CurrentProfileId();
    if (m_okButton)
        m_okButton->Enable(m_rowSizer && id != -1 && m_store && m_store->IsProfileExists(id));
}

void MultiGaugeDescEditor::ShowProfileFields(bool show)
{
    m_nameCtrl->Show(show);
    const bool limits = show && m_showMinMax;
    m_minCtrl->Show(limits);
    m_maxCtrl->Show(limits);
}

int MultiGaugeDescEditor::CurrentProfileId() const
{
    if (m_fixedProfileId != -1)
        return m_fixedProfileId;
    return RecordId(GetSelectedProfileHash());
}

wxVariantHash MultiGaugeDescEditor::GetSelectedProfileHash() const
{
    wxArrayInt selected;
    if (!m_profileList || m_profileList->GetSelections(selected) == 0)
        return wxVariantHash();
    const int first = *std::min_element(selected.begin(), selected.end());
    auto* data = static_cast<wxVariantHashClientData*>(m_profileList->GetClientObject(first));
    return data ? data->GetData() : wxVariantHash();
}

void MultiGaugeDescEditor::ClearRowPanel()
{
    m_saveButton = nullptr;
    m_rowPanel->DestroyChildren();
    m_rowPanel->GetSizer()->Clear(false);
    m_rowSizer = nullptr;
    m_rowItems.clear();
    m_deleteButtons.clear();
}

bool MultiGaugeDescEditor::LoadProfileProps(int id)
{
    if (!m_store || !m_store->IsProfileExists(id))
    {
        ShowProfileFields(false);
        return false;
    }
    return LoadProfileProps(*m_store->GetProfile(id), false);
}

bool MultiGaugeDescEditor::LoadProfileProps(MultiSymbolGaugeDesc& profile, bool skipIfShown)
{
    const wxString name = profile.GetName();
    Logger::logf(LOG_MESSAGE, "LoadProfileProps name=%s", name);
    if (skipIfShown && m_rowSizer && m_nameCtrl->wxTextCtrl::GetValue() == name)
        return false;
    m_rowPanel->Hide();
    ClearRowPanel();
    m_nameCtrl->ChangeValueEx(name, false);
    m_nameCtrl->ResetChange(true);
    m_rowSizer = new wxGridBagSizer(0, 0);
    if (m_showMinMax)
    {
        m_minCtrl->Show();
        m_maxCtrl->Show();
    }
    ShowLimit(m_minCtrl, profile.GetPropW("min_value", wxVariant()));
    ShowLimit(m_maxCtrl, profile.GetPropW("max_value", wxVariant()));
    m_rowSizer->AddGrowableCol(0);
    int shown = 0;
    for (size_t i = 0; i < m_fieldList.GetCount(); ++i)
    {
        if (!m_fieldList[i].visible)
            continue;
        ++shown;
        auto* title = new wxStaticText(m_rowPanel, wxID_ANY, m_fieldList[i].title);
        title->SetFont(title->GetFont().Bold());
        m_rowSizer->Add(title, wxGBPosition(0, static_cast<int>(i)), wxDefaultSpan,
                        wxALIGN_CENTER_HORIZONTAL | wxALL, m_rowBorder);
    }
    m_rowSizer->Add(new wxStaticLine(m_rowPanel), wxGBPosition(1, 0),
                    wxGBSpan(1, static_cast<int>(m_fieldList.GetCount()) + 1), wxEXPAND | wxALL, m_rowBorder);
    m_lastRow = 1;
    for (size_t i = 0; i < profile.m_symbols.GetCount(); ++i)
        AddPropLine(profile.m_symbols[i], static_cast<int>(i) + 2, m_rowBorder);
    wxSizer* sizer = m_rowPanel->GetSizer();
    sizer->Add(m_rowSizer, 0, wxEXPAND);
    sizer->Add(new wxButton(m_rowPanel, ID_ADD_SYMBOL, "Add new symbol line"), 0,
               wxALIGN_CENTER_HORIZONTAL | wxALL, m_rowBorder);
    sizer->AddStretchSpacer(1);
    sizer->Add(new wxStaticLine(m_rowPanel), 0, wxEXPAND | wxALL, m_rowBorder);
    m_saveButton = new wxButton(m_rowPanel, ID_SAVE_PROPS, "Save profile properties");
    m_saveButton->Disable();
    sizer->Add(m_saveButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, m_rowBorder);
    m_rowPanel->Show();
    RefreshProfilePropPanel();
    RefreshFrameLayout();
    UpdateOkButton();
    return true;
}

void MultiGaugeDescEditor::AddPropLine(wxVariantHash& record, int gridRow, int border)
{
    const int rowId = RecordId(record);
    GUIDescGUIItemArray& items = m_rowItems[rowId];
    for (size_t i = 0; i < m_fieldList.GetCount(); ++i)
    {
        const GUIDescStructItem& field = m_fieldList[i];
        if (!field.visible)
            continue;
        const auto value = record.find(field.name);
        const wxString text = value == record.end() ? wxString() : ColumnTextOf(value->second);
        wxWindow* control = nullptr;
        int flags = wxALIGN_CENTER_VERTICAL;
        switch (field.type)
        {
        case GUIDESC_SYMBOL_NAME: {
            auto* chooser = new SymbolChooserPanel(m_rowPanel, m_gaugeDescMgr);
            chooser->SetSymbolName(text, false);
            control = chooser;
            flags = wxEXPAND;
            break;
        }
        case GUIDESC_NUMBER:
            control = new wxTextCtrlNullEx(m_rowPanel, wxID_ANY, text, "NULL", wxDefaultPosition,
                                           wxDefaultSize, 0, wxTextValidator(wxFILTER_NUMERIC));
            break;
        case GUIDESC_TEXT:
            control = new wxTextCtrlNullEx(m_rowPanel, wxID_ANY, text, "NULL");
            break;
        default:
            // The colour field is not shown; any other kind gets no control.
            break;
        }
        if (!control)
            continue;
        m_rowSizer->Add(control, wxGBPosition(gridRow, static_cast<int>(i)), wxDefaultSpan, flags | wxALL,
                        border);
        items.Add(new GUIDescGUIItem(field.name, field.type, control));
    }
    wxButton* del = MVG_Button(m_rowPanel, "remove-16.png", TextChars::fromUtf8("\xE2\x9C\x95"), "delete");
    del->SetToolTip("Delete symbol");
    del->Bind(wxEVT_BUTTON, &MultiGaugeDescEditor::OnProfPropLineDelButton, this);
    m_deleteButtons[del->GetId()] = rowId;
    m_rowSizer->Add(del, wxGBPosition(gridRow, static_cast<int>(m_fieldList.GetCount())), wxDefaultSpan,
                    wxALL, border);
    m_lastRow = gridRow;
}

wxButton* MultiGaugeDescEditor::GetDeleteButton(int rowId) const
{
    for (const auto& entry : m_deleteButtons)
        if (entry.second == rowId)
            return wxDynamicCast(FindWindow(entry.first), wxButton);
    return nullptr;
}

void MultiGaugeDescEditor::Failed(const wxString& what, const wxString& why)
{
    try
    {
        if (m_database.IsOpen() && !m_database.GetAutoCommit())
            m_database.Rollback();
    }
    catch (const wxSQLite3Exception&)
    {
    }
    DescEditorPrompter::Error(this, what + "\n" + why);
}

bool MultiGaugeDescEditor::SaveProfileProps()
{
    // Without a profile being edited there is nothing to write; that is no failure.
    const int profileId = CurrentProfileId();
    if (!m_store || profileId == -1 || !m_store->IsProfileExists(profileId))
        return true;
    if (!m_database.IsOpen())
    {
        DescEditorPrompter::Error(this, "The profile was not saved:\nits database is not open.");
        return false;
    }
    MultiSymbolGaugeDesc* profile = m_store->GetProfile(profileId);
    struct RowChange
    {
        int rowId;
        std::vector<size_t> fields;
        std::vector<std::pair<wxString, wxVariant>> values;
    };
    std::vector<RowChange> changes;
    for (auto& row : m_rowItems)
    {
        RowChange change{row.first, {}, {}};
        for (size_t i = 0; i < row.second.GetCount(); ++i)
        {
            GUIDescGUIItem& item = row.second[i];
            if (!item.IsChanged())
                continue;
            change.fields.push_back(i);
            change.values.emplace_back(item.name, item.GetValue(wxVariant()));
        }
        changes.push_back(change);
    }
    // The gauges divide by the span: a limit must be a number (or NULL), and the minimum below the maximum.
    wxVariant minimum, maximum;
    if (!LimitValue(m_minCtrl, minimum) || !LimitValue(m_maxCtrl, maximum))
    {
        DescEditorPrompter::Error(
            this, "The profile was not saved:\nthe minimum and maximum value must be numbers.");
        return false;
    }
    if (!minimum.IsNull() && !maximum.IsNull() && minimum.GetDouble() >= maximum.GetDouble())
    {
        DescEditorPrompter::Error(this,
                                  "The profile was not saved:\nthe minimum value must be below the maximum.");
        return false;
    }
    const wxString name = m_nameCtrl->wxTextCtrl::GetValue();
    try
    {
        m_database.Begin();
        for (const RowChange& change : changes)
        {
            wxString assignments;
            for (const auto& value : change.values)
                assignments += (assignments.empty() ? "" : ",") + value.first + "=?";
            const wxString query =
                wxString::Format("update symbols set %s where id=%i;", assignments, change.rowId);
            Logger::logf(LOG_MESSAGE, "isChangedState = %i, qs=%s", change.values.empty() ? 0 : 1, query);
            if (change.values.empty())
                continue;
            wxSQLite3Statement update = m_database.PrepareStatement(query);
            for (size_t v = 0; v < change.values.size(); ++v)
                update.Bind(static_cast<int>(v + 1), ColumnTextOf(change.values[v].second));
            update.ExecuteUpdate();
        }
        wxSQLite3Statement props =
            m_database.PrepareStatement("update profiles set min_value=?, max_value=?, name=? where id=?;");
        int slot = 1;
        for (const wxVariant* limit : {&minimum, &maximum})
        {
            if (limit->IsNull())
                props.BindNull(slot++);
            else
                props.Bind(slot++, limit->GetDouble());
        }
        props.Bind(slot++, name);
        props.Bind(slot, profileId);
        props.ExecuteUpdate();
        Logger::logf(LOG_MESSAGE, "qs=%s",
                     wxString::Format(
                         "update profiles set min_value=%s, max_value=%s, name='%s' where id=%i;",
                         minimum.IsNull() ? wxString("NULL") : wxString::Format("%.6f", minimum.GetDouble()),
                         maximum.IsNull() ? wxString("NULL") : wxString::Format("%.6f", maximum.GetDouble()),
                         name, profileId));
        m_database.Commit();
    }
    catch (const wxSQLite3Exception& e)
    {
        Failed("The profile was not saved:", e.GetMessage());
        return false;
    }
    // Written: the store's records follow.
    for (const RowChange& change : changes)
    {
        wxVariantHash* symbol = profile->GetSymbol(change.rowId);
        for (const auto& value : change.values)
            (*symbol)[value.first] = value.second;
        for (size_t i : change.fields)
            m_rowItems[change.rowId][i].ResetChange();
    }
    profile->SetPropW("min_value", minimum);
    profile->SetPropW("max_value", maximum);
    if (m_nameCtrl->IsContentModified())
    {
        wxArrayInt selected;
        if (m_profileList->GetSelections(selected) > 0)
        {
            const int first = *std::min_element(selected.begin(), selected.end());
            m_profileList->SetString(first, name);
            if (auto* data = static_cast<wxVariantHashClientData*>(m_profileList->GetClientObject(first)))
            {
                wxVariantHash record = data->GetData();
                record["name"] = wxVariant(name);
                data->SetData(record);
            }
        }
        profile->SetPropW("name", wxVariant(name));
    }
    for (wxTextCtrlNullEx* field : {m_nameCtrl, m_minCtrl, m_maxCtrl})
        field->ResetChange(true);
    if (m_saveButton)
        m_saveButton->Disable();
    if (m_widget)
        m_widget->RedrawWidget();
    return true;
}

bool MultiGaugeDescEditor::AddNewProfile()
{
    if (!m_newProfileName || !m_store)
        return false;
    if (!m_database.IsOpen())
    {
        // No profile database is named for the device: the profile would be lost, so the user learns why.
        Failed("The profile was not added:", "no profile database is set for this gauge kind "
                                             "(colsGaugeFile or diffGaugeFile in v7azu.cfg).");
        return false;
    }
    const wxString name = m_newProfileName->GetValue();
    if (name.empty())
        return false;
    if (m_store->IsProfileExists(name))
    {
        DescEditorPrompter::Get().Ask(this, "This name is engaged.\nPlease choose an other one.", "Warning",
                                      wxOK | wxCENTRE);
        return false;
    }
    long id = 0;
    try
    {
        wxSQLite3Statement insert = m_database.PrepareStatement("insert into profiles (name) values (?);");
        insert.Bind(1, name);
        insert.ExecuteUpdate();
        id = m_database.GetLastRowId().ToLong();
    }
    catch (const wxSQLite3Exception& e)
    {
        Failed("The profile was not added:", e.GetMessage());
        return false;
    }
    m_store->m_profiles[static_cast<int>(id)] = MultiSymbolGaugeDesc(id, name);
    wxVariantHash record;
    record["name"] = wxVariant(name);
    record["id"] = wxVariant(id);
    m_profileList->Append(name, new wxVariantHashClientData(record));
    return true;
}

bool MultiGaugeDescEditor::DelSelectedProfiles()
{
    wxArrayInt selected;
    if (!m_store || !m_database.IsOpen() || m_profileList->GetSelections(selected) == 0)
        return false;
    if (DescEditorPrompter::Get().Ask(
            this,
            wxString::Format("Do you really want to delete the %i selected profile(s)?",
                             int(selected.size())),
            "Confirm", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxNO)
        return false;
    std::vector<int> items(selected.begin(), selected.end());
    std::sort(items.rbegin(), items.rend());
    std::vector<std::pair<int, int>> removed; // list entry, profile id
    try
    {
        m_database.Begin();
        for (int item : items)
        {
            auto* data = static_cast<wxVariantHashClientData*>(m_profileList->GetClientObject(item));
            const int id = data ? RecordId(data->GetData()) : -1;
            if (id == -1 || !m_store->IsProfileExists(id))
                continue;
            m_database.ExecuteUpdate(wxString::Format("delete from profiles where id=%i;", id));
            m_database.ExecuteUpdate(wxString::Format("delete from symbols where profile_id=%i;", id));
            removed.emplace_back(item, id);
        }
        m_database.Commit();
    }
    catch (const wxSQLite3Exception& e)
    {
        Failed("No profile was removed:", e.GetMessage());
        return false;
    }
    for (const auto& entry : removed)
    {
        m_store->m_profiles.erase(entry.second);
        m_profileList->Delete(static_cast<unsigned>(entry.first));
    }
    if (!m_profileList->IsEmpty())
        m_profileList->SetSelection(0);
    ClearRowPanel();
    const int id = CurrentProfileId();
    if (id != -1 && m_store->IsProfileExists(id))
        LoadProfileProps(*m_store->GetProfile(id), true);
    else
        ShowProfileFields(false);
    UpdateOkButton();
    RefreshFrameLayout();
    return !removed.empty();
}

bool MultiGaugeDescEditor::AddNewSymbolLine()
{
    const int profileId = CurrentProfileId();
    if (profileId == -1 || !m_store || !m_store->IsProfileExists(profileId) || !m_database.IsOpen() ||
        !m_rowSizer)
        return false;
    long rowId = 0;
    try
    {
        m_database.ExecuteUpdate(
            wxString::Format("insert into symbols (profile_id,symbol_name) values(%i,'rpm');", profileId));
        rowId = m_database.GetLastRowId().ToLong();
    }
    catch (const wxSQLite3Exception& e)
    {
        Failed("The symbol line was not added:", e.GetMessage());
        return false;
    }
    MultiSymbolGaugeDesc* profile = m_store->GetProfile(profileId);
    wxVariantHash record;
    record["id"] = wxVariant(rowId);
    record["profile_id"] = wxVariant(static_cast<long>(profileId));
    record["symbol_name"] = wxVariant("rpm");
    profile->m_symbols.Add(record);
    AddPropLine(profile->m_symbols.Last(), m_lastRow + 1, m_rowBorder);
    RefreshProfilePropPanel();
    RefreshFrameLayout();
    if (m_widget)
        m_widget->RedrawWidget();
    return true;
}

void MultiGaugeDescEditor::OnProfPropLineDelButton(wxCommandEvent& event)
{
    const auto entry = m_deleteButtons.find(event.GetId());
    if (entry == m_deleteButtons.end())
        return;
    DeleteSymbolLine(entry->second);
}

bool MultiGaugeDescEditor::DeleteSymbolLine(int rowId)
{
    const auto row = m_rowItems.find(rowId);
    if (row == m_rowItems.end() || !m_store || !m_database.IsOpen())
        return false;
    const int profileId = CurrentProfileId();
    if (profileId == -1 || !m_store->IsProfileExists(profileId))
        return false;
    MultiSymbolGaugeDesc* profile = m_store->GetProfile(profileId);
    size_t index = 0;
    while (index < profile->m_symbols.GetCount() && RecordId(profile->m_symbols[index]) != rowId)
        ++index;
    if (index == profile->m_symbols.GetCount())
        return false;
    try
    {
        m_database.ExecuteUpdate(wxString::Format("delete from symbols where id=%i;", rowId));
    }
    catch (const wxSQLite3Exception& e)
    {
        Failed("The symbol line was not removed:", e.GetMessage());
        return false;
    }
    profile->m_symbols.RemoveAt(index);
    // The delete button may be running its own click handler: it leaves the grid and sight at once and
    // memory afterwards; the rest of the row goes with the row.
    wxButton* del = GetDeleteButton(rowId);
    std::vector<int> buttonIds;
    for (const auto& button : m_deleteButtons)
        if (button.second == rowId)
            buttonIds.push_back(button.first);
    for (int id : buttonIds)
        m_deleteButtons.erase(id);
    const wxGBSizerItem* cell = del ? m_rowSizer->FindItem(del) : nullptr;
    const int gridRow = cell ? cell->GetPos().GetRow() : -1;
    if (del)
    {
        m_rowSizer->Detach(del);
        del->Hide();
        del->CallAfter([del] { del->Destroy(); });
    }
    wxSizerHelper::DeleteRow(m_rowSizer, gridRow, true);
    m_rowItems.erase(row);
    --m_lastRow;
    RefreshProfilePropPanel();
    RefreshFrameLayout();
    if (m_widget)
        m_widget->RedrawWidget();
    return true;
}

void MultiGaugeDescEditor::OnProfListBox(wxCommandEvent&)
{
    const int id = RecordId(GetSelectedProfileHash());
    if (id != -1)
        LoadProfileProps(id);
}

void MultiGaugeDescEditor::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_SAVE_NEW:
        AddNewProfile();
        break;
    case ID_REMOVE_SELECTED:
        DelSelectedProfiles();
        break;
    case ID_SAVE_PROPS:
        SaveProfileProps();
        break;
    case ID_ADD_SYMBOL:
        AddNewSymbolLine();
        break;
    case ID_CLOSE:
        Close();
        break;
    case ID_OK:
        // A save that failed keeps the frame open with its edits; without a profile OK is off.
        if (m_okButton && m_okButton->IsEnabled() && SaveProfileProps())
            Close();
        break;
    default:
        break;
    }
}

void MultiGaugeDescEditor::OnClose(wxCloseEvent& event)
{
    // Asked once at a time: a close given while the question is open waits for its answer.
    const bool asking = ModalQueue::AskingToClose::IsAsking(this);
    if (asking && event.CanVeto())
    {
        event.Veto();
        return;
    }
    // A save the checks refuse keeps the frame open with what the user typed, unless the close cannot wait.
    if (m_saveButton && m_saveButton->IsEnabled() && !asking)
    {
        int answer = wxNO;
        {
            const ModalQueue::AskingToClose question(this);
            answer = DescEditorPrompter::Get().Ask(this, "Do you want to save the changes?", "Warning",
                                                   wxYES_NO | wxICON_QUESTION);
        }
        if (answer != wxNO && !SaveProfileProps() && event.CanVeto())
        {
            event.Veto();
            return;
        }
    }
    if (m_widget)
        m_widget->SetFocus();
    Destroy();
}

void MultiGaugeDescEditor::RefreshFrameLayout()
{
    wxSizer* sizer = GetSizer();
    if (!sizer)
        return;
    sizer->Layout();
    const wxSize fitting = sizer->GetMinSize();
    const wxSize frameFit = ClientToWindowSize(fitting);
    SetMinSize(frameFit);
    const wxSize size = GetSize();
    if (size.x < frameFit.x || size.y < frameFit.y)
        SetSize(std::max(size.x, frameFit.x), std::max(size.y, frameFit.y));
}

void MultiGaugeDescEditor::RefreshProfilePropPanel()
{
    if (m_rowSizer)
        m_rowSizer->Layout();
    m_rowPanel->GetSizer()->Layout();
    m_rowPanel->GetSizer()->SetSizeHints(m_rowPanel);
    m_rowPanel->Refresh(false);
    GetSizer()->Layout();
}

/*
 * Edits the flags of a flag store and the states of one flag at a time, through a database
 * connection of its own. Adding or removing a flag or a state is written at once, while edits in
 * the state fields wait for SaveFlagStates. A change is committed to the file first and only then
 * carried into the store's records and the controls, so a failed write, which ends in Failed,
 * leaves those as they were. The name box tells which flag the rows belong to, the list which
 * flags are selected, and the two can differ. m_rows ties a state's database id to its controls.
 */
#include "descriptors/ui/QuorFlagDescEditor.h"

#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "common/TextChars.h"
#include "config/wxSqliteHelper.h"
#include "controls/ColorSetupPanel.h"
#include "controls/ControlNullEx.h"
#include "descriptors/FlagDescStore.h"
#include "descriptors/ui/DescEditorPrompter.h"
#include "descriptors/ui/MVG_DescEditor.h"
#include "drawing/DrawHelper.h"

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

namespace {

/// A colour as the flag file keeps it: "#RRGGBB" when opaque, "rgba(r,g,b,a)" otherwise.
wxString ColourText(const wxColour& colour)
{
    // An invalid colour gives empty text. Red 255, green 0, blue 16 gives "#FF0010" when opaque
    // and "rgba(255,0,16,128)" with alpha 128: the alpha is written as 0 to 255, not as a
    // fraction.
    if (!colour.IsOk())
        return wxString();
    if (colour.Alpha() == wxALPHA_OPAQUE)
        return wxString::Format("#%02X%02X%02X", colour.Red(), colour.Green(), colour.Blue());
    return wxString::Format("rgba(%i,%i,%i,%i)", colour.Red(), colour.Green(), colour.Blue(), colour.Alpha());
}

/// The column text of a field's value: numbers without trailing zeros, colours as the file keeps them.
wxString ColumnText(const wxVariant& value)
{
    if (value.IsNull())
        return wxString();
    if (value.GetType() == "wxColour")
    {
        // With the colour on the left this operator reads the variant into the colour; AddNewState
        // uses the opposite direction to store one.
        wxColour colour;
        colour << value;
        return ColourText(colour);
    }
    // The C locale keeps the decimal point a point whatever the user's language: 2.50 is written
    // as "2.5".
    if (value.GetType() == "double")
        return wxString::FromCDouble(value.GetDouble());
    return value.GetString();
}

/// The row id of a state in table states; -1 for one that has none.
int StateId(const QuorFlagStateDesc& state)
{
    auto id = state.m_props.find("id");
    return id == state.m_props.end() || id->second.IsNull() ? -1 : static_cast<int>(id->second.GetLong());
}

/// A state's property as a field shows it.
wxString FieldText(const wxVariant& value)
{
    if (value.IsNull())
        return wxString();
    if (value.GetType() == "wxColour")
        return ColumnText(value);
    return value.GetString();
}

/// The whole number a value field holds; false for an empty field or any other text.
bool WholeNumber(const GUIDescGUIItem& field, long& number)
{
    // Reads the text actually shown, through the base class. Spaces around the number are ignored,
    // so " 7 " gives 7, while "7.5" fails because ToLong must use up the whole text.
    auto* text = wxDynamicCast(field.control, wxTextCtrlNullEx);
    if (!text || text->IsNull())
        return false;
    wxString shown = text->wxTextCtrl::GetValue();
    shown.Trim().Trim(false);
    return !shown.empty() && shown.ToLong(&number);
}

} // namespace

// Opens the connection before building anything. If that fails the frame is closed without having
// been shown; without a store or a file path m_db stays closed and BulidGUI turns the user away
// with a message.
QuorFlagDescEditor::QuorFlagDescEditor(wxWindow* parent, QuorFlagDescManager* store)
    : wxFrame(parent, wxID_ANY, "QuorFlagDescEditor"), m_store(store)
{
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();
    // The order here is the column order of the grid, and the names are both the state's property
    // keys and the columns of table states that SaveFlagStates writes. The delete button's column
    // 4 and the separator's span of 5 rely on there being four fields.
    m_fields.Add(new GUIDescStructItem("value", GUIDESC_NUMBER, "Value"));
    m_fields.Add(new GUIDescStructItem("text", GUIDESC_TEXT, "Text"));
    m_fields.Add(new GUIDescStructItem("fgcolor", GUIDESC_COLOUR, "Text color"));
    m_fields.Add(new GUIDescStructItem("bgcolor", GUIDESC_COLOUR, "Background color"));
    // Binds by id range: a button whose id lies outside it does not reach OnButton. Clicks in the
    // state panel travel up to the frame, so its buttons are covered too.
    Bind(wxEVT_BUTTON, &QuorFlagDescEditor::OnButton, this, ID_REMOVE, ID_SAVE_STATES);
    Bind(
        wxEVT_LISTBOX, [this](wxCommandEvent& event) { LoadFlagStates(event.GetString(), true); },
        ID_FLAG_LIST);
    // Fields report edits through this event. The pointer is null while LoadFlagStates rebuilds
    // the panel, so a report made during the rebuild is ignored.
    Bind(EditorValueChangedEvent, [this](wxCommandEvent&) {
        if (m_saveButton)
            m_saveButton->Enable();
    });
    if (m_store && !m_store->GetFilePath().empty())
    {
        try
        {
            wxSqliteHelper::OpenConnection(m_db, m_store->GetFilePath());
        }
        catch (const wxSQLite3Exception& e)
        {
            DescEditorPrompter::Error(nullptr, "The flag database cannot be opened:\n" + e.GetMessage());
            Close(true);
            return;
        }
    }
    if (BulidGUI())
        Show();
}

QuorFlagDescEditor::~QuorFlagDescEditor()
{
    if (m_db.IsOpen())
        m_db.Close();
}

// Returns false, with the frame closing, when there is no flag to show. Later code relies on this:
// the list has at least one entry when the first flag is loaded.
bool QuorFlagDescEditor::BulidGUI()
{
    QuorFlagDescArray flags;
    if (!m_store || !m_db.IsOpen() || m_store->GetAllDesc(flags) == 0)
    {
        // A store that is loaded but empty is not cured by opening a log: the user is told which it is.
        const wxString why =
            m_store && m_db.IsOpen()
                ? "Not found any descriptor!\nThe flag descriptors of " + m_store->GetFilePath() +
                      " hold no flag yet."
                : wxString("Not found any descriptor!\nYou should open a log or quorcfg, or connect an ECU.");
        DescEditorPrompter::Get().Ask(this, why, "QuorFlag descriptor editor warning",
                                      wxOK | wxICON_INFORMATION);
        Close(true);
        return false;
    }
    // The list is sorted and allows several selections, so an index in it says nothing about the
    // order in the store. Flags are looked up by name instead.
    m_flagList = new wxListBox(this, ID_FLAG_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxLB_SORT | wxLB_EXTENDED | wxLB_NEEDED_SB);
    for (const QuorFlagDesc* flag : flags)
        m_flagList->Append(flag->GetText("name"));

    auto* main = new wxBoxSizer(wxVERTICAL);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    main->Add(line, 1, wxEXPAND);
    auto* flagBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "Flags");
    line->Add(flagBox, 0, wxEXPAND | wxALL, 5);
    flagBox->Add(m_flagList, 0, wxEXPAND | wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    flagBox->Add(column, 0, wxALL, 2);
    auto* newBox = new wxStaticBoxSizer(wxVERTICAL, this, "New flag");
    column->Add(newBox, 0, wxALL, 2);
    m_newFlagName = new wxTextCtrl(this, wxID_ANY, wxEmptyString);
    newBox->Add(m_newFlagName, 1, wxALL, 3);
    newBox->Add(new wxButton(this, ID_APPEND, "Append"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    auto* nameBox = new wxStaticBoxSizer(wxVERTICAL, this, "Edit name");
    column->Add(nameBox, 0, wxALL, 2);
    m_nameBox = new wxTextCtrlNullEx(this, wxID_ANY, wxEmptyString, "NULL");
    m_nameBox->Disable();
    nameBox->Add(m_nameBox, 1, wxALL, 3);
    m_setButton = new wxButton(this, ID_SET, "Set");
    m_setButton->Disable();
    nameBox->Add(m_setButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    column->Add(new wxButton(this, ID_REMOVE, "Remove"), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
    auto* stateBox = new wxStaticBoxSizer(wxHORIZONTAL, this, "States of the flags");
    line->Add(stateBox, 1, wxEXPAND | wxALL, 5);
    m_statePanel =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    m_statePanel->SetSizer(new wxBoxSizer(wxVERTICAL));
    stateBox->Add(m_statePanel, 1, wxEXPAND | wxALL, 5);
    SetSizer(main);
    main->SetSizeHints(this);

    // Selecting from code sends no list event, so the first flag's states are loaded directly.
    m_flagList->SetSelection(0);
    LoadFlagStates(m_flagList->GetString(0), true);
    return true;
}

// Rebuilds the state panel for the named flag, dropping edits not yet saved. With `checkSame` a
// flag already shown is left alone and the result is false, so clicking it again does not lose its
// edits.
bool QuorFlagDescEditor::LoadFlagStates(const wxString& name, bool checkSame)
{
    if (checkSame && m_stateGrid && m_nameBox->wxTextCtrl::GetValue() == name)
        return false;
    // Stays frozen until the Thaw at the end, so a return added in between would leave the panel
    // without repainting.
    m_statePanel->Freeze();
    m_statePanel->DestroyChildren();
    // The button was a child of the panel and has just been destroyed; the change handler tests
    // this pointer.
    m_saveButton = nullptr;
    m_nameBox->ChangeValueEx(name, false);
    m_nameBox->ResetChange(true);
    m_setButton->Disable();
    // The windows are gone already; this deletes the old grid sizer, which m_stateGrid still
    // points to until the next line.
    m_statePanel->GetSizer()->Clear(false);
    m_stateGrid = new wxGridBagSizer(0, 0);
    for (size_t i = 0; i < m_fields.GetCount(); ++i)
    {
        auto* title = new wxStaticText(m_statePanel, wxID_ANY, m_fields[i].title);
        title->SetFont(title->GetFont().Bold());
        m_stateGrid->Add(title, wxGBPosition(0, static_cast<int>(i)), wxDefaultSpan,
                         wxALIGN_CENTER_HORIZONTAL | wxALL, m_border);
    }
    m_stateGrid->Add(new wxStaticLine(m_statePanel), wxGBPosition(1, 0), wxGBSpan(1, 5), wxEXPAND | wxALL,
                     m_border);
    m_rows.clear();
    // Titles are in grid row 0 and the separator in row 1, so the first state goes to row 2, the
    // second to row 3. m_lastRow stays the last occupied row.
    m_lastRow = 1;
    // The rows show copies: the store's states change only when a change is written.
    for (const auto& entry : m_store->GetQuorFlagDescStates(name))
    {
        QuorFlagStateDesc state = entry.second;
        AddStateLine(state, m_lastRow + 1, m_border);
    }
    wxSizer* sizer = m_statePanel->GetSizer();
    sizer->Add(m_stateGrid, 0, wxEXPAND);
    sizer->Add(new wxButton(m_statePanel, ID_ADD_STATE, "Add new state"), 0,
               wxALIGN_CENTER_HORIZONTAL | wxALL, m_border);
    sizer->AddStretchSpacer(1);
    sizer->Add(new wxStaticLine(m_statePanel), 0, wxEXPAND | wxALL, m_border);
    m_saveButton = new wxButton(m_statePanel, ID_SAVE_STATES, "Save states properties");
    m_saveButton->Disable();
    sizer->Add(m_saveButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, m_border);
    RefreshStatePanel();
    m_statePanel->Thaw();
    return true;
}

// Builds one grid row for a state and files its controls in m_rows under the state's id.
// ParseColors and the property lookup can change `state`, which is why callers pass a copy and not
// the store's own record. The fields are added in the order of m_fields, so an index is valid in
// both.
void QuorFlagDescEditor::AddStateLine(QuorFlagStateDesc& state, int row, int border)
{
    const int stateId = StateId(state);
    state.ParseColors();
    StateRow& line = m_rows[stateId];
    for (size_t i = 0; i < m_fields.GetCount(); ++i)
    {
        const GUIDescStructItem& field = m_fields[i];
        const wxString shown = FieldText(state.m_props[field.name]);
        wxWindow* control = nullptr;
        // The validator only limits which characters can be typed; whether the text is a whole
        // number is checked by WholeNumber when saving.
        if (field.type == GUIDESC_NUMBER)
            control = new wxTextCtrlNullEx(m_statePanel, wxID_ANY, shown, "NULL", wxDefaultPosition,
                                           wxDefaultSize, 0, wxTextValidator(wxFILTER_NUMERIC));
        else if (field.type == GUIDESC_COLOUR)
        {
            // The dialog keeps the colour's alpha; chosen colours are written as the flag file keeps them.
            auto* colour = new ColorSetupPanel(m_statePanel, shown, wxC2S_HTML_SYNTAX);
            colour->UseChooser(DescEditorPrompter::ColourChooser());
            colour->GetTextCtrl()->SetMinSize(wxSize(140, -1));
            control = colour;
        }
        else
            control = new wxTextCtrlNullEx(m_statePanel, wxID_ANY, shown, "NULL");
        m_stateGrid->Add(control, wxGBPosition(row, static_cast<int>(i)), wxDefaultSpan,
                         wxALIGN_CENTER_VERTICAL | wxALL, border);
        line.fields.Add(new GUIDescGUIItem(field.name, field.type, control));
    }
    line.del = MVG_Button(m_statePanel, "remove-16.png", TextChars::fromUtf8("\xE2\x9C\x95"), "delete");
    line.del->SetToolTip("Delete state");
    // The binding lives and dies with the button.
    line.del->Bind(wxEVT_BUTTON, [this, stateId](wxCommandEvent&) { DeleteState(stateId); });
    m_stateGrid->Add(line.del, wxGBPosition(row, 4), wxDefaultSpan, wxALIGN_CENTER_VERTICAL | wxALL, border);
    m_lastRow = row;
}

// The order in which a list reports its selections is not relied on: with entries 4 and 2 selected
// the name of entry 2 is returned. Empty when nothing is selected.
wxString QuorFlagDescEditor::GetSelectedFlag() const
{
    wxArrayInt selected;
    if (!m_flagList || m_flagList->GetSelections(selected) == 0)
        return wxString();
    int first = selected[0];
    for (int index : selected)
        first = std::min(first, index);
    return m_flagList->GetString(first);
}

// Lays out from the inside to the outside, grid, panel, then frame, since the outer size hints
// depend on the inner sizes. Needed after rows are added or removed.
void QuorFlagDescEditor::RefreshStatePanel()
{
    m_stateGrid->Layout();
    m_statePanel->GetSizer()->Layout();
    m_statePanel->GetSizer()->SetSizeHints(m_statePanel);
    m_statePanel->Refresh(false);
    GetSizer()->Layout();
    GetSizer()->SetSizeHints(this);
}

void QuorFlagDescEditor::OnButton(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_REMOVE:
        DelSelectedFlags();
        break;
    case ID_APPEND:
        AddNewFlag();
        break;
    case ID_ADD_STATE:
        AddNewState();
        break;
    case ID_SAVE_STATES:
        SaveFlagStates();
        break;
    default:
        break;
    }
}

// Common end of a failed write. Autocommit is off only while a transaction is open, so a failing
// Begin leads to no rollback. An error of the rollback itself is swallowed so that the user still
// gets the original reason.
void QuorFlagDescEditor::Failed(const wxString& what, const wxString& why)
{
    try
    {
        if (m_db.IsOpen() && !m_db.GetAutoCommit())
            m_db.Rollback();
    }
    catch (const wxSQLite3Exception&)
    {
    }
    DescEditorPrompter::Error(this, what + "\n" + why);
}

// Adds a flag under the typed name; an empty name is ignored and one the store already has is
// refused. The store and the list get the flag only after the commit.
bool QuorFlagDescEditor::AddNewFlag()
{
    const wxString name = m_newFlagName->GetValue();
    if (name.empty())
        return false;
    if (m_store->FindQuorFlagDesc(name))
    {
        DescEditorPrompter::Get().Ask(this, "This name is engaged.\nPlease choose an other one.", "Warning",
                                      wxOK | wxCENTRE);
        return false;
    }
    long groupId = 0;
    wxString groupTitle;
    long flagId = 0;
    try
    {
        m_db.Begin();
        // A flag loads only with its group: the first group, the table's default one when it exists.
        wxSQLite3ResultSet groups = m_db.ExecuteQuery(
            "select id, title from groups order by case when id=1 then 0 else 1 end, id limit 1;");
        if (groups.NextRow())
        {
            groupId = groups.GetInt64(0).ToLong();
            groupTitle = wxSqliteHelper::Text(groups, 1);
        }
        // Closes the read before the transaction goes on to the insert or is rolled back.
        groups.Finalize();
        if (groupId <= 0)
        {
            Failed("The flag was not added:", "the flag database has no group to put it in.");
            return false;
        }
        // The name is bound, not pasted into the statement, so a quote in it remains part of the
        // name.
        wxSQLite3Statement insert =
            m_db.PrepareStatement("insert into flags (name, group_id) values (?, ?);");
        insert.Bind(1, name);
        insert.Bind(2, static_cast<int>(groupId));
        insert.ExecuteUpdate();
        // Must be read before anything else is inserted on this connection, as it gives the id of
        // the latest insert.
        flagId = m_db.GetLastRowId().ToLong();
        m_db.Commit();
    }
    catch (const wxSQLite3Exception& e)
    {
        Failed("The flag was not added:", e.GetMessage());
        return false;
    }
    // Mirrors the new row in memory, including the group's title, which comes from table groups
    // and not from the flag's own row.
    QuorFlagDesc flag(static_cast<int>(flagId), name);
    flag["group_id"] = groupId;
    flag["group_title"] = groupTitle;
    m_store->AddFlag(flag);
    m_flagList->Append(name);
    return true;
}

// Removes the selected flags after a confirmation, all in one transaction: an error on one of them
// keeps them all. Returns true when at least one was removed.
bool QuorFlagDescEditor::DelSelectedFlags()
{
    wxArrayInt selected;
    if (m_flagList->GetSelections(selected) == 0)
        return false;
    if (DescEditorPrompter::Get().Ask(
            nullptr,
            wxString::Format("Do you really want to delete the %i selected flag(s)?", (int)selected.size()),
            "Confirm", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxYES)
        return false;
    // Highest index first, because deleting a list entry shifts those after it. With 1 and 4
    // selected, 4 goes first; the other way round the old entry 4 would have become 3.
    std::vector<int> items(selected.begin(), selected.end());
    std::sort(items.rbegin(), items.rend());
    std::vector<int> removed;
    try
    {
        m_db.Begin();
        for (int item : items)
        {
            const wxString name = m_flagList->GetString(item);
            // A name the store does not know is left out of `removed`, so its entry stays in the
            // list.
            if (!m_store->FindQuorFlagDesc(name))
                continue;
            wxSQLite3Statement find = m_db.PrepareStatement("select id from flags where name=?;");
            find.Bind(1, name);
            wxSQLite3ResultSet rows = find.ExecuteQuery();
            // 0 stands for a flag with no row in the file; the file is then left alone, but the
            // flag still leaves the store and the list.
            const long id = rows.NextRow() ? rows.GetInt64(0).ToLong() : 0;
            rows.Finalize();
            if (id > 0)
            {
                m_db.ExecuteUpdate(wxString::Format("delete from flags where id=%li;", id));
                m_db.ExecuteUpdate(wxString::Format("delete from states where flag_id=%li;", id));
            }
            removed.push_back(item);
        }
        m_db.Commit();
    }
    catch (const wxSQLite3Exception& e)
    {
        Failed("No flag was removed:", e.GetMessage());
        return false;
    }
    for (int item : removed)
    {
        // The name is read from the list entry, so the store has to be handled before the entry is
        // deleted.
        m_store->RemoveFlag(m_flagList->GetString(item));
        m_flagList->Delete(item);
    }
    if (m_flagList->GetCount() > 0)
        m_flagList->SetSelection(0);
    // If the flag now selected is the one already shown, its rows and unsaved edits are kept. An
    // emptied list gives an empty name.
    LoadFlagStates(GetSelectedFlag(), true);
    return !removed.empty();
}

// Adds a state to the first selected flag with a value one above its highest: values 1, 2 and 7
// give 8. Returns false when no known flag is selected or the write fails.
bool QuorFlagDescEditor::AddNewState()
{
    const wxString name = GetSelectedFlag();
    QuorFlagDesc* flag = name.empty() ? nullptr : m_store->FindQuorFlagDesc(name);
    if (!flag)
        return false;
    const long flagId = flag->GetLong("id");
    long value = 0;
    long stateId = 0;
    try
    {
        m_db.Begin();
        wxSQLite3ResultSet max =
            m_db.ExecuteQuery(wxString::Format("select max(value) from states where flag_id=%li;", flagId));
        // max() over no rows still returns one row, holding null; that counts as 0, so the first
        // state gets value 1.
        value = (max.NextRow() && !max.IsNull(0) ? max.GetInt64(0).ToLong() : 0) + 1;
        max.Finalize();
        m_db.ExecuteUpdate(
            wxString::Format("insert into states (flag_id,value) values(%li,%li);", flagId, value));
        stateId = m_db.GetLastRowId().ToLong();
        m_db.Commit();
    }
    catch (const wxSQLite3Exception& e)
    {
        Failed("The state was not added:", e.GetMessage());
        return false;
    }
    QuorFlagStateDesc state;
    state.m_props["id"] = stateId;
    state.m_props["flag_id"] = flagId;
    wxVariant black;
    black << wxColour(0, 0, 0);
    state.m_props["fgcolor"] = black;
    state.m_props["bgcolor"] = black;
    state.SetValue(value);
    // States are filed by value, not by id. The store gets its copy before AddStateLine works on
    // the local one.
    flag->m_states[static_cast<int>(value)] = state;
    // The rows show the flag of the name box; a state added to another selected flag shows when it is.
    if (m_nameBox->wxTextCtrl::GetValue() == name)
    {
        AddStateLine(state, m_lastRow + 1, m_border);
        RefreshStatePanel();
    }
    return true;
}

// Removes one state from the file, the store and the grid, in that order. Does nothing and returns
// false unless the row is shown and its state belongs to the first flag selected in the list.
bool QuorFlagDescEditor::DeleteState(int stateId)
{
    auto row = m_rows.find(stateId);
    if (row == m_rows.end())
        return false;
    QuorFlagDesc* flag = m_store->FindQuorFlagDesc(GetSelectedFlag());
    if (!flag)
        return false;
    // The map is keyed by value, so the id has to be searched for. The iterator is kept for the
    // erase after the commit.
    auto state = flag->m_states.begin();
    while (state != flag->m_states.end() && StateId(state->second) != stateId)
        ++state;
    if (state == flag->m_states.end())
        return false;
    try
    {
        m_db.Begin();
        m_db.ExecuteUpdate(wxString::Format("delete from states where id=%i;", stateId));
        m_db.Commit();
    }
    catch (const wxSQLite3Exception& e)
    {
        Failed("The state was not removed:", e.GetMessage());
        return false;
    }
    flag->m_states.erase(state);
    // The clicked button is still in its handler: it goes at once from sight, later from memory.
    wxButton* del = row->second.del;
    // The button's cell gives the row's present position, which may differ from the one it was
    // created in.
    const wxGBSizerItem* cell = m_stateGrid->FindItem(del);
    const int gridRow = cell ? cell->GetPos().GetRow() : -1;
    for (size_t i = 0; i < row->second.fields.GetCount(); ++i)
    {
        if (row->second.fields[i].button)
            row->second.fields[i].button->Destroy();
        row->second.fields[i].control->Destroy();
    }
    del->Hide();
    // The call is queued on the button itself, so if the panel is rebuilt first, it disappears
    // together with the button.
    del->CallAfter([del] { del->Destroy(); });
    if (gridRow >= 0)
    {
        // The cells of the row go, the rows below move up by one.
        std::vector<wxGBSizerItem*> below;
        // Counts down because Remove shifts the items after the removed one. The destroyed fields
        // have already left the sizer; the hidden button has not.
        for (size_t i = m_stateGrid->GetItemCount(); i-- > 0;)
        {
            auto* item = static_cast<wxGBSizerItem*>(m_stateGrid->GetItem(i));
            if (item->GetPos().GetRow() == gridRow)
                m_stateGrid->Remove(static_cast<int>(i));
            else if (item->GetPos().GetRow() > gridRow)
                below.push_back(item);
        }
        // SetPos refuses a cell that is still taken, so the upper rows must move first. After
        // deleting row 3, row 4 moves to 3 and then 5 to 4; starting with 5 would run into row 4.
        std::sort(below.begin(), below.end(), [](wxGBSizerItem* a, wxGBSizerItem* b) {
            return a->GetPos().GetRow() < b->GetPos().GetRow();
        });
        for (wxGBSizerItem* item : below)
            item->SetPos(wxGBPosition(item->GetPos().GetRow() - 1, item->GetPos().GetCol()));
    }
    // Comes last since `row` supplied the controls until now. Lowering m_lastRow makes the next
    // new state follow the last row without a gap.
    m_rows.erase(row);
    --m_lastRow;
    RefreshStatePanel();
    return true;
}

// Opens the colour chooser of one field; `field` is an index into m_fields. An unknown state, an
// index past the end or a field that is not a colour does nothing.
void QuorFlagDescEditor::ChooseColour(int stateId, size_t field)
{
    auto row = m_rows.find(stateId);
    if (row == m_rows.end() || field >= row->second.fields.GetCount())
        return;
    // A user edit: the field turns modified and reports the change.
    if (auto* colour = wxDynamicCast(row->second.fields[field].control, ColorSetupPanel))
        colour->Choose();
}

// Saves the edited fields of the flag in the name box in three steps: collect and check them all,
// write them in one transaction, then update the store. Any failed check or write returns false,
// with the edits kept in the fields and the store unchanged.
bool QuorFlagDescEditor::SaveFlagStates()
{
    QuorFlagDesc* flag = m_store->FindQuorFlagDesc(m_nameBox->wxTextCtrl::GetValue());
    if (!flag)
        return false;
    // What one row will write: `values` pairs columns with their new contents, `fields` holds the
    // indexes of the edited controls to reset afterwards, and `value` is the value the state will
    // have after saving, edited or not.
    struct Change
    {
        int stateId;
        QuorFlagStateDesc* state;
        std::vector<std::pair<wxString, wxVariant>> values;
        std::vector<size_t> fields;
        long value;
    };
    std::vector<Change> changes;
    // Maps each resulting value to the row that takes it, to find duplicates.
    std::map<long, int> values;
    for (auto& row : m_rows)
    {
        // A row whose state is gone from the store (removed by another editor) writes nothing.
        QuorFlagStateDesc* state = m_store->FindQuorFlagStateDescById(row.first);
        if (!state)
            continue;
        Change change{row.first, state, {}, {}, state->GetValue()};
        for (size_t i = 0; i < row.second.fields.GetCount(); ++i)
        {
            GUIDescGUIItem& field = row.second.fields[i];
            if (!field.IsChanged())
                continue;
            wxVariant value = field.GetValue(wxVariant());
            if (field.name == "value")
            {
                // The value files the state: it must be a whole number no other state of the flag has.
                if (!WholeNumber(field, change.value))
                {
                    DescEditorPrompter::Error(this,
                                              "A state's value must be a whole number: nothing was saved.");
                    return false;
                }
                value = wxVariant(change.value);
            }
            change.values.emplace_back(field.name, value);
            change.fields.push_back(i);
        }
        // Compares the values as they will be after saving, not as they are now. States 1 and 2
        // can therefore swap values, while changing only 1 to 2 is refused.
        if (!values.emplace(change.value, row.first).second)
        {
            DescEditorPrompter::Error(
                this, wxString::Format("Two states have the value %li: nothing was saved.", change.value));
            return false;
        }
        changes.push_back(change);
    }
    // States of the flag without a row here keep their values too.
    for (const auto& entry : flag->m_states)
    {
        if (!m_rows.count(StateId(entry.second)) && values.count(entry.first))
        {
            DescEditorPrompter::Error(
                this, wxString::Format("Two states have the value %i: nothing was saved.", entry.first));
            return false;
        }
    }
    try
    {
        m_db.Begin();
        for (const Change& change : changes)
        {
            wxString assignments;
            // Builds for example "value=?,text=?". The column names are the fixed ones from the
            // constructor; what the user entered is bound.
            for (const auto& value : change.values)
                assignments += (assignments.empty() ? "" : ",") + value.first + "=?";
            const wxString query =
                wxString::Format("update states set %s where id=%i;", assignments, change.stateId);
            Logger::logf(0, "%s", "qs=" + query);
            // A row without edits has no assignments and would give an invalid statement, so it is
            // skipped. It was still needed for the duplicate check.
            if (change.values.empty())
                continue;
            wxSQLite3Statement update = m_db.PrepareStatement(query);
            for (size_t v = 0; v < change.values.size(); ++v)
                update.Bind(static_cast<int>(v + 1), ColumnText(change.values[v].second));
            update.ExecuteUpdate();
        }
        m_db.Commit();
    }
    catch (const wxSQLite3Exception& e)
    {
        Failed("The states were not saved:", e.GetMessage());
        return false;
    }
    // The written values into the store's states; a state whose value changed is filed under the new one.
    std::vector<QuorFlagStateDesc> refiled;
    for (Change& change : changes)
    {
        // Read before the new properties are written, since it is the key the state is still filed
        // under.
        const long old = change.state->GetValue();
        for (const auto& value : change.values)
            change.state->m_props[value.first] = value.second;
        // Marks the field as unchanged, so the next save does not write it again.
        for (size_t i : change.fields)
            m_rows[change.stateId].fields[i].ResetChange();
        if (change.value != old)
        {
            auto filed = flag->m_states.find(static_cast<int>(old));
            // Only moves the entry if it is the very record being changed, not another state under
            // the same key.
            if (filed != flag->m_states.end() && &filed->second == change.state)
            {
                // The copy must be made before the erase, which destroys the record that
                // change.state points to.
                refiled.push_back(filed->second);
                flag->m_states.erase(filed);
            }
        }
    }
    for (const QuorFlagStateDesc& state : refiled)
        flag->m_states[static_cast<int>(state.GetValue())] = state;
    m_saveButton->Disable();
    return true;
}

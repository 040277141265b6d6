// The descriptor editor on a real profile store (SQLite files made from the shipped default scripts in a
// temporary config folder), in real windows under Xvfb, driven through its buttons, its lanes' and symbol
// panels' buttons and its form fields; questions and the colour dialog are answered by a script.
#include "descriptors/ui/MVG_DescEditor.h"

#include "common/DirHelper.h"
#include "common/EditorEvents.h"
#include "config/ConfigHelper2.h"
#include "controls/ColorSetupPanel.h"
#include "controls/ControlNullEx.h"
#include "descriptors/MultiGraphDescManager.h"
#include "descriptors/ui/DescEditorPrompter.h"
#include "descriptors/ui/MVG_ProfilesEditor.h"
#include "descriptors/ui/MVG_SymbolChoosers.h"
#include "descriptors/ui/MVG_ThemeEditor.h"
#include "drawing/DrawHelper.h"
#include "tests/groups/GroupsTestSupport.h"
#include "tests/support/DisplayInputLock.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TempDir.h"
#include "tests/widgets/RealtimeTestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/wxsqlite3.h>

#include <deque>
#include <memory>

namespace {

// Stands in for the real dialogs. Questions take their replies from queues that a test fills
// beforehand, and what was asked is recorded, so a test can check the number of questions, their
// order and their wording.
class ScriptedPrompter : public DescEditorPrompter
{
public:
    int Ask(wxWindow*, const wxString& message, const wxString& caption, long style) override
    {
        // Stored as "caption: message", which is why the tests compare with text such as "Error:
        // The profile was not saved:".
        asked.push_back((caption + ": " + message).ToStdString());
        if (!answers.empty())
        {
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        // With no scripted answer left the user agrees: wxYES where the style offers yes or no,
        // wxOK otherwise. A test that queues nothing therefore runs through confirmations, and
        // `asked` is the only trace of them.
        return (style & wxYES_NO) ? wxYES : wxOK;
    }
    bool EnterText(wxWindow*, const wxString&, const wxString&, wxString& text) override
    {
        // An empty queue acts as a cancelled dialog: false is returned and `text` keeps what the
        // caller put in.
        if (texts.empty())
            return false;
        text = texts.front();
        texts.pop_front();
        return true;
    }
    bool ChooseColour(wxWindow*, const wxColour& preset, wxColour& chosen) override
    {
        // The preset is kept so that a test can see which colour the dialog would have opened
        // with. The reply is an opaque colour, so any transparency in the final field text has to
        // come from the caller.
        presets.push_back(preset);
        chosen = colour;
        return true;
    }
    std::vector<std::string> asked;
    std::deque<int> answers;
    std::deque<wxString> texts;
    std::vector<wxColour> presets;
    wxColour colour{10, 20, 30};
};

/// Every lane and entry of a profile as text: ids, names and the fields the form edits.
std::string Describe(const MultiGraphDesc& desc, bool withIds = true)
{
    std::string out;
    for (const MultiGraphDescNode& node : desc.m_nodes)
    {
        out += "[" + (withIds ? std::to_string(MVG_LongOf(node.m_props, "id")) : std::string()) + "]";
        for (const wxVariantHash& entry : node.m_symbols)
        {
            out += " " + (withIds ? std::to_string(MVG_LongOf(entry, "id")) + ":" : std::string());
            // Fields are written in this fixed order and a missing one as "-", so that an absent
            // value and an empty one read differently. An entry with id 7 and only the name rpm
            // gives " 7:rpm;-;-;-;".
            for (const char* key : {"name", "scale", "limit_max", "color"})
            {
                const auto it = entry.find(key);
                wxString text = "-";
                // A colour may be held as a wxColour variant or as text. The first kind is turned
                // into text here, the second goes through MakeString like any other field.
                if (it != entry.end() && it->second.GetType() == "wxColour")
                {
                    wxColour c;
                    c << it->second;
                    text = DrawHelper::GetColorAsString(c, wxC2S_HTML_SYNTAX);
                }
                else if (it != entry.end())
                    text = it->second.MakeString();
                out += text.ToStdString() + ";";
            }
        }
        out += "\n";
    }
    return out;
}

// Reads the colour in either form an entry may hold it, a wxColour variant or a string to parse.
// Without the field the result is a default wxColour, for which IsOk() is false.
wxColour ColourOfEntry(const wxVariantHash& entry)
{
    const auto it = entry.find("color");
    if (it == entry.end())
        return wxColour();
    if (it->second.GetType() != "wxColour")
        return DrawHelper::ParseExtColorStr(it->second.MakeString());
    wxColour colour;
    colour << it->second;
    return colour;
}

// Counts through a connection of its own, so the number is what has been committed to the file and
// not what the store holds in memory. The table name goes into the SQL text as it is, so pass only
// literal table names.
int Rows(const wxString& file, const char* table)
{
    wxSQLite3Database db;
    db.Open(file);
    const int n = db.ExecuteScalar(wxString::Format("select count(*) from %s;", table));
    db.Close();
    return n;
}

// Sends the button event straight to the button's handlers, with no pointer and no focus involved.
// ProcessEvent is synchronous: the handlers have run on return, but whatever they queued still
// needs Settle().
void Click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

/// The id of the item `text` in the submenu `sub` of `menu`; wxNOT_FOUND when there is none.
int ItemOf(wxMenu* menu, const wxString& sub, const wxString& text)
{
    // The inner FindItem turns the label into an id, the outer one turns the id into the item. An
    // item without a submenu ends as wxNOT_FOUND too.
    wxMenuItem* item = menu->FindItem(menu->FindItem(sub));
    wxMenu* submenu = item ? item->GetSubMenu() : nullptr;
    return submenu ? submenu->FindItem(text) : wxNOT_FOUND;
}

// Looks at direct children only, not at grandchildren. A child with the right name but another
// type is passed over, so null means that no child fits both.
template <class T> T* Named(wxWindow* parent, const wxString& name)
{
    for (wxWindow* child : parent->GetChildren())
        if (child->GetName() == name)
            if (auto* typed = dynamic_cast<T*>(child))
                return typed;
    return nullptr;
}

// Gives each test its own config folder, profile store, symbol index and scripted prompter. The
// tests work on profile 1 of the store and compare three views of it: the live object, the
// editor's panels, and the file as a second store reads it.
class EditorRig : public ::testing::Test
{
protected:
    EditorRig()
    {
        // The folder is made and both paths are set before the config and the store are
        // initialised, so the profile files are created under `temp` from the shipped scripts.
        wxFileName::Mkdir(temp.file("config"));
        DirHelper::SetPath(DH_CONFIG, temp.file("config"));
        DirHelper::SetPath(DH_DEFAULT_STATEMENTS, QUOR_SOURCE_DIR "/resources/config/defaultstatements/");
        ConfigHelper2::init();
        store.InitMgr("", "");
        descs.m_multiGraphDescs = &store;
        // rpm and map have a title, clt has none. Tests that expect the label "clt" rely on this:
        // a symbol without a title is shown by its name.
        descs.index("rpm", "rpm", "Engine speed", "Engine");
        descs.index("map", "map", "Manifold pressure", "Engine");
        descs.index("clt", "clt", "", "Engine");
        // Install hands back the prompter that was there before; the destructor puts it back, so
        // that no later test reaches this fixture's dead one.
        old = DescEditorPrompter::Install(&prompter);
    }
    ~EditorRig() override
    {
        // Destroy() on a top-level window only queues it for deletion. The list empties when the
        // event loop runs, which is why the loop below has to turn before the members are
        // destroyed.
        for (wxWindow* top : wxTopLevelWindows)
            top->Destroy();
        // The editors go before the store they observe.
        runEventLoopUntil([] { return wxTopLevelWindows.empty(); }, 5000);
        // Done after the windows are gone, so that a question asked while they close still goes to
        // the script and opens no real dialog.
        DescEditorPrompter::Install(old);
    }
    // Opens an editor on profile 1. The pointer is not owned by the caller: the window deletes
    // itself after closing, and the destructor of the fixture destroys those still open.
    MVG_DescEditor* Open(long nodeId = 0, long symbolId = 0)
    {
        auto* editor = new MVG_DescEditor(nullptr, &descs, 1);
        editor->InitEditor(nodeId, symbolId);
        editor->Show();
        return editor;
    }
    void Settle()
    {
        // Handles queued events without entering an event loop. The second pass takes up what the
        // first one has left queued, so call this before checking anything an editor does after
        // its handler has returned.
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessPendingEvents();
    }
    struct Buttons
    {
        // The order matters for the brace lists in the tests: Buttons{false, true, true} means
        // Apply off, Save and Restore on.
        bool apply, save, restore;
        bool operator==(const Buttons& o) const
        {
            return apply == o.apply && save == o.save && restore == o.restore;
        }
    };
    static Buttons StateOf(MVG_DescEditor* e)
    {
        return {e->m_applyButton->IsEnabled(), e->m_saveButton->IsEnabled(), e->m_restoreButton->IsEnabled()};
    }
    // Looks the profile up at each call and dereferences it unchecked, so profile 1 must exist.
    // Don't keep the reference across a reload of the store, which replaces the profile objects.
    MultiGraphDesc& Live() { return *store.FindMultiGraphDesc(1); }

    // Members are destroyed in reverse order. The folder comes first here so that it outlives the
    // store whose database files lie in it.
    TempDir temp;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope settings;
    MultiGraphDescManager store;
    widgetstest::FakeDescStore descs;
    ScriptedPrompter prompter;
    DescEditorPrompter* old = nullptr;
};

} // namespace

TEST_F(EditorRig, TheButtonsFollowTheEditsAndSaveWritesWhatAFreshStoreReadsBack)
{
    MVG_DescEditor* editor = Open();
    ASSERT_EQ(editor->OrderedNodePanels().size(), Live().m_nodes.size());
    EXPECT_EQ(StateOf(editor), (Buttons{false, false, false}));

    // A lane moved through the edit model: Save and Restore, not Apply.
    NodePanel* first = editor->OrderedNodePanels()[0];
    const long firstId = first->NodeId();
    Click(Named<wxButton>(first, "down"));
    Settle();
    EXPECT_EQ(StateOf(editor), (Buttons{false, true, true}));
    // The move has to show in both places: the node now stands second in the live profile, and the
    // same panel object, not a rebuilt one, stands second on the screen.
    EXPECT_EQ(MVG_LongOf(Live().m_nodes[1].m_props, "id"), firstId);
    EXPECT_EQ(editor->OrderedNodePanels()[1], first);

    // A typed form value: Apply too; Apply writes it into the live profile.
    SymbolPanel* rpm = first->OrderedSymbolPanels().at(0);
    auto* scale = Named<wxTextCtrlNullEx>(rpm, "scale");
    ASSERT_NE(scale, nullptr);
    scale->SetValue("2.5");
    Settle();
    EXPECT_EQ(StateOf(editor), (Buttons{true, true, true}));
    // Until Apply the typed value lives in the field alone. The entry has no "scale" key at all
    // yet, so the count is 0 and not an old number.
    EXPECT_EQ(rpm->Entry()->count("scale"), 0u);
    Click(editor->m_applyButton);
    EXPECT_EQ(StateOf(editor), (Buttons{false, true, true}));
    EXPECT_DOUBLE_EQ((*rpm->Entry())["scale"].GetDouble(), 2.5);

    // A new lane with an appended symbol, saved: the new rows get their ids, a fresh store reads the same.
    editor->OnMenuCommand(MVG_DescEditor::ID_APPEND_NODE);
    Settle();
    NodePanel* added = editor->OrderedNodePanels().back();
    // A lane that has no row in the database yet carries a negative id. Saving replaces it with
    // the positive id of the new row, checked further down.
    EXPECT_LT(added->NodeId(), 0);
    added->Command(NodePanel::CMD_APPEND_SYMBOL);
    Settle();
    ASSERT_EQ(added->OrderedSymbolPanels().size(), 1u);
    EXPECT_EQ(added->OrderedSymbolPanels()[0]->SymbolName(), "clt");
    EXPECT_EQ(added->OrderedSymbolPanels()[0]->Title(), "clt");
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(StateOf(editor), (Buttons{false, false, false}));
    EXPECT_GT(added->NodeId(), 0);
    // Compares addresses, not contents. After a save the panel must point into the store's own
    // vector; a pointer to a copy or to moved storage would make later edits vanish.
    EXPECT_EQ(added->OrderedSymbolPanels()[0]->Entry(), &Live().m_nodes.back().m_symbols[0]);

    MultiGraphDescManager fresh;
    // A second store on the same files knows only what was written. The ids are part of the
    // compared text, so the new rows must have come back with the ids the live profile was given.
    fresh.InitMgr(store.m_descFile, store.m_themeFile);
    EXPECT_EQ(Describe(*fresh.FindMultiGraphDesc(1)), Describe(Live()));
    // The backup is the restore point, and a successful save moves it on to the saved state.
    EXPECT_EQ(Describe(editor->Backup()), Describe(Live()));

    // A second save adds no row.
    const int nodes = Rows(store.m_descFile, "nodes"), symbols = Rows(store.m_descFile, "symbols");
    // Reports a change with no edit behind it, so that the second save goes over rows that already
    // exist. Equal row counts show that the new lane and symbol were not inserted again.
    editor->ProcessChange(2);
    ASSERT_TRUE(editor->Save());
    EXPECT_EQ(Rows(store.m_descFile, "nodes"), nodes);
    EXPECT_EQ(Rows(store.m_descFile, "symbols"), symbols);
    EXPECT_TRUE(prompter.asked.empty());
}

TEST_F(EditorRig, AFailedSaveKeepsSaveOnAndTheOldRestorePoint)
{
    MVG_DescEditor* editor = Open();
    const std::string before = Describe(editor->Backup());
    // Moving a lane changes its row, so the save has to update the nodes table. Without such an
    // edit the trigger below might never fire.
    editor->OrderedNodePanels()[0]->Command(NodePanel::CMD_DOWN);
    Settle();
    // Another program refuses every change of the lanes: the store's save throws inside its transaction.
    {
        wxSQLite3Database other;
        other.Open(store.m_descFile);
        // The trigger is stored in the database file, not in this connection, so it still acts on
        // the store's connection after this one is closed. raise(abort) makes the update fail with
        // an error.
        other.ExecuteUpdate(
            "create trigger refuse before update on nodes begin select raise(abort, 'refused'); end;");
        other.Close();
    }
    EXPECT_FALSE(editor->Save());
    ASSERT_EQ(prompter.asked.size(), 1u);
    // rfind with position 0 tests for a prefix. The rest of the message is the database's own
    // error text and is left open.
    EXPECT_EQ(prompter.asked[0].rfind("Error: The profile was not saved:", 0), 0u) << prompter.asked[0];
    EXPECT_TRUE(editor->m_saveButton->IsEnabled());
    // The live profile still has the moved lane, but the restore point must stay at the last state
    // that really reached the file.
    EXPECT_EQ(Describe(editor->Backup()), before);

    // A closed store saves nothing and says so.
    store.m_descDB->Close();
    EXPECT_FALSE(editor->Save());
    EXPECT_EQ(prompter.asked.back(), "Error: The profile is in no open profile database: nothing was saved.");
    EXPECT_TRUE(editor->m_saveButton->IsEnabled());
}

TEST_F(EditorRig, RestorePutsTheBackupIntoTheStoresOwnObjectAndReopensTheEditor)
{
    MVG_DescEditor* editor = Open(0, 0);
    // The address is kept because the restore must fill this object in place. Others hold pointers
    // to it, among them the editor that is opened again.
    MultiGraphDesc* stored = &Live();
    const std::string before = Describe(Live());
    NodePanel* lane = editor->OrderedNodePanels()[0];
    lane->Command(NodePanel::CMD_UP);
    editor->OrderedNodePanels()[1]->Command(NodePanel::CMD_REMOVE);
    Settle();
    // Makes sure the two commands did change the profile; otherwise the comparison after the
    // restore would hold without any restore.
    ASSERT_NE(Describe(Live()), before);

    MVG_DescEditor* reopened = nullptr;
    // The new editor is opened later from the event loop, not inside the click, so a hook is the
    // way to get hold of it. The lambda refers to a local variable and is taken out again once it
    // has fired.
    DescEditorReopener::OnReopened() = [&reopened](MVG_DescEditor* e) { reopened = e; };
    Click(editor->m_restoreButton);
    EXPECT_EQ(store.FindMultiGraphDesc(1), stored);
    EXPECT_EQ(Describe(Live()), before);
    EXPECT_FALSE(Live().m_changed);
    ASSERT_TRUE(runEventLoopUntil([&] { return reopened != nullptr; }, 10000));
    DescEditorReopener::OnReopened() = nullptr;
    EXPECT_EQ(reopened->OrderedNodePanels().size(), Live().m_nodes.size());
    EXPECT_FALSE(reopened->m_saveButton->IsEnabled());
    EXPECT_EQ(&reopened->Model().Desc(), stored);
}

TEST_F(EditorRig, LanesAndSymbolsGoByTheirOwnButtonsAndTheirIdsAreDeletedOnSave)
{
    MVG_DescEditor* editor = Open();
    NodePanel* knock = editor->OrderedNodePanels().back();
    ASSERT_EQ(knock->OrderedSymbolPanels().size(), 4u);
    SymbolPanel* second = knock->OrderedSymbolPanels()[1];
    // The last shown form is this one: its removal must clear the editor state.
    Click(Named<wxButton>(second, "title"));
    EXPECT_TRUE(second->IsFormShown());
    // The id is read while the panel is still there. Removal hides the panel at once, and after
    // the pending events it is out of the lane's list, so `second` is not used beyond that point.
    const long secondId = second->EntryId();
    Click(Named<wxButton>(second, "remove"));
    EXPECT_FALSE(second->IsShown());
    EXPECT_EQ(editor->Model().m_state.count("lastShowedSymbolItem"), 0u);
    Settle();
    EXPECT_EQ(knock->OrderedSymbolPanels().size(), 3u);
    // A removed symbol leaves the profile at once, while its id waits in this list. The row in the
    // file goes only when Save works the list off.
    EXPECT_EQ(Live().m_deletedSymbolIds, std::vector<int>{static_cast<int>(secondId)});

    // The first symbol moved left becomes the last, in the model and on the screen.
    SymbolPanel* head = knock->OrderedSymbolPanels()[0];
    // Moving wraps around: with three symbols left, the first one moved left goes to the end, and
    // the model's order has to follow the screen's.
    Click(Named<wxButton>(head, "left"));
    EXPECT_EQ(knock->OrderedSymbolPanels().back(), head);
    EXPECT_EQ(MVG_LongOf(knock->Node()->m_symbols.back(), "id"), head->EntryId());

    NodePanel* battery = editor->OrderedNodePanels()[3];
    const long batteryId = battery->NodeId();
    const size_t lanes = editor->OrderedNodePanels().size();
    Click(Named<wxButton>(battery, "remove"));
    EXPECT_FALSE(battery->IsShown());
    Settle();
    EXPECT_EQ(editor->OrderedNodePanels().size(), lanes - 1);
    EXPECT_EQ(editor->NodePanels().count(batteryId), 0u);
    ASSERT_TRUE(editor->Save());
    // The starting profile has 11 symbols in 6 lanes. One symbol was removed by its own button and
    // one went with the battery lane, so 9 symbol rows and 5 lane rows stay.
    EXPECT_EQ(Rows(store.m_descFile, "symbols"), 11 - 2);
    EXPECT_EQ(Rows(store.m_descFile, "nodes"), 6 - 1);
}

TEST_F(EditorRig, TheColourDialogKeepsTheFieldsAlphaAndFlagsAndNamesApplyAsTyped)
{
    MVG_DescEditor* editor = Open();
    SymbolPanel* rpm = editor->OrderedNodePanels()[0]->OrderedSymbolPanels()[0];
    auto* field = Named<ColorSetupPanel>(rpm, "color");
    ASSERT_NE(field, nullptr);
    wxTextCtrl* colour = field->GetTextCtrl();
    colour->SetValue("rgba(255,128,0,200)");
    GUIDescGUIItem* binding = rpm->Binding("color");
    ASSERT_NE(binding, nullptr);
    // ChooseColour takes an index, which is worked out here as the distance of the binding from
    // the start of the list: the third binding gives 2. This holds only while `binding` points
    // into that same list.
    rpm->ChooseColour(static_cast<size_t>(binding - rpm->Bindings().data()));
    ASSERT_EQ(prompter.presets.size(), 1u);
    // The dialog must open with the colour typed in the field, alpha 200 included, although that
    // text was never applied.
    EXPECT_EQ(prompter.presets[0], wxColour(255, 128, 0, 200));
    // Red, green and blue come from the dialog's 10, 20, 30; the 200 is the field's former alpha,
    // as the chosen colour itself is opaque.
    EXPECT_EQ(colour->GetValue(), "rgba(10,20,30,200)");
    // An opaque field gets the CSS rgb form.
    colour->SetValue("#FF0000");
    rpm->ChooseColour(static_cast<size_t>(binding - rpm->Bindings().data()));
    EXPECT_EQ(colour->GetValue(), "rgb(10, 20, 30)");

    // A name another entry shows asks first; No keeps the old one.
    prompter.answers = {wxNO};
    EXPECT_FALSE(rpm->SetSymbolName("map"));
    EXPECT_EQ(rpm->SymbolName(), "rpm");
    // Chosen in the name chooser's menu: No there keeps the chooser as it was, Yes takes the name.
    auto* name = Named<MVG_SymbolChooserPanel>(rpm, "name");
    ASSERT_NE(name, nullptr);
    // The menu is built but never shown. Its item ids are enough to make a choice through
    // selectMenuItem, so the test needs no popup and no pointer.
    std::unique_ptr<wxMenu> menu(name->buildMenu());
    const int mapItem = ItemOf(menu.get(), "Engine", "Manifold pressure");
    ASSERT_NE(mapItem, wxNOT_FOUND);
    prompter.answers = {wxNO};
    name->selectMenuItem(mapItem);
    EXPECT_EQ(rpm->SymbolName(), "rpm");
    // After a No the value, the label and the modified mark must all be as before. A chooser that
    // kept "map" would hand the refused name over at the next Apply.
    EXPECT_EQ(name->GetValue().GetString(), "rpm");
    EXPECT_EQ(name->GetLabelText(), "Engine speed");
    EXPECT_FALSE(name->IsContentModified());
    prompter.answers = {wxYES};
    name->selectMenuItem(mapItem);
    EXPECT_EQ(rpm->SymbolName(), "map");
    EXPECT_EQ(name->GetLabelText(), "Manifold pressure");
    EXPECT_TRUE(name->IsContentModified());
    // One question for the direct SetSymbolName call and one for each of the two menu choices.
    // Nothing else may have asked.
    EXPECT_EQ(prompter.asked.size(), 3u);
    // A limit emptied to its null text drops the field; the title follows the applied name.
    auto* limit = Named<wxTextCtrlNullEx>(rpm, "limit_max");
    limit->ChangeToNull();
    editor->Apply();
    EXPECT_EQ((*rpm->Entry())["name"].GetString(), "map");
    EXPECT_EQ(rpm->Title(), "Manifold pressure");
    EXPECT_EQ(rpm->Entry()->count("limit_max"), 0u);
    // The helper is used because the entry may hold the colour as a variant or as text; the check
    // is on the colour, not on how it is kept.
    EXPECT_EQ(DrawHelper::GetColorAsString(ColourOfEntry(*rpm->Entry()), wxC2S_CSS_SYNTAX),
              "rgb(10, 20, 30)");
}

TEST_F(EditorRig, TheProfilesEditorRenamesDeletesAndOpensByTheProfilesId)
{
    ASSERT_NE(store.SaveAsMultiGraphDesc(1, "Track day"), nullptr);
    auto* profiles = new MVG_ProfilesEditor(nullptr, &descs);
    ASSERT_EQ(profiles->m_descCombo->GetCount(), 2u);
    profiles->m_descCombo->SetStringSelection("Track day");
    // The quotes in the title test that it passes unharmed through the combo box, the text field
    // and the SQL that stores it.
    profiles->m_descTitleCtrl->SetValue("Track \"day\" 2");
    profiles->SetDescTitle();
    EXPECT_EQ(profiles->m_descCombo->GetStringSelection(), "Track \"day\" 2");
    EXPECT_EQ(profiles->m_descTitleCtrl->GetValue(), "Track \"day\" 2");
    MultiGraphDescManager fresh;
    fresh.InitMgr(store.m_descFile, store.m_themeFile);
    bool found = false;
    for (const auto& [id, title] : fresh.GetMultiGraphDescProfiles())
        found = found || title == "Track \"day\" 2";
    EXPECT_TRUE(found);

    // An editor on the profile closes when the profile is deleted.
    wxFrame* editor = profiles->OpenDescEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(profiles->m_delDescButton->IsEnabled());
    // No answer is queued, so the prompter agrees to the deletion by default.
    profiles->DelDesc();
    EXPECT_FALSE(editor->IsShown());
    EXPECT_EQ(profiles->m_descCombo->GetCount(), 1u);
    EXPECT_EQ(profiles->m_descCombo->GetSelection(), 0);
    // One profile is left, and the last one must not be deleted, so the button goes off.
    EXPECT_FALSE(profiles->m_delDescButton->IsEnabled());
    Settle();
}

TEST_F(EditorRig, DeletingAProfileNamesTheGroupsThatUseItAndGroupsThatCannotAnswerDeleteNothing)
{
    ASSERT_NE(store.SaveAsMultiGraphDesc(1, "Track day"), nullptr);
    // The copy just made is taken to have the highest id, which is the last key of the map.
    const int trackDay = static_cast<int>(store.m_descHash.rbegin()->first);
    groupstest::StoreFixture groups;
    groups.makeGroupsFile();
    const long dash = groups.addGroup("Dash");
    const long pit = groups.addGroup("Pit");
    const wxString id = wxString::Format("%d", trackDay);
    // Two gauges in Dash use the copied profile, while the one in Pit uses profile 1. The warning
    // must therefore list Dash with 2 and leave Pit out.
    groups.addGauge(dash, "7", "rpm", 0, 0, 100, 100, id);
    groups.addGauge(dash, "7", "map", 0, 0, 100, 100, id);
    groups.addGauge(pit, "7", "rpm", 0, 0, 100, 100, "1");
    descs.m_groupManager = &groups.open();

    auto* profiles = new MVG_ProfilesEditor(nullptr, &descs);
    profiles->m_descCombo->SetStringSelection("Track day");
    // Two questions come one after the other: Yes to the deletion itself, then Cancel to the
    // warning about the groups that use the profile. The second answer must stop everything.
    prompter.answers = {wxYES, wxCANCEL};
    profiles->DelDesc();
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1],
              "Warning: This descriptor profile is used in these groups:\nDash: 2 gauge(s)\n"
              "\n\nRealy want to delete?");
    EXPECT_NE(store.FindMultiGraphDesc(trackDay), nullptr);

    // A groups store that cannot be asked: nothing is deleted and the user is told.
    groupstest::TestStore closed(&groups.config);
    descs.m_groupManager = &closed;
    prompter.asked.clear();
    // Only the first question has a scripted answer; the error message that follows gets the
    // default wxOK.
    prompter.answers = {wxYES};
    profiles->DelDesc();
    ASSERT_EQ(prompter.asked.size(), 2u);
    EXPECT_EQ(prompter.asked[1].rfind("Error: The gauge groups cannot be asked", 0), 0u) << prompter.asked[1];
    EXPECT_NE(store.FindMultiGraphDesc(trackDay), nullptr);

    // Answered OK, the profile goes, and the last one left cannot be deleted.
    descs.m_groupManager = &*groups.store;
    prompter.answers = {wxYES, wxOK};
    profiles->DelDesc();
    EXPECT_EQ(store.FindMultiGraphDesc(trackDay), nullptr);
    EXPECT_FALSE(profiles->m_delDescButton->IsEnabled());
    prompter.asked.clear();
    // With a single profile left DelDesc returns before it asks anything, even when called past
    // the disabled button.
    profiles->DelDesc();
    EXPECT_TRUE(prompter.asked.empty());
    // `groups` is local and ends with this test, while the windows and `descs` live until the
    // fixture is torn down. The pointer is cleared so that nothing reaches the dead store in
    // between.
    descs.m_groupManager = nullptr;
}

TEST_F(EditorRig, TheNodeEditorWritesTitleAndRatioAndAReloadedStoreClosesTheEditor)
{
    MVG_DescEditor* editor = Open();
    NodePanel* lane = editor->OrderedNodePanels()[1];
    // The panel is kept by address: a second call must give back this same one, as two panels on
    // one lane could overwrite each other's values.
    NodeEditPanel* node = lane->OpenNodeEditor();
    EXPECT_EQ(lane->OpenNodeEditor(), node) << "a second click focuses the open one";
    EXPECT_EQ(node->m_titleCtrl->GetValue(), "Load");
    node->m_titleCtrl->SetValue("Load \"kPa\"");
    node->m_ratioCtrl->SetValue("0.25");
    node->Apply();
    Settle();
    EXPECT_EQ(lane->Node()->m_props["title"].GetString(), "Load \"kPa\"");
    EXPECT_DOUBLE_EQ(lane->Node()->m_props["flagdisplayratio"].GetDouble(), 0.25);
    EXPECT_TRUE(editor->m_saveButton->IsEnabled());
    // A ratio that is no number leaves the one there.
    node->m_ratioCtrl->SetValue("abc");
    node->Apply();
    EXPECT_DOUBLE_EQ(lane->Node()->m_props["flagdisplayratio"].GetDouble(), 0.25);
    ASSERT_TRUE(editor->Save());
    MultiGraphDescManager fresh;
    fresh.InitMgr(store.m_descFile, store.m_themeFile);
    EXPECT_EQ(fresh.FindMultiGraphDesc(1)->m_nodes[1].m_props["title"].GetString(), "Load \"kPa\"");

    // Reloading the store drops the profile objects the editor works on: it closes.
    store.InitMgr(store.m_descFile, store.m_themeFile);
    EXPECT_FALSE(editor->IsShown());
    ASSERT_TRUE(runEventLoopUntil([] { return wxTopLevelWindows.empty(); }, 5000));
}

TEST_F(EditorRig, TheThemeEditorAppliesRowsKeepsEmptiedOnesAndRestoresWithoutWriting)
{
    auto* profiles = new MVG_ProfilesEditor(nullptr, &descs);
    auto* editor = dynamic_cast<MVG_ThemeEditor*>(profiles->OpenThemeEditor());
    ASSERT_NE(editor, nullptr);
    const unsigned id = static_cast<unsigned>(editor->ProfileId());
    MultiGraphTheme* theme = store.FindMultiGraphTheme(id);
    ASSERT_NE(theme, nullptr);
    // Finds a row by property name and returns a reference into the editor's own list, so changes
    // reach the real controls. An unknown name throws, which fails the test with that name instead
    // of using a wrong row.
    auto row = [editor](const wxString& name) -> MVG_ThemeEditor::ThemeLine& {
        for (MVG_ThemeEditor::ThemeLine& line : editor->m_lines)
            if (line.property.m_name == name)
                return line;
        throw std::runtime_error("no row " + name.ToStdString());
    };
    const wxString background = theme->MakeString("bgcolor");
    const double caption = theme->GetDouble("captionsize", -1);
    // The value must be there to begin with, or the later check that an emptied row keeps it would
    // prove nothing.
    ASSERT_FALSE(background.empty());
    EXPECT_FALSE(editor->m_applyButton->IsEnabled());

    // Colours are in the program's colour field, numbers in plain text rows.
    EXPECT_NE(row("bgcolor").colour, nullptr);
    EXPECT_EQ(row("bgcolor").colour->GetColorStr(), background);
    EXPECT_EQ(row("captionsize").colour, nullptr);
    row("captionsize").text->SetValue("31");
    // Emptying the field marks the row as null. In a theme this means "leave the value alone",
    // unlike in the symbol form, where a null field is dropped from the entry.
    row("bgcolor").field->ChangeToNull();
    Settle();
    EXPECT_TRUE(editor->m_applyButton->IsEnabled());
    editor->Apply();
    EXPECT_DOUBLE_EQ(theme->GetDouble("captionsize", -1), 31.0);
    EXPECT_EQ(theme->MakeString("bgcolor"), background) << "an emptied row keeps its value";

    // The colour dialog keeps the row's alpha, and the chosen colour is an edit to apply.
    row("selectcolor").text->SetValue("rgba(10,20,30,120)");
    editor->Apply();
    EXPECT_FALSE(editor->m_applyButton->IsEnabled());
    prompter.colour = wxColour(200, 100, 50);
    // The index is the distance of the row from the start of m_lines, so the reference must come
    // from that very list.
    editor->ChooseColour(static_cast<size_t>(&row("selectcolor") - editor->m_lines.data()));
    EXPECT_EQ(row("selectcolor").text->GetValue(), "rgba(200,100,50,120)");
    Settle();
    EXPECT_TRUE(editor->m_applyButton->IsEnabled());
    editor->Apply();
    EXPECT_EQ(theme->GetColor("selectcolor", wxNullColour), wxColour(200, 100, 50, 120));

    // Restore brings the saved values back into the store's own object; a save then writes nothing.
    editor->RestoreTheme();
    EXPECT_EQ(store.FindMultiGraphTheme(id), theme);
    EXPECT_DOUBLE_EQ(theme->GetDouble("captionsize", -1), caption);
    EXPECT_EQ(row("captionsize").text->GetValue(), theme->MakeString("captionsize"));
    ASSERT_TRUE(editor->Save());
    MultiGraphDescManager fresh;
    fresh.InitMgr(store.m_descFile, store.m_themeFile);
    // The caption size of 31 was applied to the live theme only. A fresh store still reads the old
    // size, so neither Apply nor the save after the restore brought it into the file.
    EXPECT_DOUBLE_EQ(fresh.FindMultiGraphTheme(id)->GetDouble("captionsize", -1), caption);

    // No Apply in between: Save has to take over the values typed in the form before it writes, so
    // 33 must reach the file.
    row("captionsize").text->SetValue("33");
    Settle();
    ASSERT_TRUE(editor->Save());
    MultiGraphDescManager again;
    again.InitMgr(store.m_descFile, store.m_themeFile);
    EXPECT_DOUBLE_EQ(again.FindMultiGraphTheme(id)->GetDouble("captionsize", -1), 33.0);
}

TEST_F(EditorRig, DeletingTheThemeAnEditorHasOpenClosesThatEditorAndLeavesTheOthers)
{
    ASSERT_NE(store.SaveAsMultiGraphTheme(1, "Night"), nullptr);
    auto* profiles = new MVG_ProfilesEditor(nullptr, &descs);
    profiles->m_themeCombo->SetStringSelection("Night");
    auto* night = dynamic_cast<MVG_ThemeEditor*>(profiles->OpenThemeEditor());
    ASSERT_NE(night, nullptr);
    const unsigned nightId = static_cast<unsigned>(night->ProfileId());
    ASSERT_NE(nightId, 1u);
    // There are two themes, and their order in the combo box is not relied on: if "Night" is at 0
    // take 1, otherwise take 0.
    profiles->m_themeCombo->SetSelection(profiles->m_themeCombo->FindString("Night") == 0 ? 1 : 0);
    auto* other = dynamic_cast<MVG_ThemeEditor*>(profiles->OpenThemeEditor());
    ASSERT_NE(other, nullptr);
    ASSERT_NE(static_cast<unsigned>(other->ProfileId()), nightId);
    const double otherCaption = store.FindMultiGraphTheme(1)->GetDouble("captionsize", -1);

    profiles->m_themeCombo->SetStringSelection("Night");
    prompter.answers = {wxYES};
    profiles->DelTheme();
    EXPECT_EQ(store.FindMultiGraphTheme(nightId), nullptr);
    EXPECT_FALSE(night->IsShown());
    // The window is deleted at some turn of the event loop. The pointer is only compared with the
    // list and never followed, since its object may be gone already.
    ASSERT_TRUE(runEventLoopUntil(
        [&] {
            return std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), night) ==
                   wxTopLevelWindows.end();
        },
        5000));
    // The other editor stays on its own theme, and nobody reports a theme without a database.
    EXPECT_TRUE(other->IsShown());
    // The remaining editor still has its theme in the store, so its save must succeed. Had it been
    // switched to the deleted theme, the messages checked below would give it away.
    EXPECT_TRUE(other->Save());
    for (const std::string& asked : prompter.asked)
        EXPECT_EQ(asked.find("no open theme database"), std::string::npos) << asked;
    EXPECT_DOUBLE_EQ(store.FindMultiGraphTheme(1)->GetDouble("captionsize", -1), otherCaption);
}

namespace {

/// Gauge descriptors of the rig's symbols, in the store's order (by name), with their ids.
void AddDescriptors(widgetstest::FakeDescStore& descs)
{
    // The ids do not follow the order of the names (4, 5, 3), so a list sorted by id would not
    // pass for one sorted by name.
    const struct
    {
        const char* name;
        const char* type;
        long id;
    } rows[] = {{"Bar rpm", "rpm", 4}, {"Dial map", "map", 5}, {"Round rpm", "rpm", 3}};
    for (const auto& row : rows)
    {
        // addDesc appends, so Last() in the next line is the descriptor just added, and its id is
        // set there.
        descs.addDesc(row.name, row.type);
        (*descs.m_gaugeDescs.Last())["id"] = row.id;
    }
}

// Gives the labels in menu order without mnemonics and accelerators. `checked` is written only
// when an item is checked, so an empty string passed in stays empty if there is none.
std::vector<wxString> Labels(wxMenu* menu, wxString* checked = nullptr)
{
    std::vector<wxString> labels;
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        labels.push_back(item->GetItemLabelText());
        if (checked && item->IsChecked())
            *checked = item->GetItemLabelText();
    }
    return labels;
}

} // namespace

TEST_F(EditorRig, TheChoosersShowTheEntryOutsideAFormAndReportOnlyChoices)
{
    AddDescriptors(descs);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "choosers");
    std::vector<int> heard;
    // Command events travel up to the parent windows, so this one handler on the frame hears the
    // choosers placed in it. GetInt() is the kind of change.
    frame->Bind(EditorValueChangedEvent, [&heard](wxCommandEvent& e) { heard.push_back(e.GetInt()); });
    MVG_DescManager model(&descs, 1, &store);

    // The symbol chooser by entry: title, a flag's own name, or an empty label in the null look.
    const struct
    {
        const char* name;
        const char* type;
        const char* label;
        bool nullLook;
    } names[] = {
        {"rpm", "", "Engine speed", false},
        {"fanOn", "flag", "fanOn", false},
        {"egt", "", "", true},
    };
    for (const auto& row : names)
    {
        wxVariantHash entry;
        entry["name"] = row.name;
        // The type is left out of the entry when the row has none, so the chooser meets a missing
        // key and not an empty string.
        if (*row.type)
            entry["type"] = row.type;
        auto* chooser = new MVG_SymbolChooserPanel(frame, &descs);
        chooser->SetSymbol(&entry);
        EXPECT_EQ(chooser->GetLabelText(), row.label);
        EXPECT_EQ(chooser->GetValue().GetString(), row.name);
        EXPECT_EQ(chooser->m_control->GetBackgroundColour() == chooser->m_bgNull, row.nullLook) << row.name;
        EXPECT_FALSE(chooser->IsContentModified());
        // The null look concerns the colour only. The entry with the unknown name egt is drawn
        // that way, yet it has a value and must not count as null.
        EXPECT_FALSE(chooser->IsNull());
    }
    // Queued events are delivered before the check, so that a report sent late would be noticed as
    // well.
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(heard.empty());

    // Outside a symbol panel every name is taken; the choice marks the field and reports kind 1.
    wxVariantHash rpmEntry;
    rpmEntry["name"] = "rpm";
    auto* chooser = new MVG_SymbolChooserPanel(frame, &descs);
    chooser->SetSymbol(&rpmEntry);
    chooser->SetSymbolName("map", true);
    EXPECT_EQ(chooser->GetLabelText(), "Manifold pressure");
    EXPECT_TRUE(chooser->IsContentModified());
    // Checked with no event handling in between: the report goes out while SetSymbolName runs,
    // once for the one choice.
    EXPECT_EQ(heard, std::vector<int>{1});
    EXPECT_TRUE(prompter.asked.empty());

    // The descriptor chooser: "DEFAULT" without an id or for an id no descriptor has.
    const struct
    {
        long stored; // -1: no "gaugedesc_id"
        const char* label;
        bool null;
    } ids[] = {{-1, "DEFAULT", true}, {3, "Round rpm", false}, {99, "DEFAULT", true}};
    heard.clear();
    for (const auto& row : ids)
    {
        wxVariantHash entry;
        entry["name"] = "rpm";
        if (row.stored >= 0)
            entry["gaugedesc_id"] = row.stored;
        auto* desc = new MVG_SymbolDescChooserPanel(frame, &model);
        desc->SetSymbol(&entry);
        EXPECT_EQ(desc->GetLabelText(), row.label);
        EXPECT_EQ(desc->IsNull(), row.null) << row.label;
        if (row.stored < 0)
            EXPECT_TRUE(desc->GetValue().IsNull());
        else
            EXPECT_EQ(desc->GetValue().GetLong(), row.stored);
        EXPECT_FALSE(desc->IsContentModified());

        // The menu: the descriptors of the symbol's type in the store's order, the chosen one checked.
        wxString checked;
        std::unique_ptr<wxMenu> menu(desc->BuildMenu());
        EXPECT_EQ(Labels(menu.get(), &checked), (std::vector<wxString>{"Bar rpm", "Round rpm"}));
        // For the stored id 3 "Round rpm" is checked. For no id, and for 99, no item is, so the
        // string stays empty.
        EXPECT_EQ(checked, row.stored == 3 ? "Round rpm" : "");
        // Without a graph the editor button does nothing.
        desc->OpenDescEditor();
    }
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(heard.empty());

    // A symbol whose type no descriptor has gets an empty menu; an id no menu gave changes nothing.
    wxVariantHash unknown;
    unknown["name"] = "egt";
    auto* desc = new MVG_SymbolDescChooserPanel(frame, &model);
    desc->SetSymbol(&unknown);
    std::unique_ptr<wxMenu> empty(desc->BuildMenu());
    EXPECT_EQ(empty->GetMenuItemCount(), 0u);
    desc->SelectMenuItem(12345);
    EXPECT_EQ(desc->GetDescId(), -1);
    EXPECT_TRUE(heard.empty());
    frame->Destroy();
}

TEST_F(EditorRig, ADescriptorChosenInTheFormFollowsTheChosenSymbolAndReachesTheProfileOnApply)
{
    AddDescriptors(descs);
    MVG_DescEditor* editor = Open();
    SymbolPanel* rpm = editor->OrderedNodePanels()[0]->OrderedSymbolPanels()[0];
    auto* name = Named<MVG_SymbolChooserPanel>(rpm, "name");
    auto* desc = Named<MVG_SymbolDescChooserPanel>(rpm, "gaugedesc_id");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(name->GetLabelText(), "Engine speed");
    EXPECT_EQ(desc->GetLabelText(), "DEFAULT");
    Settle();
    // Filling the form from the entry must not look like an edit, so all three buttons are still
    // off after the pending events.
    EXPECT_EQ(StateOf(editor), (Buttons{false, false, false}));

    {
        std::unique_ptr<wxMenu> menu(desc->BuildMenu());
        desc->SelectMenuItem(menu->FindItem("Round rpm"));
    }
    EXPECT_EQ(desc->GetLabelText(), "Round rpm");
    EXPECT_TRUE(desc->IsContentModified());
    Settle();
    // Restore stays off because the profile itself is still unchanged; the choice is only in the
    // form. A moved lane, by contrast, changes the profile at once and turns Restore on.
    EXPECT_EQ(StateOf(editor), (Buttons{true, true, false}));
    editor->Apply();
    EXPECT_EQ(MVG_LongOf(*rpm->Entry(), "gaugedesc_id", -1), 3);
    EXPECT_FALSE(desc->IsContentModified());

    // A name chosen and not applied yet already decides the descriptors offered.
    {
        std::unique_ptr<wxMenu> menu(name->buildMenu());
        name->selectMenuItem(ItemOf(menu.get(), "Engine", "clt"));
    }
    EXPECT_EQ(rpm->SymbolName(), "clt");
    {
        std::unique_ptr<wxMenu> menu(desc->BuildMenu());
        // The menu goes by the symbol shown in the form, now clt, and no descriptor is of type
        // clt. The entry still says rpm at this point, which would have given two items.
        EXPECT_EQ(menu->GetMenuItemCount(), 0u);
    }
    {
        // Indexing clt again with the type map makes "Dial map", id 5, the one descriptor that
        // fits. The menu is built anew to see it.
        descs.index("clt", "map", "", "Engine");
        std::unique_ptr<wxMenu> menu(desc->BuildMenu());
        EXPECT_EQ(Labels(menu.get()), std::vector<wxString>{"Dial map"});
        desc->SelectMenuItem(menu->FindItem("Dial map"));
    }
    editor->Apply();
    EXPECT_EQ((*rpm->Entry())["name"].GetString(), "clt");
    EXPECT_EQ(MVG_LongOf(*rpm->Entry(), "gaugedesc_id", -1), 5);
    ASSERT_TRUE(editor->Save());
    MultiGraphDescManager fresh;
    fresh.InitMgr(store.m_descFile, store.m_themeFile);
    const wxVariantHash& saved = fresh.FindMultiGraphDesc(1)->m_nodes[0].m_symbols[0];
    EXPECT_EQ(MVG_LongOf(saved, "gaugedesc_id", -1), 5);

    // An id that no descriptor has shows "DEFAULT"; the form counts it as null and drops it on Apply.
    (*rpm->Entry())["gaugedesc_id"] = 99L;
    // The entry was changed behind the form's back, so the chooser has to be given it again to
    // show the new id.
    desc->SetSymbol(rpm->Entry());
    EXPECT_EQ(desc->GetLabelText(), "DEFAULT");
    EXPECT_EQ(desc->GetValue().GetLong(), 99);
    editor->Apply();
    EXPECT_EQ(rpm->Entry()->count("gaugedesc_id"), 0u);
    EXPECT_TRUE(prompter.asked.empty());
}

namespace {

/// Presses the keys into the next menu that `chooser` pops up, once it is open; Escape closes a menu that
/// is still open long after, so that a lost key fails the test instead of leaving the menu up.
class MenuKeys
{
public:
    MenuKeys(wxWindow* chooser, std::vector<int> keys) : m_keys(std::move(keys))
    {
        // The keys cannot simply be sent after the click, because a popup menu may hold up the
        // caller until it closes. The open event starts a timer instead, which fires while the
        // menu is up.
        chooser->Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& event) {
            event.Skip();
            // Opening a submenu can raise this event too. Only the first one starts the timer, or
            // the keys would be typed twice; the count goes on for the failure message.
            if (m_opened++ == 0)
                m_press.StartOnce(300);
        });
        m_press.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            for (int key : m_keys)
                m_sim.Char(key);
            m_escape.StartOnce(5000);
        });
        m_escape.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { m_sim.Char(WXK_ESCAPE); });
    }
    // Stops both timers, so that neither the keys nor the late Escape go to whatever has the focus
    // after the menu is done.
    ~MenuKeys()
    {
        m_press.Stop();
        m_escape.Stop();
    }
    int opened() const { return m_opened; }

private:
    std::vector<int> m_keys;
    int m_opened = 0;
    wxUIActionSimulator m_sim;
    wxTimer m_press;
    wxTimer m_escape;
};

void ClickOn(wxUIActionSimulator& sim, wxWindow* window)
{
    // The simulator works in screen coordinates, so the click goes to the middle of the window's
    // screen rectangle: with x = 100 and a width of 40 the pointer moves to 120.
    const wxRect rect = window->GetScreenRect();
    sim.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    sim.MouseClick();
}

} // namespace

TEST_F(EditorRig, PointerTheChoosersButtonsPopUpTheirMenusAndTheKeyedChoiceIsTaken)
{
    // The pointer and the keyboard belong to the whole display, so real input needs a turn of its
    // own. Declared first, the lock is held until the other locals are gone.
    DisplayInputLock turn;
    AddDescriptors(descs);
    MVG_DescEditor* editor = Open();
    editor->SetPosition(wxPoint(0, 0));
    editor->Raise();
    SymbolPanel* rpm = editor->OrderedNodePanels()[0]->OrderedSymbolPanels()[0];
    // The form has to be unfolded first: a click needs a button that is really on the screen,
    // unlike the direct calls in the other tests.
    rpm->ShowHide();
    auto* desc = Named<MVG_SymbolDescChooserPanel>(rpm, "gaugedesc_id");
    auto* name = Named<MVG_SymbolChooserPanel>(rpm, "name");
    ASSERT_NE(desc, nullptr);
    ASSERT_NE(name, nullptr);
    wxWindow* popup = Named<wxWindow>(desc, "choose");
    ASSERT_NE(popup, nullptr);
    // This button is found by its class among the chooser's children; if there were several, the
    // last one would be taken.
    wxWindow* settings = nullptr;
    for (wxWindow* child : name->GetChildren())
        if (wxDynamicCast(child, wxBitmapButton))
            settings = child;
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(
        runEventLoopUntil([&] { return popup->IsShownOnScreen() && settings->IsShownOnScreen(); }, 20000));
    // Being shown does not mean that the layout has come to rest. The extra wait lets it settle
    // before the buttons' positions are read.
    runEventLoopFor(300);

    wxUIActionSimulator sim;
    {
        // The first descriptor of the symbol's type.
        MenuKeys keys(desc, {WXK_DOWN, WXK_RETURN});
        ClickOn(sim, popup);
        // An id of -1 stands for no descriptor, so any other value shows that the keyed choice has
        // arrived. The timeout is far longer than the Escape delay, so a menu that got no key is
        // closed first.
        ASSERT_TRUE(runEventLoopUntil([&] { return desc->GetDescId() != -1; }, 20000))
            << "menus opened: " << keys.opened();
    }
    // Down reaches the first item, and the store's order is by name, so this is "Bar rpm" with id
    // 4, not the lowest id 3.
    EXPECT_EQ(desc->GetDescId(), 4);
    EXPECT_EQ(desc->GetLabelText(), "Bar rpm");
    {
        // The group's submenu, its first symbol.
        MenuKeys keys(name, {WXK_DOWN, WXK_RIGHT, WXK_RETURN});
        ClickOn(sim, settings);
        ASSERT_TRUE(runEventLoopUntil([&] { return rpm->SymbolName() != "rpm"; }, 20000))
            << "menus opened: " << keys.opened();
    }
    EXPECT_EQ(name->GetValue().GetString(), "clt");
    EXPECT_EQ(name->GetLabelText(), "clt");
    Settle();
    EXPECT_TRUE(editor->m_applyButton->IsEnabled());
}

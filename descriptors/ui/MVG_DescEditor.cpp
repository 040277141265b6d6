#include "descriptors/ui/MVG_DescEditor.h"

#include "common/EditorEvents.h"
#include "common/Logger.h"
#include "common/ui/ModalQueue.h"
#include "common/ui/ProgramIcon.h"
#include "config/ConfigHashHelper.h"
#include "config/ConfigHelper2.h"
#include "config/GuiSettings.h"
#include "descriptors/FlagDescStore.h"
#include "descriptors/MultiGraphDescManager.h"
#include "descriptors/MultiValueGraphException.h"
#include "descriptors/ui/DescEditorPrompter.h"
#include "descriptors/ui/MVG_ProfilesEditor.h"
#include "widgets/GaugeProperties.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/wxsqlite3.h>

const char* const MVG_DescEditor::kTitlePrefix = "Multi Graph Desc editor for profile: ";

namespace {

const char* const kClassName = "MVG_DescEditor";

bool StateOf(const wxVariantHash& states, const char* key)
{
    const auto it = states.find(key);
    return it != states.end() && !it->second.IsNull() && it->second.GetBool();
}

MultiGraphDescManager* StoreOf(GaugeDescManager* gaugeDescs, MultiGraphDescManager* profiles)
{
    return profiles ? profiles : (gaugeDescs ? gaugeDescs->m_multiGraphDescs : nullptr);
}

} // namespace

MVG_DescEditor::MVG_DescEditor(wxWindow* parent, GaugeDescManager* gaugeDescs, int profileId,
                               MultiGraphDescManager* profiles)
    : m_mgManager(StoreOf(gaugeDescs, profiles)), m_gdManager(gaugeDescs),
      m_descManager(std::make_unique<MVG_DescManager>(gaugeDescs, profileId, m_mgManager)),
      m_profileId(profileId)
{
    m_states["floatonparent"] = true;
    m_states["stayontop"] = false;
    m_states["isToggleSymbols"] = m_descManager->m_state["isToggleSymbols"];
    if (ConfigBase* config = ConfigHelper2::getConfig(1))
        ConfigHashHelper::GetValues(kClassName, m_states, config);
    m_descManager->m_state["isToggleSymbols"] = StateOf(m_states, "isToggleSymbols");

    long style = wxDEFAULT_FRAME_STYLE;
    if (StateOf(m_states, "floatonparent") && parent)
        style |= wxFRAME_FLOAT_ON_PARENT;
    if (StateOf(m_states, "stayontop"))
        style |= wxSTAY_ON_TOP;
    Create(parent, wxID_ANY,
           kTitlePrefix + m_mgManager->GetMultiGraphDescProfileTitle(static_cast<unsigned>(profileId)),
           wxDefaultPosition, wxDefaultSize, style, kClassName);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    ClearBackground();

    m_backup = std::make_unique<MultiGraphDesc>(m_descManager->Desc());

    Bind(EditorValueChangedEvent, [this](wxCommandEvent& event) { ProcessChange(event.GetInt()); });
    Bind(wxEVT_CLOSE_WINDOW, &MVG_DescEditor::OnClose, this);
    setProgramIcon(this);
    if (ConfigBase* config = ConfigHelper2::getConfig(1))
        ConfigMgrFrameLayout(config, kClassName).loadTo(this, wxRect(-1, -1, -1, -1));
    // A reload or deletion of the profile takes the object the editor works on: the editor closes.
    m_dropObserver = m_mgManager->AddDropObserver([this](unsigned descId) { OnProfileDropped(descId); });
}

MVG_DescEditor::~MVG_DescEditor()
{
    if (ConfigBase* config = ConfigHelper2::getConfig(1))
    {
        ConfigMgrFrameLayout(config, kClassName).saveFrom(this);
        ConfigHashHelper::SaveValues(kClassName, m_states, config);
    }
    m_mgManager->RemoveDropObserver(m_dropObserver);
    // The lanes go while the frame and its edit model are still whole.
    DestroyChildren();
    m_nodePanels.clear();
}

void MVG_DescEditor::OnProfileDropped(unsigned descId)
{
    if (m_dropped || (descId != 0 && descId != static_cast<unsigned>(m_profileId)))
        return;
    m_dropped = true;
    m_confirmOnClose = false;
    Hide();
    CallAfter([this] { Destroy(); });
}

void MVG_DescEditor::SetTargetGraph(MultiValueGraph* graph)
{
    m_multiGraph = graph;
    m_descManager->m_multiGraph = graph;
}

void MVG_DescEditor::InitEditor(long nodeId, long symbolId)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    std::vector<long> nodes;
    for (const MultiGraphDescNode& node : m_descManager->Desc().m_nodes)
    {
        const long id = MVG_LongOf(node.m_props, "id");
        if (nodeId == 0 || id == nodeId)
            nodes.push_back(id);
    }
    for (long id : nodes)
    {
        auto* lane = new NodePanel(this, wxWindow::NewControlId(), id, m_descManager.get());
        lane->InitPanel(symbolId);
        m_nodePanels[id] = lane;
        sizer->Add(lane, 0, wxEXPAND | wxALL, 1);
    }

    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(ID_CLOSE_EDITOR, "&Close editor");
    bar->Append(file, "&File");
    auto* settings = new wxMenu;
    settings->AppendCheckItem(ID_TOGGLE_SYMBOLS, "Toggle symbols", "Toggle symbol panels");
    settings->AppendCheckItem(ID_FLOAT_ON_PARENT, "Float on parent");
    settings->AppendCheckItem(ID_STAY_ON_TOP, "Stay on top");
    bar->Append(settings, "&Settings");
    auto* profile = new wxMenu;
    profile->Append(ID_RENAME, "Set the current profile title");
    profile->AppendSeparator();
    profile->Append(ID_APPEND_NODE, "&Append new empty node");
    bar->Append(profile, "&Profile");
    SetMenuBar(bar);
    bar->Check(ID_TOGGLE_SYMBOLS, StateOf(m_states, "isToggleSymbols"));
    bar->Check(ID_FLOAT_ON_PARENT, StateOf(m_states, "floatonparent"));
    bar->Check(ID_STAY_ON_TOP, StateOf(m_states, "stayontop"));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { OnMenuCommand(event.GetId(), event.IsChecked()); },
        ID_CLOSE_EDITOR, ID_STAY_ON_TOP);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto button = [this, buttons](const wxString& label, const wxString& tip, std::function<void()> action) {
        auto* b = new wxButton(this, wxID_ANY, label);
        if (!tip.empty())
            b->SetToolTip(tip);
        b->Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); });
        buttons->Add(b, 0, wxALL, 5);
        return b;
    };
    m_applyButton = button("Apply", "Set symbol descriptor values", [this] { Apply(); });
    m_saveButton = button("Save", "Save descriptor to the database", [this] { Save(); });
    m_saveAsButton = button("Save As", "Save as current descriptor...", [this] { SaveAs(); });
    m_restoreButton = button("Restore", "Undo all modifications, refresh MultiGraph & Close Editor",
                             [this] { RestoreDesc(); });
    m_closeButton = button("Close Editor", wxString(), [this] { Close(); });
    sizer->AddSpacer(20);
    sizer->Add(buttons, 1, wxALIGN_CENTER);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
    m_saveButton->Enable(m_descManager->Desc().m_changed);
    m_restoreButton->Disable();
    m_applyButton->Disable();
}

std::vector<NodePanel*> MVG_DescEditor::OrderedNodePanels() const
{
    std::vector<NodePanel*> lanes;
    if (!GetSizer())
        return lanes;
    for (const wxSizerItem* item : GetSizer()->GetChildren())
        if (auto* lane = dynamic_cast<NodePanel*>(item->GetWindow()))
            lanes.push_back(lane);
    return lanes;
}

NodePanel* MVG_DescEditor::InsertNode(long nodeId, int position, NodePanel* reference)
{
    Logger::logf(LOG_MESSAGE, "id=%i", static_cast<int>(nodeId));
    wxSizer* sizer = GetSizer();
    if (!sizer)
        return nullptr;
    size_t index = sizer->GetItemCount() >= 2 ? sizer->GetItemCount() - 2 : 0;
    if (reference)
    {
        int found = -1, i = 0;
        for (const wxSizerItem* item : sizer->GetChildren())
        {
            if (item->GetWindow() == reference)
                found = i;
            ++i;
        }
        if (found < 0)
            return nullptr;
        index = static_cast<size_t>(position == MVG_INSERT_AFTER ? found + 1 : found);
    }
    auto* lane = new NodePanel(this, wxWindow::NewControlId(), nodeId, m_descManager.get());
    lane->InitPanel(0);
    m_nodePanels[nodeId] = lane;
    sizer->Insert(index, lane, 0, wxEXPAND | wxALL, 1);
    sizer->Layout();
    sizer->Fit(this);
    sizer->SetSizeHints(this);
    Refresh();
    return lane;
}

void MVG_DescEditor::RemoveNodePanel(long nodeId)
{
    m_nodePanels.erase(nodeId);
}

void MVG_DescEditor::ProcessChange(int flags)
{
    if (m_dropped || !m_saveButton)
        return;
    if (flags & 2)
        m_restoreButton->Enable();
    if (flags & 1)
        m_applyButton->Enable();
    m_saveButton->Enable();
    m_descManager->Desc().m_changed = true;
}

wxString MVG_DescEditor::GetSymbolType(const wxString& name) const
{
    if (!m_gdManager || !m_gdManager->m_flagDescs)
        return wxString();
    const QuorFlagDesc* flag = m_gdManager->m_flagDescs->GetQuorFlagDesc(name);
    return flag && !name.empty() && flag->GetText("name") == name ? wxString("flag") : wxString();
}

void MVG_DescEditor::ForEachField(
    const std::function<void(SymbolPanel&, wxVariantHash&, GUIDescGUIItem&)>& visit)
{
    for (NodePanel* lane : OrderedNodePanels())
        for (SymbolPanel* panel : lane->OrderedSymbolPanels())
            if (wxVariantHash* entry = panel->Entry())
                for (GUIDescGUIItem& field : panel->Bindings())
                    visit(*panel, *entry, field);
}

void MVG_DescEditor::SetGuiToModel()
{
    ForEachField([this](SymbolPanel& panel, wxVariantHash& entry, GUIDescGUIItem& field) {
        if (field.IsChanged())
            field.ResetChange();
        // A field showing its null text drops the property; one that reads as no value leaves it.
        if (field.IsNull())
        {
            entry.erase(field.name);
            return;
        }
        const wxVariant value = field.GetValue(wxVariant());
        if (value.IsNull())
            return;
        if (field.type == GUIDESC_SYMBOL_NAME)
        {
            const wxString name = value.MakeString();
            const wxString title = m_gdManager ? m_gdManager->GetGaugeSymbolTitle(name) : wxString();
            panel.SetPanelString(title.empty() ? name : title);
            if (GetSymbolType(name) == "flag")
                entry["type"] = wxString("flag");
            else
                entry.erase("type");
        }
        entry[field.name] = value;
    });
}

void MVG_DescEditor::SetModelToGui()
{
    ForEachField([](SymbolPanel&, wxVariantHash& entry, GUIDescGUIItem& field) {
        const auto it = entry.find(field.name);
        field.SetValue(it == entry.end() ? wxVariant() : it->second);
    });
}

void MVG_DescEditor::Apply()
{
    SetGuiToModel();
    m_descManager->RefreshTargetGraph();
    m_applyButton->Disable();
    m_restoreButton->Enable();
}

bool MVG_DescEditor::Save()
{
    if (m_applyButton->IsEnabled())
        Apply();
    MultiGraphDescManager::IdMap ids;
    bool saved = false;
    try
    {
        saved = m_mgManager->SaveMultiGraphDesc(static_cast<unsigned>(m_profileId), &ids);
    }
    catch (const wxSQLite3Exception& e)
    {
        DescEditorPrompter::Error(this, "The profile was not saved:\n" + e.GetMessage());
        return false;
    }
    if (!saved)
    {
        DescEditorPrompter::Error(this, "The profile is in no open profile database: nothing was saved.");
        return false;
    }
    // The saved lanes and entries carry their row ids now; so do their panels.
    std::map<long, NodePanel*> lanes;
    for (auto& [id, lane] : m_nodePanels)
    {
        lane->Rekey(ids);
        lanes[lane->NodeId()] = lane;
    }
    m_nodePanels = std::move(lanes);
    m_saveButton->Disable();
    m_restoreButton->Disable();
    m_backup = std::make_unique<MultiGraphDesc>(m_descManager->Desc());
    return true;
}

void MVG_DescEditor::SaveAs()
{
    wxString title;
    if (!DescEditorPrompter::Get().EnterText(nullptr, "Save as descriptor to new profile",
                                             "Profile title:", title) ||
        title.empty())
        return;
    try
    {
        m_mgManager->SaveAsMultiGraphDesc(static_cast<unsigned>(m_profileId), title);
    }
    catch (const MultiValueGraphException& e)
    {
        DescEditorPrompter::Error(this, e.getErrorCodeAsString());
    }
    catch (const wxSQLite3Exception& e)
    {
        DescEditorPrompter::Error(this, "The profile was not saved:\n" + e.GetMessage());
    }
}

void MVG_DescEditor::Rename()
{
    const unsigned id = static_cast<unsigned>(m_profileId);
    const wxString title = DescEditorPrompter::RenameProfile(
        this, m_mgManager->GetMultiGraphDescProfileTitle(id),
        [this, id](const wxString& t) { return m_mgManager->SetMultiGraphDescProfileTitle(id, t); });
    if (title.empty())
        return;
    SetTitle(kTitlePrefix + title);
    if (auto* profiles = dynamic_cast<MVG_ProfilesEditor*>(GetParent()))
        profiles->RefreshDescList(-1);
}

void MVG_DescEditor::RestoreDesc()
{
    // The store's own object takes the restore point's contents: graphs keep drawing from it.
    m_mgManager->SetMultiGraphDesc(*m_backup, static_cast<unsigned>(m_profileId));
    m_descManager->RefreshTargetGraph();
    m_descManager->Desc().m_changed = false;
    m_confirmOnClose = false;
    new DescEditorReopener(GetParent(), m_gdManager, m_mgManager, m_profileId, m_multiGraph.get());
    m_dropped = true;
    Hide();
    Destroy();
}

void MVG_DescEditor::OnMenuCommand(int id, bool checked)
{
    switch (id)
    {
    case ID_CLOSE_EDITOR:
        Destroy();
        return;
    case ID_TOGGLE_SYMBOLS:
        m_states["isToggleSymbols"] = checked;
        m_descManager->m_state["isToggleSymbols"] = checked;
        return;
    case ID_FLOAT_ON_PARENT:
        m_states["floatonparent"] = checked;
        return;
    case ID_STAY_ON_TOP:
        m_states["stayontop"] = checked;
        SetWindowStyleFlag(checked ? GetWindowStyleFlag() | wxSTAY_ON_TOP
                                   : GetWindowStyleFlag() & ~wxSTAY_ON_TOP);
        return;
    case ID_RENAME:
        Rename();
        return;
    case ID_APPEND_NODE:
        if (MultiGraphDescNode* node = m_descManager->AppendNode())
        {
            const long nodeId = MVG_LongOf(node->m_props, "id");
            m_descManager->RefreshTargetGraph();
            ProcessChange(2);
            InsertNode(nodeId, MVG_INSERT_AFTER, nullptr);
        }
        return;
    default:
        return;
    }
}

void MVG_DescEditor::OnClose(wxCloseEvent& event)
{
    // Asked once at a time: a close given while the question is open waits for its answer.
    const bool asking = ModalQueue::AskingToClose::IsAsking(this);
    if (asking && event.CanVeto())
    {
        event.Veto();
        return;
    }
    if (m_saveButton && m_saveButton->IsEnabled() && m_confirmOnClose && !asking)
    {
        int answer = wxCANCEL;
        {
            const ModalQueue::AskingToClose question(this);
            answer = DescEditorPrompter::Get().Ask(this, "Do you want to save the changes before closing?",
                                                   "Close confirm", wxYES_NO | wxCANCEL | wxICON_QUESTION);
        }
        // A save that failed keeps the editor open, so nothing typed is lost.
        if (answer == wxCANCEL || (answer == wxYES && !Save()))
        {
            if (event.CanVeto())
            {
                event.Veto();
                return;
            }
        }
    }
    if (MultiValueGraph* graph = m_multiGraph.get())
        graph->SetFocus();
    event.Skip();
}

// ---- DescEditorReopener ----

DescEditorReopener::DescEditorReopener(wxWindow* parent, GaugeDescManager* gaugeDescs,
                                       MultiGraphDescManager* profiles, int profileId, MultiValueGraph* graph)
    : m_editorParent(parent), m_hadParent(parent != nullptr), m_gdManager(gaugeDescs), m_profiles(profiles),
      m_profileId(profileId), m_multiGraph(graph)
{
    m_timer.SetOwner(this, 13000);
    Bind(wxEVT_TIMER, &DescEditorReopener::OnTimer, this, 13000);
    CallAfter([this] { m_timer.StartOnce(100); });
}

std::function<void(MVG_DescEditor*)>& DescEditorReopener::OnReopened()
{
    static std::function<void(MVG_DescEditor*)> hook;
    return hook;
}

void DescEditorReopener::OnTimer(wxTimerEvent&)
{
    // No editor for a parent that closed meanwhile, nor for a profile that is gone.
    if ((!m_hadParent || m_editorParent) && m_profiles &&
        m_profiles->FindMultiGraphDesc(static_cast<unsigned>(m_profileId)))
    {
        auto* editor = new MVG_DescEditor(m_editorParent.get(), m_gdManager, m_profileId, m_profiles);
        editor->InitEditor(0, 0);
        if (m_multiGraph)
            editor->SetTargetGraph(m_multiGraph.get());
        editor->Show();
        editor->Model().Desc().m_changed = false;
        editor->m_saveButton->Disable();
        if (OnReopened())
            OnReopened()(editor);
    }
    wxTheApp->ScheduleForDestruction(this);
}

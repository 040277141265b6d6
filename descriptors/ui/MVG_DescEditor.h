// The descriptor editor of the log graph: a frame with one lane panel per node of a descriptor profile,
// one symbol panel per entry inside, the node editor, and the handler that reopens the editor after a
// restore. Node and symbol commands change the store's live profile at once; form edits reach it with
// Apply; Save writes it to the profile database.
#pragma once

#include "descriptors/GUIDescItems.h"
#include "descriptors/ui/MVG_DescManager.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class MultiGraphDescManager;
class MVG_DescEditor;
class NodePanel;
class wxBitmapButton;
class wxButton;
class wxSizerItem;
class wxTextCtrl;

/// A button with the picture of a file from the icons folder, else a small one with the text `label`.
wxButton* MVG_Button(wxWindow* parent, const wxString& file, const wxString& label, const wxString& name,
                     wxWindowID id = wxID_ANY);

/// One symbol entry of a lane: a title button that opens its form, remove and copy buttons, the form of
/// the entry's fields and the move buttons. The entry is found by its lane's and its own "id".
class SymbolPanel : public wxPanel
{
public:
    SymbolPanel(wxWindow* parent, int id, long nodeId, long entryId, MVG_DescManager* model);
    ~SymbolPanel() override;

    void InitPanel();
    void SetPanelString(const wxString& text);
    void ShowHide();
    bool IsFormShown() const;
    void DropChangeEvent(int kind);
    /// The collision check of a newly chosen symbol name; false when the user keeps the previous one.
    bool SetSymbolName(const wxString& name);
    /// Moves the panel within its lane: 0 left, 1 right, wrapping at the ends.
    bool SlideTo(int direction);
    /// Hides the panel at once and destroys it once the current handler has returned.
    void RemoveThis();
    /// The panel's button commands: MVG_SYMBOL_LEFT, MVG_SYMBOL_RIGHT, or the ones below.
    void Command(int code);
    /// A colour field's dialog button.
    void ChooseColour(size_t binding);

    wxVariantHash* Entry() const;
    long EntryId() const { return m_entryId; }
    long NodeId() const { return m_nodeId; }
    void Rekey(long nodeId, long entryId);
    wxString Title() const;
    const wxString& SymbolName() const { return m_symbolName; }
    /// The form's field bindings, in row order.
    std::vector<GUIDescGUIItem>& Bindings() { return m_bindings; }
    GUIDescGUIItem* Binding(const wxString& name);

    enum
    {
        CMD_TITLE = 5000,
        CMD_REMOVE = 2002,
        CMD_COPY = 2003,
    };

private:
    wxString TitleFor(const wxString& name) const;

    long m_nodeId;
    long m_entryId;
    MVG_DescManager* m_model;
    std::vector<GUIDescGUIItem> m_bindings;
    wxString m_symbolName;
    wxSizer* m_mainSizer = nullptr;
    wxButton* m_titleButton = nullptr;
    bool m_removed = false;
};

class NodeEditPanel;

/// One lane: move, edit and remove buttons, the lane's symbol panels and the add menu.
class NodePanel : public wxPanel
{
public:
    NodePanel(wxWindow* parent, int id, long nodeId, MVG_DescManager* model);
    ~NodePanel() override;

    void InitPanel(long symbolId);
    /// A panel for an entry the edit model has just added to the lane.
    SymbolPanel* AddSymbol(long entryId);
    /// Moves the lane within the frame: MVG_NODE_UP or MVG_NODE_DOWN, wrapping at the ends.
    bool SlideTo(int direction);
    /// Hides the lane at once and destroys it once the current handler has returned.
    void RemoveThis();
    void RemoveSymbolPanel(long entryId);
    void RefreshPanel();
    void DropChangeEvent(int flags);
    /// The lane's commands, by the codes below (the buttons and menu entries run them).
    void Command(int code);
    /// Opens (or focuses) the node editor.
    NodeEditPanel* OpenNodeEditor();
    void NodeEditorClosed() { m_nodeEditor = nullptr; }

    MultiGraphDescNode* Node() const;
    long NodeId() const { return m_nodeId; }
    void Rekey(const std::map<int, int>& ids);
    const std::map<long, SymbolPanel*>& SymbolPanels() const { return m_symbolPanels; }
    /// The symbol panels in display order.
    std::vector<SymbolPanel*> OrderedSymbolPanels() const;
    MVG_DescManager* Model() const { return m_model; }

    enum
    {
        CMD_UP = 0,
        CMD_ADD_MENU = 1,
        CMD_DOWN = 2,
        CMD_EDIT = 3,
        CMD_REMOVE = 4,
        CMD_PASTE = 5,
        CMD_INSERT_AFTER = 6,
        CMD_INSERT_BEFORE = 7,
        CMD_REMOVE_MENU = 8,
        CMD_APPEND_SYMBOL = 9,
    };

private:
    void AddWithSymbol(const wxVariantHash& symbol, const char* limitText);
    wxMenu* BuildMenu(bool withRemove);
    void OnRightClick(wxMouseEvent& event);

    long m_nodeId;
    MVG_DescManager* m_model;
    std::map<long, SymbolPanel*> m_symbolPanels;
    NodeEditPanel* m_nodeEditor = nullptr;
    bool m_removed = false;
};

/// The "Node editor": the lane's title and flag display ratio, and its move and delete commands.
class NodeEditPanel : public wxFrame
{
public:
    NodeEditPanel(NodePanel* lane, MVG_DescManager* model);
    ~NodeEditPanel() override;
    void Apply();

    wxTextCtrl* m_titleCtrl = nullptr;
    wxTextCtrl* m_ratioCtrl = nullptr;

private:
    NodePanel* m_nodePanel;
    MVG_DescManager* m_model;
};

class MVG_DescEditor : public wxFrame
{
public:
    /// The editor of one profile of `profiles` (null: the store of `gaugeDescs`).
    MVG_DescEditor(wxWindow* parent, GaugeDescManager* gaugeDescs, int profileId,
                   MultiGraphDescManager* profiles = nullptr);
    ~MVG_DescEditor() override;

    /// Builds the lanes (nodeId 0: every lane), the menus and the buttons.
    void InitEditor(long nodeId, long symbolId);
    /// The graph the editor works for; it gets the focus when the editor closes.
    void SetTargetGraph(MultiValueGraph* graph);
    MultiValueGraph* TargetGraph() const { return m_multiGraph.get(); }

    /// Places the lane of a node the edit model has just added, after or before `reference` (none: last).
    NodePanel* InsertNode(long nodeId, int position, NodePanel* reference);
    void RemoveNodePanel(long nodeId);
    void ProcessChange(int flags);
    void Apply();
    /// Applies pending edits and writes the profile; false (Save stays on) when the store failed.
    bool Save();
    void SaveAs();
    void Rename();
    /// Puts the restore point back into the store, closes and reopens the editor shortly after.
    void RestoreDesc();
    void SetGuiToModel();
    void SetModelToGui();
    /// The profile's type of a symbol: "flag" for a flag of the flag store, else "".
    wxString GetSymbolType(const wxString& name) const;

    MVG_DescManager& Model() { return *m_descManager; }
    int ProfileId() const { return m_profileId; }
    const std::map<long, NodePanel*>& NodePanels() const { return m_nodePanels; }
    /// The lanes in display order.
    std::vector<NodePanel*> OrderedNodePanels() const;
    const MultiGraphDesc& Backup() const { return *m_backup; }
    wxButton* m_applyButton = nullptr;
    wxButton* m_saveButton = nullptr;
    wxButton* m_saveAsButton = nullptr;
    wxButton* m_restoreButton = nullptr;
    wxButton* m_closeButton = nullptr;

    static const char* const kTitlePrefix;

    enum
    {
        ID_CLOSE_EDITOR = 2001,
        ID_TOGGLE_SYMBOLS = 2002,
        ID_RENAME = 2003,
        ID_APPEND_NODE = 2004,
        ID_FLOAT_ON_PARENT = 2005,
        ID_STAY_ON_TOP = 2006,
    };
    void OnMenuCommand(int id, bool checked = false);

private:
    void OnClose(wxCloseEvent& event);
    /// Every form field of every symbol panel, lanes and panels in display order, with its entry.
    void ForEachField(const std::function<void(SymbolPanel&, wxVariantHash&, GUIDescGUIItem&)>& visit);
    void OnProfileDropped(unsigned descId);

    wxVariantHash m_states;
    bool m_confirmOnClose = true;
    MultiGraphDescManager* m_mgManager;
    wxWeakRef<MultiValueGraph> m_multiGraph;
    GaugeDescManager* m_gdManager;
    std::unique_ptr<MVG_DescManager> m_descManager;
    std::map<long, NodePanel*> m_nodePanels;
    std::unique_ptr<MultiGraphDesc> m_backup;
    int m_profileId;
    int m_dropObserver = 0;
    bool m_dropped = false;
};

/// Opens a fresh editor on the same profile, parent and graph 100 ms after a restore closed the old one;
/// deletes itself when done.
class DescEditorReopener : public wxEvtHandler
{
public:
    DescEditorReopener(wxWindow* parent, GaugeDescManager* gaugeDescs, MultiGraphDescManager* profiles,
                       int profileId, MultiValueGraph* graph);
    /// Called for each editor the reopener opens (tests follow it).
    static std::function<void(MVG_DescEditor*)>& OnReopened();

private:
    void OnTimer(wxTimerEvent& event);

    wxWeakRef<wxWindow> m_editorParent;
    bool m_hadParent;
    GaugeDescManager* m_gdManager;
    MultiGraphDescManager* m_profiles;
    int m_profileId;
    wxWeakRef<MultiValueGraph> m_multiGraph;
    wxTimer m_timer;
};

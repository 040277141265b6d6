// The dashboard page: one tab of the main window's tabbed client area holding the items of a group that
// does not float. The items live on a scrolled canvas that fills the tab (the tab window itself gets no
// scroll bars from the tab container), which paints the group's background, or a checkerboard in edit
// mode, and scrolls when the items reach past the visible area.
#pragma once

#include "common/ui/DefaultAttributesCache.h"
#include "config/FileDrop.h"
#include "descriptors/GaugeRecords.h"
#include "widgets/BackgroundImage.h"
#include "widgets/groups/AuiMDIChildPage.h"
#include "widgets/groups/GaugeCarrierBase.h"

#include <wx/aui/tabmdi.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <functional>

class GaugeGroupManager;
class BackgroundImageEvent;
class wxDateTime;
class wxMenu;

/// What a dashboard page asks the user; the window defaults run the real dialogs, tests install answers.
struct GaugePagePrompter
{
    /// The path to export to, empty when cancelled.
    std::function<wxString(wxWindow* parent, const wxString& folder, const wxString& defaultName)> saveFile;
    /// The gauge-set file to import, empty when cancelled.
    std::function<wxString(wxWindow* parent, const wxString& folder)> openFile;
    /// Edits the settings in place; false when cancelled.
    std::function<bool(wxWindow* parent, BackgroundImageSettings& settings)> editBackground;
};

class GaugeCarrierAuiMDIChildFrame : public AuiMDIChildPage,
                                     public GaugeCarrierBase,
                                     public FileDropTargetBase,
                                     public BackgroundImagePainterBase
{
public:
    GaugeCarrierAuiMDIChildFrame(wxAuiMDIParentFrame* parent, QuorContext* context, int groupId, int windowId,
                                 const wxString& groupName);
    ~GaugeCarrierAuiMDIChildFrame() override;

    wxString GetTheme() override { return wxString(); }
    void connectKeyDownEvent(wxWindow* window) override;
    void ShowCarrier(bool) override {}
    /// Closes every item and lets the tab container delete the page.
    void CloseCarrier() override;
    /// Hides the item and detaches it from its data managers; with `remove` it also leaves the id map.
    void CloseGauge(int id, bool remove) override;
    void SetFocusToItem(int id) override;
    void ResetMinMax() override;
    void SetEditMode(bool edit) override;
    /// The floating help of the edit-mode keys at the page's top right, hidden outside edit mode.
    void ShowEditModeHelp(bool show);
    void ProcessWidgetCommand(wxVariantHash& command) override;
    bool AcceptDrop() override;
    bool DropFiles(const wxArrayString& paths) override;
    void OnShowComplete() override;
    void AddItemCallBack(GaugeProperties& record) override;
    /// The page's own defaults, asked of the toolkit once: the page is painted (its background erased
    /// through a device context that takes its font and colours) with every paint of a gauge on it.
    wxVisualAttributes GetDefaultAttributes() const override
    {
        return m_defaultAttributes.get([this] { return wxAuiMDIChildFrame::GetDefaultAttributes(); });
    }

    /// Scroll units of ten pixels over the items' bounding box.
    void UpdateScrollbars();
    void DrawBgImage(wxDC& dc);
    /// Paints what lies behind the items onto a context of the given client size.
    void PaintBackground(wxDC& dc, const wxSize& client);
    /// The edit-mode help ("editmodehelp.html" of the configuration folder); empty when missing.
    static wxString GetHotKeyStr();
    /// Runs the read (R), write (W) or burn (B) command on every item.
    void HandleQuorControlBaseKeys(int key);

    // Selection, clipboard and deletion in edit mode. The items keep their own selection; the page
    // changes it with widget commands.
    /// Selects the items the rubber band touches and ends the band.
    void EndSelection();
    void SelectAllItems();
    void DropDeselectWidgetCommand();
    bool HasSelectedItem();
    /// The records of the items (all or the selected ones) with their current place and size.
    void GetGaugesToExport(GaugePropertiesArray& out, bool onlySelected);
    void CopySelectedGauges();
    /// The clipboard holds text that looks like a gauge set.
    bool IsValidPaste();
    void Paste();
    /// Removes the selected items from the group in one transaction; `ask` first asks the user.
    void DeleteSelectedItems(bool ask);

    // The right-click menu. Commands 0 to 13 of the page's own items run in OnMenu.
    enum
    {
        ID_EXPORT_ALL = 0,
        ID_EXPORT_SELECTED = 1,
        ID_IMPORT = 2,
        ID_COPY = 3,
        ID_PASTE = 4,
        ID_SAVE_LAYOUT = 5,
        ID_SELECT_ALL = 6,
        ID_DELETE = 7,
        ID_DELETE_NO_ASK = 8,
        ID_SWITCH_MODE = 9,
        ID_BACKGROUND = 10,
        ID_SHOW_BG_IN_EDIT = 11,
        ID_FIT = 12,
        ID_FULL_SCREEN = 13,
        ID_LAST = 14
    };
    /// The menu for the current mode with the click position stored; the caller owns and pops it up.
    wxMenu* CreateContextMenu(const wxPoint& clickPos);
    void createAddSubMenu(wxMenu* menu);
    void createExportSubMenu(wxMenu* menu);
    void createImportSubMenu(wxMenu* menu);
    void createCopyPasteMenu(wxMenu* menu);
    void createSetThemeMenu(wxMenu* menu, bool selected);
    void OnMenu(wxCommandEvent& event);
    void OnSetThemeSelected(wxCommandEvent& event);
    void OnSetThemeGroup(wxCommandEvent& event);
    void SetThemeForGauges(const wxString& theme, bool selected);
    /// "Gauges-<group>-<w>x<h>-<yyyy.mm.dd>-<hh.mm.ss>.xml", the export's proposed file name.
    static wxString DefaultExportName(const wxString& group, const wxSize& display, const wxDateTime& when);
    static GaugePagePrompter& Prompter();

    bool IsEditing() const { return m_editMode; }
    /// The scrolled canvas that holds the items.
    wxScrolled<wxPanel>* GetCanvas() const { return m_canvas; }
    const wxSize& GetVirtualScrollSize() const { return m_virtualSize; }
    bool IsBgImageAvailable() const { return m_bgAvailable; }

    wxString m_groupName;
    /// Where the last right click was; the menu's entries read it when chosen.
    wxPoint m_clickPos{0, 0};
    wxPoint m_selectionStart = wxDefaultPosition;
    FileDropManagerBase* m_dropManager = nullptr;
    GaugeGroupManager* m_groupManager = nullptr;

private:
    DefaultAttributesCache m_defaultAttributes{this};
    void OnRightClick(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnBackgroundChanged(BackgroundImageEvent& event);
    void RepaintSoon();

    wxScrolled<wxPanel>* m_canvas = nullptr;
    wxAuiMDIParentFrame* m_mdiParent;
    wxSize m_virtualSize = wxDefaultSize;
    bool m_bgRedrawPending = true;
    bool m_bgAvailable = true;
    bool m_editMode = false;
};

/// Makes the real carrier windows for the group manager.
class GaugeCarrierWindowMaker : public GaugeCarrierMaker
{
public:
    GaugeCarrierBase* NewFrame(wxWindow* parent, int id, const wxString& title, QuorContext* context,
                               const wxPoint& position, const wxSize& size, long style) override;
    GaugeCarrierBase* NewPage(wxAuiMDIParentFrame* parent, QuorContext* context, int groupId, int id,
                              const wxString& groupName) override;
};

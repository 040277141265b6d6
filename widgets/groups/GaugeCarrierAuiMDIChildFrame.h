// The dashboard page: one tab of the main window's tabbed client area holding the items of a group that
// does not float. The items live on a scrolled canvas that fills the tab (the tab window itself gets no
// scroll bars from the tab container), which paints the group's background, or a checkerboard in edit
// mode, and scrolls when the items reach past the visible area.
#pragma once

#include "config/FileDrop.h"
#include "descriptors/GaugeRecords.h"
#include "widgets/BackgroundImage.h"
#include "widgets/groups/GaugeCarrierBase.h"

#include <wx/aui/tabmdi.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

class GaugeGroupManager;
class BackgroundImageEvent;

class GaugeCarrierAuiMDIChildFrame : public wxAuiMDIChildFrame,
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
    void ProcessWidgetCommand(wxVariantHash& command) override;
    bool AcceptDrop() override;
    bool DropFiles(const wxArrayString& paths) override;
    void OnShowComplete() override;
    void AddItemCallBack(GaugeProperties& record) override;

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

    bool IsEditing() const { return m_editMode; }
    /// The scrolled canvas that holds the items.
    wxScrolled<wxPanel>* GetCanvas() const { return m_canvas; }
    const wxSize& GetVirtualScrollSize() const { return m_virtualSize; }
    bool IsBgImageAvailable() const { return m_bgAvailable; }

    wxString m_groupName;
    wxPoint* m_clickPos;
    wxPoint m_selectionStart = wxDefaultPosition;
    FileDropManagerBase* m_dropManager = nullptr;
    GaugeGroupManager* m_groupManager = nullptr;

private:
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

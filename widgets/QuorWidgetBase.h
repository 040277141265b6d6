// The base of every realtime gauge on a dashboard page: one ECU symbol and one gauge descriptor bound to
// a dashboard item that the realtime data manager feeds, with the shared context menus, the duplication
// of a gauge beside itself and the edit-mode handling (select, drag, arrow keys, widget commands).
#pragma once

#include "common/GeneralEvent.h"
#include "data/RTDataMgr.h"
#include "widgets/GaugeGroupManagerIF.h"
#include "widgets/QuorControlBase.h"

#include <wx/dynarray.h>

#include <memory>
#include <unordered_map>
#include <vector>

class Symbol;
class WindowTipper;
class wxMenu;
class wxMenuItem;

/// One entry of the "Duplicate to..." menu: where the copy goes in multiples of the gauge's size.
class DuplicateMenuItemDesc
{
public:
    DuplicateMenuItemDesc(int id, int stepX, int stepY, const wxString& imageFile, const wxString& label);

    /// A normal item with the entry's id, label and (when it loads) image, parented to `menu`.
    wxMenuItem* Init(wxMenu* menu);
    wxPoint RePos(const wxPoint& pos, const wxSize& size) const;

    int m_id;
    int m_stepX;
    int m_stepY;
    wxString m_imagePath;
    wxString m_label;
};

/// Owns its entries.
class DuplicateMenuItemDescArray : public std::vector<DuplicateMenuItemDesc*>
{
public:
    DuplicateMenuItemDescArray() = default;
    ~DuplicateMenuItemDescArray() { Clear(); }
    DuplicateMenuItemDescArray(const DuplicateMenuItemDescArray&) = delete;
    DuplicateMenuItemDescArray& operator=(const DuplicateMenuItemDescArray&) = delete;
    void Add(DuplicateMenuItemDesc* entry) { push_back(entry); }
    void Clear()
    {
        for (DuplicateMenuItemDesc* entry : *this)
            delete entry;
        clear();
    }
};

using Int2IntMenuHash = std::unordered_map<int, int>;
using IntToSymbolNameHash = std::unordered_map<int, wxString>;

class QuorWidgetBase : public QuorControlBase, public RTDataViewerBase
{
public:
    QuorWidgetBase();
    QuorWidgetBase(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                   GaugeProperties& record);
    /// Leaves the realtime data manager first (a no-op when already left), so that no pass reaches a
    /// destroyed gauge.
    ~QuorWidgetBase() override;

    bool CreateWidget(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                      GaugeProperties& record);
    void InitTheme(GaugeProperties& record);

    // Operations a concrete gauge provides or overrides.
    void SetNewTheme(WidgetThemeTable* theme) override {}
    using QuorControlBase::SetNewTheme;
    void SaveNewTheme(const wxString& name) override;
    virtual void UpdateSize() = 0;
    virtual void setSize(int width, int height) = 0;
    void SetValueIdx(int idx) override;
    void require() override;
    void unregisterSymbols() override;
    void refresh(DoubleHash* values) override;
    /// Shows the gauge's offline look ("N/A", the flag's disabled state) until the next live value.
    void dataStopped() override;
    virtual void InitGauge() {}
    virtual void RedrawWidget() { UpdateSize(); }
    void ProcessWidgetCommand(wxVariantHash& command) override;
    /// Concrete gauges append their own entries to the context menu.
    virtual void createWidgetMenu(wxMenu& menu) {}

    void b_SetFocus() override;
    void b_SetSize(const wxSize& size) override;
    void b_UnRegisterViewer() override;
    void ResetMinMax() override;
    void Redraw() override { RedrawWidget(); }
    void SetFocus() override;

    /// The value of an update-viewer event's "data" (0 when absent), taken as a realtime value.
    void OnUpdateValue(UpdateViewerEvent& event);

    // Symbol and descriptor binding.
    Symbol* GetCurrSymbol();
    bool isPredefinedSymbol();
    void SetGaugeBySymbolName(wxString name);
    void SetGaugeDescByName(const wxString& name);
    void SetDefaultGaugeDesc(unsigned int i);
    int SrcGaugeDescBySymbolName(const wxString& symbol);
    bool isDefaultGaugeDesc();
    wxString GetSelectedGaugeDesc() const;
    void SetGaugeDescA(const QUORGaugeDescArray* descs) { m_gaugeDescs = descs; }
    wxString GetSymbolTitle();
    static int compare_function(Symbol** a, Symbol** b);

    // Settings of the gauge, in the gauge-settings store when stored in a group, else in the main
    // settings file under "/" + type name + "/".
    int LoadSettingsBase(wxVariantHash& settings);
    int SaveSettingsBase(wxVariantHash& settings);

    void DrawExtraLayer(wxDC& dc);
    wxBitmap* GetExtraLayerBitmap() { return m_extraLayer; }

    /// The gauge itself, or the floating frame it sits in.
    wxWindow* GetTargetWin() { return m_ownTarget ? static_cast<wxWindow*>(this) : m_parent; }
    void SetOwnTarget(bool own) { m_ownTarget = own; }
    bool IsOwnTarget() const { return m_ownTarget; }
    void SetEditorHook(std::unique_ptr<QuorWidgetBaseEditorBase> hook);
    QuorWidgetBaseEditorBase* GetEditorHook() const { return m_editor.get(); }
    QUORGaugeDesc* GetCurrentDesc() const { return m_desc; }
    GaugeDescManager* GetDescManager() const { return m_descMgr; }
    bool IsValueValid() const { return m_valueValid; }
    const wxString& GetRegisteredSymbol() const { return m_registeredSymbol; }
    const wxString& GetTypeName() const { return m_typeName; }
    wxPoint GetGrabOffset() const { return m_grabOffset; }
    WindowTipper* GetTipper() const { return m_tip; }

    // Context menus.
    void createBasicMenu(wxMenu& menu);
    void createSymbolMenu(wxMenu& menu);
    void createGaugeDescMenu(wxMenu& menu);
    void createGaugeDescMenuForPredefinedSymbols(wxMenu& menu);
    /// The radio items of the descriptors of `type`, 20 to a column, the gauge's own one checked.
    wxMenu* descriptorChoices(const wxString& type);
    /// `choices` as "Change gauge descriptor", then "Modify descriptor".
    void appendDescriptorMenu(wxMenu& menu, wxMenu* choices);
    void createEditMenu(wxMenu& menu);
    /// The whole popup menu as a right click opens it.
    std::unique_ptr<wxMenu> BuildPopupMenu();
    static wxMenu* CreateDuplicateMenu(DuplicateMenuItemDescArray& entries, wxEvtHandler* handler,
                                       wxObjectEventFunction method);
    void DulpicateWidget(const DuplicateMenuItemDesc& entry);
    void ShowDescEditor(QUORGaugeDesc* desc);
    static int MenuListCompFunc(const void* a, const void* b);
    const DuplicateMenuItemDescArray& GetDuplicateEntries() const { return m_duplicates; }
    const Int2IntMenuHash& GetDescMenuMap() const { return m_descMenu; }
    const IntToSymbolNameHash& GetSymbolMenuMap() const { return m_symbolMenu; }

    /// Moves the target window by `delta` and shows the new position in the tip window.
    void MoveTarget(const wxPoint& delta);

    static int GAUGE_QUIT_ID_AS;
    static int GAUGE_SETLAY_ID;

    // Event handlers.
    void OnQuit(wxCommandEvent& event);
    void OnSetLayout(wxCommandEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseRightClick(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnSizeBase(wxSizeEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnPopupMenuSelectSymbol(wxCommandEvent& event);
    void OnPopupMenuSelectGauge(wxCommandEvent& event);
    void OnGaugeDescMod(wxCommandEvent& event);
    void OnThemeSelect(wxCommandEvent& event);
    void OnDuplicateMenu(wxCommandEvent& event);

protected:
    bool IsEditMode() const;
    /// Sends a widget command of this gauge's group through the group manager.
    void SendCommand(const wxString& cmd, const wxPoint* delta);
    void EndDrag();
    void PassToParent(wxEvent& event);
    /// The symbol of the gauge's name in the ECU description; `report` logs a missing one.
    Symbol* FindCurrSymbol(bool report);

    wxArrayInt m_symbolPositions;
    QUORGaugeDesc* m_desc = nullptr;
    int m_defGaugeId = 0;
    WindowTipper* m_tip = nullptr;
    bool m_ownTarget = true;
    GaugeDescManager* m_descMgr = nullptr;
    unsigned char m_graphQuality = 0;
    bool m_descMenuFlag = false;
    bool m_symbolMenuFlag = true;
    bool m_themesMenuFlag = true;
    SymbolGaugeDescArray m_symbolList;
    wxArrayString m_symbolTitles;
    double m_max = 0.0;
    double m_min = 0.0;
    double m_aspectRatio = -1;
    wxBitmap* m_extraLayer = nullptr;
    wxWindow* m_parent = nullptr;
    wxString m_registeredSymbol;
    bool m_symbolChanged = true;
    bool m_noDesc = false;
    bool m_valueValid = false;
    wxString m_typeName;
    wxPoint m_grabOffset = wxPoint(-1, -1);
    const QUORGaugeDescArray* m_gaugeDescs = nullptr;
    std::unique_ptr<QuorWidgetBaseEditorBase> m_editor;
    /// Draws the selection frame; the base class holds it only as the renderer in use.
    std::unique_ptr<SelectableWidgetRendererAgg> m_selectRenderer;
    Int2IntMenuHash m_descMenu;
    IntToSymbolNameHash m_symbolMenu;
    DuplicateMenuItemDescArray m_duplicates;
    /// Theme menu item id to theme name.
    ThemeGroupPairHash m_themeItems;

private:
    void BindHandlers();

    wxDECLARE_ABSTRACT_CLASS(QuorWidgetBase);
};

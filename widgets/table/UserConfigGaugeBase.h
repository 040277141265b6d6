// Base of the configuration-editor widgets: a dashboard item that hosts one editor window (a table grid or
// a curve), with an optional title bar above it and an optional bar of data buttons below it; it is the
// grid's edit manager and focus sink, and takes part in its gauge group's layout editing.
#pragma once

#include "widgets/QuorControlBase.h"
#include "widgets/table/StaticViewersController.h"
#include "widgets/table/TableEditorIF.h"

class GaugeDescManager;
class TitleBarControl;

class UserConfigGaugeBase : public QuorControlBase,
                            public StaticViewersController,
                            public FocusParentSinkerBase,
                            public EditManagerIF
{
public:
    /// No window: for creation by class name.
    UserConfigGaugeBase();
    UserConfigGaugeBase(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                        GaugeProperties& record);
    ~UserConfigGaugeBase() override;

    /// Makes the window the hosted editor. A previous editor leaves the sizer and a previous button
    /// bar is destroyed first, so a table switch never stacks grids or bars.
    void SetGauge(wxWindow* gauge);
    wxWindow* GetGauge() const { return m_gauge; }
    StaticControlPanel* GetControlPanel() const { return m_controlPanel; }
    TitleBarControl* GetTitleBar() const { return m_titleBar; }

    void SetTitle(const wxString& title);
    wxString GetTitle() const;

protected:
    /// An editor on a page has no dialog: it is named by its title bar ("VE > Refresh").
    wxString windowName() const override
    {
        const wxString title = GetTitle();
        return getDialogName().empty() && !title.empty() ? title : StaticViewersController::windowName();
    }

public:
    // EditManagerIF
    bool IsEditMode() override;
    void AppendPopupMenu(wxMenu& menu) override {}
    virtual void SetEditMode(bool) {}

    // FocusParentSinkerBase
    void OnFocusMsg(int message) override;

    // ThemeAble: themes do not apply to configuration editors.
    using ThemeAble::SetNewTheme;
    void SetNewTheme(WidgetThemeTable*) override {}
    void SaveNewTheme(const wxString&) override {}

    wxRegion GetShape() override;
    wxRegion GetBorderRegion() override;
    void ProcessWidgetCommand(wxVariantHash& command) override;

    SelectableWidgetBase* GetSelectableWidgetBase() { return this; }
    wxWindow* GetSelectFaceParent() { return GetParent(); }
    wxMenu* GetAddSubMenu() { return createAddSubMenu(); }
    wxMenuItem* GetRemoveMenu(wxMenu* menu) { return createRemoveMenu(menu); }
    wxMenuItem* GetSaveMenu(wxMenu* menu) { return createSaveMenu(menu); }

    void OnKeyDown(wxKeyEvent& event);
    void OnMouseLeftClick(wxMouseEvent& event);
    void OnMouseLeftUp(wxMouseEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OutFocus(wxFocusEvent& event);

protected:
    /// Edit mode as the group manager reports it (no database-id condition).
    bool GroupEditMode() const;
    void SendGroupCommand(const wxString& cmd, const wxString& key = wxString(),
                          const wxVariant& value = wxVariant());

    TitleBarControl* m_titleBar = nullptr;
    wxWindow* m_gauge = nullptr;
    wxPoint m_grabOffset = wxDefaultPosition;
    StaticControlPanel* m_controlPanel = nullptr;
    std::unique_ptr<SelectableWidgetRendererAgg> m_selectRenderer;

private:
    void CreateWidget(wxWindow* parent, int id, GaugeProperties& record);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(UserConfigGaugeBase);
    wxDECLARE_EVENT_TABLE();
};

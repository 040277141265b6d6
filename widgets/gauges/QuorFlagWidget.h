// The flag-state gauge: the whole-number value of an ECU flag picks one of the flag's states, shown as a
// coloured field with its centred text, flashing between two colour pairs where the state says so. On
// dashboards and on the main window's toolbars.
#pragma once

#include "common/Containers.h"
#include "common/LayoutUpdaterBase.h"
#include "descriptors/FlagDescStore.h"
#include "widgets/QuorWidgetBase.h"

#include <wx/timer.h>

#include <optional>

class MenuExtendsHandlerBase;

class QuorFlagWidget : public QuorWidgetBase
{
public:
    QuorFlagWidget();
    QuorFlagWidget(wxWindow* parent, int id, GaugeGroupManagerIF* groups, GaugeDescManager* descs,
                   GaugeProperties& record);
    ~QuorFlagWidget() override;

    void UpdateSize() override {}
    void setSize(int, int) override {}
    void SetValueIdx(int) override {}
    void InitGauge() override;
    void SetValue(double value) override;
    wxRegion GetShape() override;
    wxRegion GetBorderRegion() override { return wxRegion(); }

    /// The point size of the state text for a field `height` pixels high.
    static int CalcFontSize(int height);
    /// The width that fits the widest state text of the gauge's flag at that point size.
    int GetMaxWidth(int pointSize);
    void createMenu(wxMenu* menu);
    wxString GetSelectedSymbol() const { return m_gaugeProperties.m_symbolName; }

    /// Draws the field into `dc` (the paint handler's body), `size` being the field's size.
    void Draw(wxDC& dc, const wxSize& size);

    void SetSymbolSaver(SymbolNameSaverBase* saver) { m_symbolSaver = saver; }
    void SetLayoutUpdater(LayoutUpdaterBase* updater) { m_layoutUpdater = updater; }
    void SetMenuExtender(MenuExtendsHandlerBase* extender) { m_menuExtender = extender; }

    /// The state shown; null before the first value.
    const QuorFlagStateDesc* GetCurrentState() const { return m_state ? &*m_state : nullptr; }
    int GetFlashPhase() const { return m_flashPhase; }
    bool IsFlashTimerRunning() const { return m_flashTimer.IsRunning(); }
    int GetFlashTimerInterval() const { return m_flashTimer.GetInterval(); }
    const Int2IntMenuHash& GetFlagMenuMap() const { return m_flagMenu; }

    void OnMouseRightClick(wxMouseEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnFlashTimer(wxTimerEvent& event);
    void OnMenuHL(wxMenuEvent& event);
    void OnShowHelpMenu(wxCommandEvent& event);
    void OnPopupMenuSelectFlag(wxCommandEvent& event);

    static constexpr int ID_SHOW_HELP = 1;

private:
    void BindFlagHandlers();
    /// The help page the gauge's flag names; empty when it names none or the file is missing.
    wxString HelpFile() const;

    /// The device's flag store once it has one, else the built-in one; asked at every use, since the store
    /// is made after the toolbars that show flags.
    QuorFlagDescManager* flags() const;

    GaugeDescManager* m_descs = nullptr;
    /// A copy, so that a reload of the store cannot leave the gauge pointing at a freed state.
    std::optional<QuorFlagStateDesc> m_state;
    int m_lastValue = -1;
    Int2IntMenuHash m_flagMenu;
    wxTimer m_flashTimer;
    int m_flashPhase = 0;
    SymbolNameSaverBase* m_symbolSaver = nullptr;
    LayoutUpdaterBase* m_layoutUpdater = nullptr;
    MenuExtendsHandlerBase* m_menuExtender = nullptr;

    wxDECLARE_DYNAMIC_CLASS(QuorFlagWidget);
};

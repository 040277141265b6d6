// The differential gauge: the symbols of one differential profile as markers on one shared horizontal
// scale from the profile's minimum to its maximum (typically a target above the measured value), the
// first row with a T-shaped reference marker, each value as text beside the scale and its title at the
// left. Markers outside the scale are pinned at its ends in the theme's "danger" colour. Repaints are
// paced by a 40 ms timer.
#pragma once

#include "common/Containers.h"
#include "common/wxVariantHash.h"
#include "widgets/QuorWidgetBase.h"
#include "widgets/multi/MultiGaugeShared.h"

#include <wx/bitmap.h>
#include <wx/timer.h>

#include <memory>
#include <vector>

class MultiSymbolGaugeDesc;
class MultiSymbolGaugeDescMgr;
class wxHotKeyManager;

class DifferentialGauge : public QuorWidgetBase
{
public:
    DifferentialGauge();
    DifferentialGauge(wxWindow* parent, int id, GaugeGroupManagerIF* groupManager,
                      GaugeDescManager* gaugeDescManager, GaugeProperties& record);
    ~DifferentialGauge() override;

    /// The profile store of the differential gauges that the descriptor store owns; null when none.
    static MultiSymbolGaugeDescMgr* ProfileStore(GaugeDescManager* descStore);
    /// The hot keys the gauge ships with ("DF_TOGGLE_LAMBDA_POSITION").
    static void RegisterHotKeys();
    /// The smallest point size of the value texts, however many rows share the height.
    static constexpr int MinPointSize = 6;
    /// Added to the title of a row whose symbol the loaded ECU description does not have.
    static wxString MissingSymbolText() { return " (not in the ECU data)"; }

    bool UseBackgroundImage() override { return true; }
    void SetNewTheme(WidgetThemeTable* theme) override;
    void UpdateSize() override;
    void setSize(int, int) override {}
    void require() override { RegisterSymbols(); }
    void unregisterSymbols() override { UnRegisterSymbols(); }
    void refresh(DoubleHash* values) override;
    void RedrawWidget() override;
    void createWidgetMenu(wxMenu& menu) override;
    wxRegion GetShape() override { return wxRegion(0, 0, GetSize().x, GetSize().y); }
    wxRegion GetBorderRegion() override { return wxRegion(0, 0, 1, 1); }
    void SetValue(double) override {}

    void RegisterSymbols();
    void UnRegisterSymbols();
    void CreateProfileChooserMenu(wxMenu* menu);
    /// Switches to the profile: the old symbols go at once, the new ones come with the next pass.
    void ChooseProfile(int profileId);
    MultiSymbolGaugeDesc* GetProfile();

    /// One marker of a paint: its outline (integer corners) and whether it was pinned at a scale end.
    struct Marker
    {
        std::vector<wxPoint> outline;
        bool pinned = false;
    };
    /// Everything a paint draws, on any device context (the paint handler gives it its buffered one);
    /// the markers drawn are kept for the tests.
    void PaintTo(wxDC& dc);
    const std::vector<Marker>& GetLastMarkers() const { return m_lastMarkers; }
    int GetLastPointSize() const { return m_lastPointSize; }

    int GetProfileId() const { return m_choice.id; }
    bool IsRegistered() const { return m_choice.registered; }
    bool IsRedrawRequested() const { return m_redrawRequested; }
    bool IsLambdaPosition() const { return m_lambdaPosition; }
    const DoubleHash& GetCurValues() const { return m_curValues; }
    const Int2IntHash& GetProfileMenuIds() const { return m_choice.menuIds; }
    /// How many paints the timer has asked for.
    unsigned long GetPaintRequests() const { return m_paintRequests; }

    void OnPaint(wxPaintEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnProfileMenu(wxCommandEvent& event);

private:
    /// The symbol's cached title, format and upper limit, fetched when missing.
    wxVariantHash& SymbolCache(wxVariantHash& row);

    DoubleHash m_curValues;
    DoubleHash m_remembered;
    wxVariantHashHash m_symbolCache;
    bool m_lambdaPosition = false;
    bool m_redrawRequested = true;
    std::unique_ptr<wxHotKeyManager> m_hotKeys;
    wxTimer m_redrawTimer;
    multigauge::ProfileChoice m_choice;
    wxBitmap m_background;
    std::vector<Marker> m_lastMarkers;
    int m_lastPointSize = 0;
    unsigned long m_paintRequests = 0;

    wxDECLARE_DYNAMIC_CLASS(DifferentialGauge);
};

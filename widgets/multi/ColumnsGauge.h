// The columns gauge: one vertical column per row of a columns profile, side by side, each with its
// number and unit and, while averaging is on, a stick marking the symbol's average (or its current value
// while the columns show averages). Face, columns, stick and number values are cached anti-aliased
// bitmaps; a refresh repaints only when a shown text or an average changed.
#pragma once

#include "common/Containers.h"
#include "common/Geometry.h"
#include "common/wxVariantHash.h"
#include "controls/AggToolTip.h"
#include "data/STDataMgr.h"
#include "widgets/QUORGaugeDesc.h"
#include "widgets/QuorWidgetBase.h"
#include "widgets/multi/MultiGaugeShared.h"

#include <wx/timer.h>

#include <functional>
#include <memory>
#include <random>

class MultiSymbolGaugeDesc;
class MultiSymbolGaugeDescMgr;
class wxAgg2;

WX_DECLARE_STRING_HASH_MAP(ColoredAreaRefArray, ColoredAreaRefArrayHash);

/// Keys of the per-symbol display cache.
enum
{
    CGP_NUMFORMAT = 1,
    CGP_CHANGED = 2,
    CGP_AVERAGE = 3,
    CGP_UNIT = 4,
    CGP_HI = 5,
    CGP_LO = 6,
    CGP_TITLE = 7,
    CGP_COLUMN_X = 8,
    CGP_COLUMN_BITMAP = 9,
    CGP_VALUE_BITMAP = 10
};

class ColumnsGauge : public QuorWidgetBase, public STDataViewerBase
{
public:
    ColumnsGauge();
    ColumnsGauge(wxWindow* parent, int id, GaugeGroupManagerIF* groupManager, GaugeDescManager* descStore,
                 GaugeProperties& record);
    ~ColumnsGauge() override;

    /// The profile store of the columns gauges that the descriptor store owns; null when it has none.
    static MultiSymbolGaugeDescMgr* ProfileStore(GaugeDescManager* descStore);
    /// The greatest number of values an average covers; a larger (or negative) setting is held to it.
    static constexpr long MaxAvgHistoryLength = 1000;

    bool UseBackgroundImage() override { return true; }
    void SetNewTheme(WidgetThemeTable* theme) override;
    void UpdateSize() override { RedrawWidget(); }
    void setSize(int, int) override {}
    void require() override { RegisterSymbols(); }
    void unregisterSymbols() override { UnRegisterSymbols(); }
    void refresh(DoubleHash* table) override;
    void InitGauge() override;
    void RedrawWidget() override;
    void createWidgetMenu(wxMenu& menu) override;
    wxRegion GetShape() override { return wxRegion(0, 0, GetClientSize().x, GetClientSize().y); }
    wxRegion GetBorderRegion() override { return wxRegion(0, 0, 1, 1); }
    void SetValue(double) override {}
    virtual void GaugeRefresh() { Refresh(false); }

    // The configuration-viewer side: configuration data arrived, so the face follows it.
    void update() override { RedrawWidget(); }
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}
    wxString toString() override { return "ColumnsGauge"; }

    void RegisterSymbols();
    void UnRegisterSymbols();
    void CacheCustomProps();
    void CacheCustomProps(wxVariantHash& row);
    void CacheAVGValue(const wxString& name, double value);
    void CalcAVG(const wxString& name);
    bool IsChangedValue(const wxString& name);
    void clearAll();

    // Drawing.
    double CalcColWidth(unsigned count) const;
    double CalcLimitsSize(int key, double colWidth, wxAgg2& canvas);
    void DrawWidgetMainFace();
    void DrawSymbolColumns();
    void DrawSymbolColumn(const wxString& name, wxAgg2& canvas, double colWidth, int index);
    void DrawSymbolStick();
    /// The number values of the rows whose change flag is set, or of every row.
    void DrawNumberValuesAgg(bool all = false);
    void DrawNumberValue(const wxString& name, wxAgg2& canvas, double colWidth);
    static wxBitmap* GetBitmap(const wxVariantIntHash& props, int key);
    wxRect CalcColumn(const wxString& name);

    /// Everything a paint draws, on any device context (the paint handler gives it its buffered one).
    void PaintTo(wxDC& dc);
    void PaintWidget(wxDC& dc);
    void PaintNumberValueAgg(const wxString& name, wxDC& dc);
    void PaintNumberValueDC(const wxString& name, wxDC& dc, double colWidth);
    void PaintStick(const wxString& name, wxDC& dc);

    /// The number formatted as a descriptor's "numformat" asks; a format printf cannot take safely
    /// becomes "%g" (logged once per format), an empty one gives an empty text.
    static wxString FormatNumber(const wxString& format, double value);
    /// The title the face shows over a column: the cached title, or the cylinder of the firing order on
    /// the "Individual Power" and "Knock " profiles.
    wxString ColumnTitle(const wxString& name);
    /// The number value a column shows: the current value in its format, one blank, the unit.
    wxString NumberValueText(const wxString& name);

    // What the tests and the context menu look at.
    MultiSymbolGaugeDesc* GetProfile();
    int GetProfileId() const { return m_choice.id; }
    const wxVariantIntHashHash& GetSymbolProps() const { return m_symbolProps; }
    const DoubleHash& GetCurValues() const { return m_curValues; }
    const DoubleArrayHash& GetAvgHistory() const { return m_avgHistory; }
    const wxRealRect& GetPlotRect() const { return m_plotRect; }
    unsigned long GetAvgHistoryLength() const { return m_avgHistoryLength; }
    bool IsUseAgg() const { return m_isUseAgg; }
    bool IsRegistered() const { return m_choice.registered; }
    unsigned long GetRefreshRequests() const { return m_refreshRequests; }
    bool IsTestFeedRunning() const { return m_testTimer.IsRunning(); }
    const Int2IntHash& GetProfileMenuIds() const { return m_choice.menuIds; }

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnProfileMenu(wxCommandEvent& event);
    void OnTestTimer(wxTimerEvent& event);
    /// Switches to the profile: the symbols move over, the record keeps its id and the face is rebuilt.
    void ChooseProfile(int profileId);

    static const int ID_TEST_FEED;

private:
    /// The column's upper and lower limit: the profile's common ones where it sets them.
    double ColumnHi(const wxString& name);
    double ColumnLo(const wxString& name);
    double ColumnValue(const wxString& name);
    double StickValue(const wxString& name);
    wxString FontFile() const;
    std::unique_ptr<wxAgg2> MakeColumnCanvas(double colWidth) const;
    /// Calls `draw` with each symbol of the profile, its index, and one canvas of the column's size shared
    /// by all; nothing without symbols or without a canvas.
    void ForEachColumn(
        const std::function<void(const wxString& name, int index, wxAgg2& canvas, double colWidth)>& draw);
    void DeleteBitmap(wxVariantIntHash& props, int key);
    void CreateProfileChooserMenu(wxMenu* menu);

    DoubleHash m_prevValues;
    DoubleHash m_curValues;
    multigauge::ProfileChoice m_choice;
    wxVariantIntHashHash m_symbolProps;
    bool m_isUseAgg = true;
    bool m_useColumnsForAvg = false;
    ColoredAreaRefArrayHash m_coloredAreas;
    DoubleArrayHash m_avgHistory;
    unsigned long m_avgHistoryLength = 16;
    double m_border = 1.0;
    double m_colGap = 1.0;
    double m_shadeLuminance = -0.3;
    std::unique_ptr<wxBitmap> m_faceBitmap;
    std::unique_ptr<wxBitmap> m_stickBitmap;
    wxRealRect m_plotRect{-1, -1, 0, 0};
    wxTimer m_testTimer;
    std::minstd_rand m_testRandom{42};
    unsigned long m_refreshRequests = 0;

    wxDECLARE_DYNAMIC_CLASS(ColumnsGauge);
    wxDECLARE_EVENT_TABLE();
};

// The custom-value gauge: a title bar and a free text whose printf-style placeholders are filled, on
// every realtime update, with expressions over live values. Title and text are a record of the
// custom-value store chosen by the gauge's "db_id" setting; sizes, title place and text colour are the
// gauge's own settings. Background, title bar and value text are cached anti-aliased bitmaps.
#pragma once

#include "common/wxVariantHash.h"
#include "drawing/wxAgg2.h"
#include "widgets/QuorWidgetBase.h"
#include "widgets/multi/CustomValueSettingsSQL.h"
#include "widgets/multi/CustomValueText.h"

#include <wx/stopwatch.h>

#include <functional>
#include <memory>
#include <set>

class CustomValueGauge : public QuorWidgetBase
{
public:
    CustomValueGauge();
    CustomValueGauge(wxWindow* parent, int id, GaugeGroupManagerIF* groupManager, GaugeDescManager* descStore,
                     GaugeProperties& record);
    ~CustomValueGauge() override;

    /// The shortest time between two changes of the shown text.
    static constexpr long RefreshIntervalMs = 50;
    /// Shows a check error (true) or warning of the gauge text; a message box unless replaced (tests).
    static std::function<void(const wxString& text, bool error)> s_showCheck;

    bool UseBackgroundImage() override { return true; }
    void SetNewTheme(WidgetThemeTable* theme) override;
    void UpdateSize() override;
    void setSize(int, int) override {}
    void SetValue(double) override {}
    void require() override;
    void unregisterSymbols() override;
    void refresh(DoubleHash* values) override;
    wxRegion GetShape() override { return wxRegion(0, 0, GetSize().x, GetSize().y); }
    wxRegion GetBorderRegion() override { return wxRegion(); }
    void createWidgetMenu(wxMenu& menu) override;

    void loadSettings();
    /// Checks the record's gauge text and takes its segments, arguments and names.
    void parseText();
    void clearArrays();
    /// The names change: the old ones are released, the new ones required at the manager's next pass.
    void getRequiredSymbols();

    wxBitmap* GetBackgroundBitmap(int w, int h);
    wxBitmap* GetTitleBarBitmap(const wxSize& size);
    wxBitmap* GetValueBitmap(const wxSize& size);

    void PaintTo(wxDC& dc);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnGeneralEvent(GeneralEvent& event);
    /// Opens the settings dialog; "Save && close" stores the gauge's settings and redraws it.
    void OnChgDescr(wxCommandEvent& event);
    /// Runs the settings dialog modally and returns its result; tests replace it.
    static std::function<int(class CustomValueGaugeSettings& dialog)> s_runDialog;
    int GetMenuId() const { return m_menuId; }

    const wxString& GetValueText() const { return m_valueText; }
    const CustomValueText& GetText() const { return m_text; }
    const std::set<wxString>& GetRegisteredNames() const { return m_registeredNames; }
    CustomValueDescr& GetDescr() { return m_descr; }
    wxVariantHash& GetSettings() { return m_settings; }
    double GetBorderWidth() const { return m_borderWidth; }
    const wxBitmap* GetValueBitmapShown() const { return m_valueBitmap.get(); }
    const wxBitmap* GetTitleBarBitmapShown() const { return m_titleBarBitmap.get(); }
    /// How many applied settings the gauge took.
    unsigned long GetSettingsApplied() const { return m_settingsApplied; }
    /// How many times the shown text changed.
    unsigned long GetTextChanges() const { return m_textChanges; }

private:
    long SettingLong(const wxString& key, long fallback) const;
    wxColour TextColour() const;
    wxString FontFile() const;

    bool m_forceRefresh = true;
    int m_menuId = wxNewId();
    std::unique_ptr<wxBitmap> m_backgroundBitmap;
    std::unique_ptr<wxBitmap> m_titleBarBitmap;
    std::unique_ptr<wxBitmap> m_valueBitmap;
    wxAgg2 m_valueCanvas;
    bool m_valueFontLoaded = false;
    double m_borderWidth = 1.0;
    wxVariantHash m_settings;
    CustomValueText m_text;
    std::set<wxString> m_registeredNames;
    wxString m_valueText;
    wxStopWatch m_refreshWatch;
    CustomValueDescr m_descr;
    unsigned long m_textChanges = 0;
    unsigned long m_settingsApplied = 0;

    wxDECLARE_DYNAMIC_CLASS(CustomValueGauge);
};

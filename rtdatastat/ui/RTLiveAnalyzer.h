// The live VE analyzer window: the control, settings, statistics and help pages, the zoomed, VE, count
// and difference tables, and the 320 ms tick that repaints what the samples changed. Sampling, decisions
// and writes are the LiveVEModel's; the window renders it.
#pragma once
#include "common/Property.h"
#include "rtdatastat/LiveVEModel.h"
#include "rtdatastat/ui/TablePanel.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <memory>

class wxAuiNotebook;
class wxCheckBox;
class wxComboBox;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;
class wxButton;
class wxMenu;
class wxHtmlWindow;
class wxSizer;
class GaugeCarrierPanel;

extern const int idRTLiveAnalyzerEnable;
extern const int idRTLiveAnalyzerAutoTune;
extern const int idRTLiveAnalyzerRefresh;
extern const int idRTLiveAnalyzerReset;
extern const int idRTLiveAnalyzerTimer;
extern const int idRTLiveAnalyzerPopup;

/// The "Settings" page: the eleven settings in their controls, saved to and loaded from the config
/// folder's "rtla_settings.dat".
class RTLiveAnalyzerSettings : public wxPanel
{
public:
    using Values = RTLiveAnalyzerSettingsValues;
    RTLiveAnalyzerSettings(wxWindow* parent, bool isTPS);

    Values values();
    void apply(const Values& values);
    /// Loads the file when it exists; false with the reason otherwise (a missing file: "Settings not found").
    bool load(wxString* error);
    bool save(wxString* error);

    void setMinRPM(int v) { set(m_minRPM, v); }
    int getMinRPM() { return get(m_minRPM); }
    void setMaxRPM(int v) { set(m_maxRPM, v); }
    int getMaxRPM() { return get(m_maxRPM); }
    void setMinY(int v) { set(m_minY, v); }
    int getMinY() { return get(m_minY); }
    void setMaxY(int v) { set(m_maxY, v); }
    int getMaxY() { return get(m_maxY); }
    void setRPMTolerance(int v);
    int getRPMTolerance();
    void setYTolerance(int v);
    int getYTolerance();
    void setminSamples(int v);
    int getminSamples();
    void settuneAhead(int mask);
    int gettuneAhead();
    void setprecision(int v) { set(m_precision, v); }
    int getprecision() { return get(m_precision); }
    void setmaxallowedchangeplus(int v) { set(m_maxPlus, v); }
    int getmaxallowedchangeplus() { return get(m_maxPlus); }
    void setmaxallowedchangeminus(int v) { set(m_maxMinus, v); }
    int getmaxallowedchangeminus() { return get(m_maxMinus); }

    Property<RTLiveAnalyzerSettings, int> m_props[Values::COUNT];
    bool m_isTPS;
    wxString m_settingsFile;
    wxCheckBox* m_up = nullptr;
    wxCheckBox* m_right = nullptr;
    wxCheckBox* m_diagonal = nullptr;

    wxTextCtrl* m_minRPM;
    wxTextCtrl* m_maxRPM;
    wxTextCtrl* m_minY;
    wxTextCtrl* m_maxY;
    wxSpinCtrl* m_rpmTolerance;
    wxSpinCtrl* m_yTolerance;
    wxSpinCtrl* m_minSamples;
    wxTextCtrl* m_precision;
    wxTextCtrl* m_maxPlus;
    wxTextCtrl* m_maxMinus;

private:
    static void set(wxTextCtrl* field, int value);
    static int get(wxTextCtrl* field);
    void onButton(wxCommandEvent& event);
};

/// The "Control" page: the two toggles, the expression and filter choices and the message line.
class RTLiveAnalyzerControlPanel : public wxPanel
{
public:
    RTLiveAnalyzerControlPanel(wxWindow* parent, wxEvtHandler* handler);
    void SetMessage(const wxString& text, const wxColour& colour);

    wxToggleButton* m_liveAnalyzerButton;
    wxToggleButton* m_autoTuneButton;
    wxButton* m_resetButton;
    wxButton* m_refreshButton;
    wxComboBox* m_expressionCombo;
    wxComboBox* m_filterCombo;
    wxStaticText* m_messageText;
};

/// The "Statistics" page: six figures by key.
class RTLiveAnalyzerStatPanel : public wxPanel
{
public:
    explicit RTLiveAnalyzerStatPanel(wxWindow* parent);
    /// Ignores a key it does not show.
    void setData(const wxString& key, const wxString& text);
    wxString getData(const wxString& key) const;
    void reset();

private:
    std::vector<std::pair<wxString, wxStaticText*>> m_values;
};

/// The "Help" page: the analyzer's help file, or an error page when it cannot be read.
class RTLiveAnalyzerHelpPanel : public wxPanel
{
public:
    explicit RTLiveAnalyzerHelpPanel(wxWindow* parent);
    /// The page text shown for the help file at `path` ("../../" image paths made absolute).
    static wxString pageText(const wxString& path);
    static wxString helpFile();
    wxHtmlWindow* m_html;
};

class RTLiveAnalyzer : public wxFrame, public LiveVEViewIF
{
public:
    static const char* const TITLE;

    /// Builds the window over a model that `prepare` accepted; the caller shows it.
    RTLiveAnalyzer(RTDataMgrBase* rtMgr, STDataMgrBase* stMgr, std::unique_ptr<LiveVEModel> model,
                   bool isTPS);
    ~RTLiveAnalyzer() override;
    /// Leaves both managers at once: the description may go before the window does.
    bool Destroy() override;
    /// The analyzer for the table, or null with the reason when it cannot run on it.
    static RTLiveAnalyzer* create(RTDataMgrBase* rtMgr, STDataMgrBase* stMgr, SymbolMgr* symbols,
                                  QuorTableDesc* tableDesc, wxString* error);

    // LiveVEViewIF
    void setMessage(const wxString& text, uint32_t colour) override;
    void setStat(const wxString& key, const wxString& text) override;
    void markerMoved(int rpm, int load) override;

    /// One tick of the status timer: repaints what changed and recomputes the change statistics.
    void onTimer(wxTimerEvent&);

    LiveVEModel& model() { return *m_model; }
    RTLiveAnalyzerControlPanel* m_controlPanel = nullptr;
    RTLiveAnalyzerSettings* m_settings = nullptr;
    RTLiveAnalyzerStatPanel* m_statPanel = nullptr;
    RTLiveAnalyzerHelpPanel* m_helpPanel = nullptr;
    wxAuiNotebook* m_notebook = nullptr;
    /// The carrier of the differential gauge of "lambda"; hidden when no gauge of that type exists.
    GaugeCarrierPanel* m_differentialGauge = nullptr;
    TablePanelT<int>* m_veTablePanel = nullptr;
    TablePanelT<int>* m_countTablePanel = nullptr;
    TablePanelT<double>* m_diffTablePanel = nullptr;
    TablePanelT<int>* m_zoomTablePanel = nullptr;
    std::unique_ptr<wxMenu> m_popupMenu;
    cell m_popupCell = invalid_cell;

    void onButton(wxCommandEvent& event);
    void onVETableClick(TableEvent& event);
    void onPopupMenu(wxCommandEvent& event);

private:
    void detach();
    void buildGUI(bool isTPS);
    void createDifferentialGauge(wxSizer* sizer);
    void showCell(int key);
    void showZoom(int rpm, int load);

    std::unique_ptr<LiveVEModel> m_model;
    RTDataMgrBase* m_rtMgr;
    STDataMgrBase* m_stMgr;
    wxTimer m_timer;
    int m_zoomRow = -10;
    int m_zoomCol = -10;
    wxEventSinker<wxMouseEvent> m_rightClickSink;
};

// The developer frame "Trigger frame": input lines for the trigger wheel's configuration and the engine's
// state, an "&Ok" button that runs the firmware's tooth arithmetic on them, and a box that shows the
// program's log (and the results) while the frame is open.
#pragma once

#include "common/Containers.h"

#include <wx/frame.h>
#include <wx/panel.h>

#include <vector>

class wxButton;
class wxFlexGridSizer;
class wxTextCtrl;

// Conversions of typed values into the units the firmware keeps, by line name.
struct TriggerMap
{
    StringHash mappedNames;
    DoubleHash a;
    DoubleHash b;
    DoubleHash c;
};

class TriggerTestPanel : public wxPanel
{
public:
    static constexpr int ID_OK = 1234;

    TriggerTestPanel(wxWindow* parent, int id);
    ~TriggerTestPanel() override;

    /// "Config" makes the Config grid receive the next lines; any other name the Engine grid.
    void selectBox(const wxString& name);
    void addLine(const wxString& name, const wxString& value, const wxArrayString& choices);
    static void addMappingCab(TriggerMap& map, const wxString& name, const wxString& mappedName, double a,
                              double b, double c);
    void setTiggerMap(const TriggerMap& map) { m_map = map; }
    void initTiggerMap();
    /// A x + B, or C / (A x + B) when C is not 0; 65535 (no valid period) when that divides by zero.
    double calcMapValue(const wxString& name, double x) const;
    void setStaticMapValue(long comboId, double value);
    void OnComboButtons(wxCommandEvent& event);

    wxTextCtrl* getLogBox() const { return m_logBox; }
    const std::vector<long>& getLineIds() const { return m_lineIds; }

private:
    wxFlexGridSizer* m_configGrid;
    wxFlexGridSizer* m_engineGrid;
    wxFlexGridSizer* m_currentGrid;
    wxButton* m_okButton;
    wxTextCtrl* m_logBox;
    std::vector<long> m_lineIds;
    TriggerMap m_map;
    std::map<long, long> m_valueLabels;
    std::map<long, wxString> m_lineNames;
};

class TriggerTestFrame : public wxFrame
{
public:
    TriggerTestFrame(const wchar_t* title, int x, int y);
    TriggerTestFrame(wxWindow* parent, int id);

    void selectBox(const wxString& name) { m_panel->selectBox(name); }
    void addLine(const wxString& name, const wxString& value, const wxArrayString& choices)
    {
        m_panel->addLine(name, value, choices);
    }
    TriggerTestPanel* getPanel() const { return m_panel; }

    /// Opens the frame with the lines of the test wheel, as the main window's command does.
    static TriggerTestFrame* openWithDefaults();

private:
    TriggerTestPanel* m_panel;
};

#include "triggerlog/ui/TriggerTestPanel.h"

#include "triggerlog/Trigger.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

namespace {
// The program log goes into the box of the newest open panel while any is open, and back to where it
// went before when the last one closes: panels may close in any order, so none may hand back a target
// that another panel installed (its box would receive the log after it is gone).
class PanelsLog : public wxLog
{
public:
    static void open(TriggerTestPanel* panel)
    {
        State& s = state();
        if (s.panels.empty())
        {
            s.target = new PanelsLog;
            s.before = wxLog::SetActiveTarget(s.target);
        }
        s.panels.push_back(panel);
    }
    static void close(TriggerTestPanel* panel)
    {
        State& s = state();
        s.panels.erase(std::remove(s.panels.begin(), s.panels.end(), panel), s.panels.end());
        if (!s.panels.empty() || !s.target)
            return;
        // Someone who installed a target of their own since keeps it (and may still pass lines on to
        // this one, which then writes nowhere).
        if (wxLog::GetActiveTarget() == s.target)
            delete wxLog::SetActiveTarget(s.before);
        s.target = nullptr;
        s.before = nullptr;
    }

protected:
    void DoLogText(const wxString& message) override
    {
        const State& s = state();
        if (!s.panels.empty())
            s.panels.back()->getLogBox()->AppendText(message + "\n");
    }

private:
    struct State
    {
        std::vector<TriggerTestPanel*> panels;
        PanelsLog* target = nullptr;
        wxLog* before = nullptr;
    };
    static State& state()
    {
        static State s;
        return s;
    }
};

double lookup(const DoubleHash& map, const wxString& name, double fallback)
{
    const auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}

// The leading digits of a number text, as the firmware's own test reads them ("2500.000000" is 2500).
long leadingInteger(const wxString& text)
{
    return std::strtol(text.utf8_str(), nullptr, 10);
}

void fillField(int index, long v, FirmwareTriggerConfig& config, Engine& engine)
{
    const auto u8 = static_cast<uint8_t>(static_cast<unsigned long>(v));
    const auto u16 = static_cast<uint16_t>(static_cast<unsigned long>(v));
    switch (index)
    {
    case 0:
        config.advance = u16;
        break;
    case 1:
        config.config11 = u8;
        break;
    case 2:
        config.ign_tdcdelay = u16;
        break;
    case 3:
        config.trigger_tooth = u8;
        break;
    case 4:
        config.toothw16 = u16;
        break;
    case 5:
        config.tooth_wheel = u8;
        break;
    case 6:
        config.another_trigger_tooth = u8;
        break;
    case 7:
        config.primary_trigger = u8;
        break;
    case 8:
        config.secondary_trigger = u8;
        break;
    case 9:
        engine.rpm_period = static_cast<uint32_t>(static_cast<unsigned long>(v));
        break;
    case 10:
        engine.ignum = u16;
        break;
    case 11:
        engine.dwell = u16;
        break;
    default:
        break;
    }
}
} // namespace

TriggerTestPanel::TriggerTestPanel(wxWindow* parent, int id) : wxPanel(parent, id)
{
    auto* main = new wxStaticBoxSizer(wxVERTICAL, this, _("Parameters"));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    wxLogMessage("TriggerTestPanel::TriggerTestPanel 1");
    auto* configBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Config"));
    auto* engineBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Engine"));
    m_configGrid = new wxFlexGridSizer(4);
    m_engineGrid = new wxFlexGridSizer(4);
    configBox->Add(m_configGrid, 1, wxEXPAND | wxALL, 5);
    engineBox->Add(m_engineGrid, 1, wxEXPAND | wxALL, 5);
    row->Add(configBox, 1, wxEXPAND | wxALL, 5);
    row->Add(engineBox, 1, wxEXPAND | wxALL, 5);
    wxLogMessage("TriggerTestPanel::TriggerTestPanel 2");
    m_okButton = new wxButton(this, ID_OK, "&Ok");
    row->Add(m_okButton, 0, wxALIGN_CENTER | wxALL, 5);
    main->Add(row, 1, wxEXPAND | wxALL, 5);
    m_logBox = new wxTextCtrl(this, wxID_ANY, "This is the log window.\n", wxDefaultPosition, wxSize(-1, 200),
                              wxTE_MULTILINE | wxTE_READONLY);
    main->Add(m_logBox, 1, wxEXPAND | wxALL, 5);
    wxLogMessage("TriggerTestPanel::TriggerTestPanel 3");
    SetSizer(main);
    main->Fit(this);
    main->SetSizeHints(this);
    m_currentGrid = m_configGrid;
    initTiggerMap();
    PanelsLog::open(this);
    wxLogMessage("TriggerTestPanel::TriggerTestPanel 4");
    Bind(wxEVT_BUTTON, &TriggerTestPanel::OnComboButtons, this, ID_OK);
}

TriggerTestPanel::~TriggerTestPanel()
{
    for (long id : m_lineIds)
    {
        wxLogMessage("Delete Window ID:%d", static_cast<int>(id));
        delete FindWindow(id);
    }
    PanelsLog::close(this);
}

void TriggerTestPanel::selectBox(const wxString& name)
{
    m_currentGrid = name == "Config" ? m_configGrid : m_engineGrid;
}

void TriggerTestPanel::addLine(const wxString& name, const wxString& value, const wxArrayString& choices)
{
    const wxWindowID labelId = NewControlId();
    const wxWindowID comboId = NewControlId();
    m_lineIds.push_back(comboId);
    const int index = static_cast<int>(m_lineIds.size()) - 1;
    m_currentGrid->Add(new wxStaticText(this, labelId, name + wxString::Format(" (%d)", index)), 1, wxALL, 1);
    m_currentGrid->Add(new wxComboBox(this, comboId, value, wxDefaultPosition, wxDefaultSize, choices), 1,
                       wxALIGN_CENTER | wxALL, 1);
    const auto mapped = m_map.mappedNames.find(name);
    if (mapped == m_map.mappedNames.end())
    {
        m_currentGrid->AddSpacer(0);
        m_currentGrid->AddSpacer(0);
    }
    else
    {
        wxLogMessage("TriggerTestPanel::addLine() mapNameLabel: %s", mapped->second);
        m_currentGrid->Add(new wxStaticText(this, wxID_ANY, mapped->second), 1, wxALIGN_CENTER | wxALL, 1);
        const wxWindowID valueId = NewControlId();
        m_currentGrid->Add(new wxStaticText(this, valueId, wxEmptyString, wxDefaultPosition, wxSize(100, -1)),
                           1, wxALIGN_CENTER | wxALL, 1);
        m_valueLabels[comboId] = valueId;
        m_lineNames[comboId] = name;
    }
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    // A line that does not change the panel's size still needs its place.
    Layout();
}

void TriggerTestPanel::addMappingCab(TriggerMap& map, const wxString& name, const wxString& mappedName,
                                     double a, double b, double c)
{
    map.mappedNames[name] = mappedName;
    map.a[name] = a;
    map.b[name] = b;
    map.c[name] = c;
}

void TriggerTestPanel::initTiggerMap()
{
    TriggerMap map;
    addMappingCab(map, "adv: ", "crankdeg: ", 4, 256, 0);
    addMappingCab(map, "RPM: ", "rpm_period: ", 1, 0, 7500000);
    setTiggerMap(map);
}

double TriggerTestPanel::calcMapValue(const wxString& name, double x) const
{
    const double a = lookup(m_map.a, name, 1);
    const double b = lookup(m_map.b, name, 0);
    const double c = lookup(m_map.c, name, 0);
    wxLogMessage("TriggerTestPanel::calcMapValue A: %f B: %f C: %f", a, b, c);
    const double linear = a * x + b;
    if (c == 0)
        return linear;
    // An rpm of 0 has no period: the firmware's "no valid period" value.
    return linear == 0 ? 65535.0 : c / linear;
}

void TriggerTestPanel::setStaticMapValue(long comboId, double value)
{
    const auto it = m_valueLabels.find(comboId);
    if (it == m_valueLabels.end())
        return;
    if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(it->second)))
        label->SetLabel(wxString::Format("%f", value));
}

void TriggerTestPanel::OnComboButtons(wxCommandEvent& event)
{
    if (event.GetId() != ID_OK)
        return;
    wxLogMessage("OnComboButtons:");
    FirmwareTriggerConfig config;
    Engine engine;
    for (size_t index = 0; index < m_lineIds.size(); ++index)
    {
        const long id = m_lineIds[index];
        auto* combo = dynamic_cast<wxComboBox*>(FindWindow(id));
        if (!combo)
            continue;
        wxString text = combo->GetValue();
        const auto name = m_lineNames.find(id);
        if (name != m_lineNames.end())
        {
            wxLogMessage("Label: %s", name->second);
            double x = 0;
            if (!text.ToCDouble(&x))
                x = 0;
            const double v = calcMapValue(name->second, x);
            setStaticMapValue(id, v);
            text = wxString::Format("%f", v);
        }
        wxLogMessage("(wid: %d) index: %d value: %s", static_cast<int>(id), static_cast<int>(index), text);
        fillField(static_cast<int>(index), leadingInteger(text), config, engine);
    }
    Trigger trigger;
    trigger.triggertooth(config.advance, config, engine);
    wxLogMessage("Result: engine.proposed_spark_phase: %d", engine.proposed_spark_phase);
    wxLogMessage("Result: engine.proposed_trig2spark: %d", engine.proposed_trig2spark);
    wxLogMessage("Result: engine.dwell: %d", engine.dwell);
    wxLogMessage("Result: engine.proposed_dwell_phase: %d", engine.proposed_dwell_phase);
    wxLogMessage("Result: engine.proposed_trig2dwell: %d", engine.proposed_trig2dwell);
}

TriggerTestFrame::TriggerTestFrame(const wchar_t* title, int x, int y)
    : wxFrame(nullptr, wxID_ANY, title, wxPoint(x, y))
{
    wxLogMessage("TriggerTestFrame const 2:1");
    m_panel = new TriggerTestPanel(this, wxID_ANY);
    wxLogMessage("TriggerTestFrame const 2:2");
}

TriggerTestFrame::TriggerTestFrame(wxWindow* parent, int id) : wxFrame(parent, id, wxEmptyString)
{
    m_panel = new TriggerTestPanel(this, wxID_ANY);
}

TriggerTestFrame* TriggerTestFrame::openWithDefaults()
{
    auto* frame = new TriggerTestFrame(L"Trigger frame", wxDefaultCoord, wxDefaultCoord);
    wxArrayString choices;
    for (const char* choice : {"c040", "c041", "c042", "c043"})
        choices.Add(choice);
    const char* const config[][2] = {{"adv: ", "25"},
                                     {"config11: ", "48"},
                                     {"ign_tdcdelay: ", "120"},
                                     {"trigger_tooth: ", "0"},
                                     {"toothw16: ", "360"},
                                     {"tooth_wheel: ", "3"},
                                     {"another_trigger_tooth: ", "2"},
                                     {"primary_trigger: ", "16"},
                                     {"secondary_trigger", "2"}};
    const char* const engine[][2] = {{"RPM: ", "3000"}, {"ignum: ", "11"}, {"dwell: ", "1000"}};
    for (const auto& line : config)
        frame->addLine(line[0], line[1], choices);
    frame->selectBox("Engine");
    for (const auto& line : engine)
        frame->addLine(line[0], line[1], choices);
    frame->SetClientSize(frame->getPanel()->GetBestSize());
    frame->Show();
    return frame;
}

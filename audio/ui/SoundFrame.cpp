#include "audio/ui/SoundFrame.h"

#include "audio/AudioController.h"
#include "audio/ui/AudioPanel.h"
#include "audio/ui/SparkTester.h"
#include "common/ui/HelpUtil.h"

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>

namespace {
// Drawn once, before any frame exists.
const int GAUGE_IDS[6] = {wxNewId(), wxNewId(), wxNewId(), wxNewId(), wxNewId(), wxNewId()};
} // namespace

// "Grid Widget" is kind 1 and "2D Hist Widget" kind 0; "QuorGauge" asks for the writer as "Write In File".
const int SoundFrame::GAUGE_KINDS[6] = {1, 0, 2, 3, 4, 5};

int SoundFrame::gaugeId(int entry)
{
    return entry >= 0 && entry < 6 ? GAUGE_IDS[entry] : wxID_NONE;
}

SoundFrame::SoundFrame(wxWindow* parent, const wchar_t* title, int x, int y)
    : wxFrame(parent, wxID_ANY, title ? wxString(title) : wxString(), wxPoint(x, y), wxSize(650, 650),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT)
{
    auto* menuBar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(wxID_PRINT, "Get Pulse Train", "Get Pulse Train");
    file->Append(wxID_EXIT, _("&Quit\tAlt-F4"), _("Quit the application"));
    menuBar->Append(file, _("&File"));
    auto* gauges = new wxMenu;
    const char* const texts[6][2] = {
        {"Grid Widget", "Add Grid Widget"},       {"2D Hist Widget", "Add 2D Hist Widget"},
        {"Spark RPM Ploter", "Add Spark Widget"}, {"Grid By Time", "Add Grid By Time"},
        {"QuorGauge", "Add QuorGauge"},           {"Write In File", "Start Write In File"}};
    for (int i = 0; i < 6; ++i)
        gauges->Append(GAUGE_IDS[i], texts[i][0], texts[i][1]);
    menuBar->Append(gauges, "&Output Tester Gauges");
    auto* help = new wxMenu;
    help->Append(wxID_HELP, _("&Show help\tF1"), _("Show help"));
    menuBar->Append(help, _("&Help"));
    SetMenuBar(menuBar);
    CreateStatusBar(1, wxST_SIZEGRIP);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_panel = new AudioPanel(this);
    m_factory =
        std::make_unique<SparkTesterWidgetFactory>(this, m_panel->getAudioController()->getRTDataMgrBase());
    sizer->Add(m_panel, 1, wxEXPAND, 0);
    SetSizerAndFit(sizer);

    Bind(wxEVT_MENU, &SoundFrame::OnGetPulseTrain, this, wxID_PRINT);
    Bind(wxEVT_MENU, &SoundFrame::OnQuit, this, wxID_EXIT);
    Bind(wxEVT_MENU, &SoundFrame::OnHelp, this, wxID_HELP);
    for (int id : GAUGE_IDS)
        Bind(wxEVT_MENU, &SoundFrame::OnGaugeTest, this, id);
}

SoundFrame::~SoundFrame() = default;

void SoundFrame::OnGetPulseTrain(wxCommandEvent&) {}

void SoundFrame::OnQuit(wxCommandEvent&)
{
    Close(true);
}

void SoundFrame::OnHelp(wxCommandEvent&)
{
    HelpUtil::showHelp("Trigger play");
}

void SoundFrame::OnGaugeTest(wxCommandEvent& event)
{
    for (int i = 0; i < 6; ++i)
        if (event.GetId() == GAUGE_IDS[i])
            m_factory->ShowWidget(GAUGE_KINDS[i]);
}

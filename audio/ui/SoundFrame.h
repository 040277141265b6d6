// SoundFrame: the top-level window of the live trigger signal. Its client area is the play panel; its menu
// opens the spark tester's measuring windows over the panel's realtime data manager.
#pragma once

#include <wx/frame.h>

#include <memory>

class AudioPanel;
class SparkTesterWidgetFactory;

class SoundFrame : public wxFrame
{
public:
    /// The measuring windows of the "Output Tester Gauges" menu, in menu order; each holds its widget kind.
    static const int GAUGE_KINDS[6];
    /// The menu ids of the six gauge commands, in menu order.
    static int gaugeId(int entry);

    SoundFrame(wxWindow* parent, const wchar_t* title, int x, int y);
    ~SoundFrame() override;

    AudioPanel* panel() const { return m_panel; }
    SparkTesterWidgetFactory* factory() const { return m_factory.get(); }

private:
    void OnGetPulseTrain(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnGaugeTest(wxCommandEvent& event);

    AudioPanel* m_panel = nullptr;
    std::unique_ptr<SparkTesterWidgetFactory> m_factory;
};

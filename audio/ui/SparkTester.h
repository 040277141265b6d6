// What the trigger play windows use of the spark tester: the viewer base of its measuring widgets, the
// reader that hands the ECU's pulse-train packets to the play panel, and the factory of its measuring
// windows. The spark tester's own windows are not part of this build: the factory knows no widget kind yet.
#pragma once

#include "data/RTDataMgr.h"

#include <wx/event.h>

class AudioPanel;
class InputEvent;

/// A realtime viewer that asks for no symbols: its value setters do nothing.
class RTSignalViewerBase : public RTDataViewerBase
{
public:
    void SetValue(double) override {}
    void require() override {}
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}
};

/// Receives input events of the spark tester's link and hands each pulse-train packet (type 128) to the
/// panel. No link is opened for it in this build, so no packet arrives unless one is sent to it.
class Main_Pulse_train : public wxEvtHandler
{
public:
    static constexpr unsigned char PULSE_TRAIN = 128;
    static constexpr unsigned char PING = 1;

    explicit Main_Pulse_train(AudioPanel* panel);
    void OnInput(InputEvent& event);

private:
    AudioPanel* m_panel;
};

/// Opens the spark tester's measuring windows over a realtime data manager; no kind is built yet, so
/// ShowWidget opens nothing and returns false.
class SparkTesterWidgetFactory
{
public:
    SparkTesterWidgetFactory(wxWindow* parent, RTDataMgrBase* manager) : m_parent(parent), m_manager(manager)
    {
    }
    bool ShowWidget(int kind);
    wxWindow* parent() const { return m_parent; }
    RTDataMgrBase* manager() const { return m_manager; }

private:
    wxWindow* m_parent;
    RTDataMgrBase* m_manager;
};

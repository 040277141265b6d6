// The idle speed held from the PC: on every realtime update a small correction of the idle air
// controller's position from the speed error and the speed's rate of change, sent to the ECU as an IAC
// lock command. Steps are at most 2 positions up and 1 down per update.
#pragma once

#include "data/RTDataMgr.h"

#include <wx/stopwatch.h>

#include <vector>

class CommandRequestBase;

/// The last four engine-speed samples with the milliseconds at which they came.
class IACHistory
{
public:
    IACHistory() { m_watch.Start(0); }
    static int getNextIdx(int i) { return i == 3 ? 0 : i + 1; }
    static int getPrevIdx(int i) { return i == 0 ? 3 : i - 1; }
    void Add(int rpm) { add(rpm, static_cast<int>(m_watch.Time())); }
    /// As Add, at a given time (the loop's tests step the clock themselves).
    void add(int rpm, int ms);
    /// The speed's change in 1/min per second over the last two sample intervals; 0 before 4 samples.
    int getDelta() const;

private:
    int m_values[4] = {};
    int m_times[4] = {};
    int m_write = 0;
    int m_count = 0;
    wxStopWatch m_watch;
};

class IACControl : public RTDataViewerBase
{
public:
    IACControl(RTDataMgrBase* manager, CommandRequestBase* channel, bool start);
    ~IACControl() override;

    void Start();
    void Stop();
    bool isRunning() const { return m_registered; }
    void SetIntegral(double gain) { m_integral = gain; }
    void SetDifferential(double gain) { m_differential = gain; }
    double integral() const { return m_integral; }
    double differential() const { return m_differential; }
    double carry() const { return m_carry; }
    IACHistory& history() { return m_history; }
    /// Sends one IAC lock command; positions outside 0-255 are dropped.
    void commandRequest(int position);

    void SetValue(double) override {}
    void refresh(DoubleHash* values) override;
    void require() override;
    void unregisterSymbols() override;
    void SetValueIdx(int) override {}

    int m_targetRpm = 1000;

private:
    CommandRequestBase* m_channel;
    IACHistory m_history;
    bool m_symbolsRegistered = false;
    std::vector<wxString> m_required{"rpm", "throttle", "iacPos"};
    wxString m_rpmName = "rpm";
    wxString m_throttleName = "throttle";
    wxString m_iacName = "iacPos";
    wxString m_mapName = "map";
    double m_integral = 0.01;
    double m_differential = 0.005;
    double m_carry = 0.0;
};

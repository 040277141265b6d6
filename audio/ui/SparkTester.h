// What the spark tester and the trigger play windows share: the viewer base of the measuring widgets and
// the data file writer (with its link to the analyser's amplitude-by-phase histogram), the reader that
// hands the ECU's pulse-train packets to the play panel, and the factory of the measuring windows.
#pragma once

#include "data/RTDataMgr.h"
#include "data/SparkHistogram.h"

#include <wx/event.h>
#include <wx/weakref.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class AudioPanel;
class InputEvent;
class QuorDeviceController;
class SignalProcessThread;
class WriteInFileByTime;

/// The share in percent of the non-zero entries among the last 50 "missing" values (each counted by its
/// byte), in the 16-bit arithmetic the chart and the data file both use.
inline uint8_t missingRatioOf(const uint8_t (&history)[50])
{
    uint16_t sum = 0;
    for (uint8_t value : history)
        sum = static_cast<uint16_t>(sum + value);
    return static_cast<uint8_t>(static_cast<uint16_t>(100 * sum) / 50);
}

/// A realtime viewer that asks for no symbols: its value setters do nothing.
class RTSignalViewerBase : public RTDataViewerBase
{
public:
    void SetValue(double) override {}
    void require() override {}
    void unregisterSymbols() override {}
    void SetValueIdx(int) override {}

    /// The histogram to read and the lock its writer holds while it changes it; neither is owned.
    void setHistogram(const Histogram* histogram, std::mutex* lock)
    {
        m_histogram = histogram;
        m_histogramLock = lock;
    }
    /// Attaches the histogram of an analyser (null detaches).
    void setHistogramOf(const SignalProcessThread* analyser);
    bool hasHistogram() const { return m_histogram != nullptr; }
    /// A copy taken under the writer's lock, so that the reader never sees a half-written count; null
    /// without a histogram.
    std::unique_ptr<Histogram> copyHistogram() const;

protected:
    /// Unregisters from the manager, when there is one; each viewer's destructor calls it first.
    void leaveManager();

    const Histogram* m_histogram = nullptr;
    std::mutex* m_histogramLock = nullptr;
};

/// Receives input events and hands each pulse-train packet (type 128) to the panel. The packets come
/// over the program's ECU link: listening on a device controller, the reader gets every pulse-train
/// packet the ECU sends while it is connected. Creating the reader opens no port.
class Main_Pulse_train : public wxEvtHandler
{
public:
    static constexpr unsigned char PULSE_TRAIN = 128;
    static constexpr unsigned char PING = 1;

    explicit Main_Pulse_train(AudioPanel* panel);
    /// Leaves the device controller it listens on.
    ~Main_Pulse_train() override;
    void OnInput(InputEvent& event);

    /// Takes the pulse-train packets of `device` (a QuorDeviceController) from now on; leaves the one
    /// it listened on before.
    void listenTo(QuorDeviceController* device);
    void stopListening();
    /// Whether the device controller it listens on still exists.
    bool isListening() const { return m_device.get() != nullptr; }

private:
    AudioPanel* m_panel;
    wxWeakRef<wxEvtHandler> m_device;
};

/// Opens the spark tester's measuring windows over a realtime data manager: 0 the phase histogram, 1 the
/// signal grid, 2 the spark phase chart, 3 the time grid, 4 and 5 a data file writer. The writers belong
/// to the factory and close their files with it; the windows belong to the parent window.
class SparkTesterWidgetFactory
{
public:
    SparkTesterWidgetFactory(wxWindow* parent, RTDataMgrBase* manager);
    /// Releases every viewer of the manager (windows destroyed after it then leave the manager alone)
    /// and closes the writers; the manager must still be alive.
    virtual ~SparkTesterWidgetFactory();

    /// Creates and registers the viewer of that kind; false for an unknown kind or a writer whose file
    /// could not be created.
    bool ShowWidget(int kind);
    wxWindow* parent() const { return m_parent; }
    RTDataMgrBase* manager() const { return m_manager; }
    /// Registers a viewer on the manager (and attaches the histogram of the manager's spark analyser).
    void registerViewer(RTSignalViewerBase* viewer);
    const std::vector<std::unique_ptr<WriteInFileByTime>>& writers() const { return m_writers; }
    /// Why the last writer could not start.
    const wxString& lastError() const { return m_lastError; }

private:
    wxWindow* m_parent;
    RTDataMgrBase* m_manager;
    std::vector<std::unique_ptr<WriteInFileByTime>> m_writers;
    wxString m_lastError;
};

// The AIM test of the Zelta display settings: the strip of test buttons, and the link object that runs the
// AIM port's device controller and gives up on a silent source. The AIM port's settings are in
// display/AIMPortSettings.h.
#pragma once

#include "canvas/BitmapCanvasParentBase.h"
#include "comm/device/AIMDetector.h"
#include "config/SerialConfig.h"
#include "display/AIMPortSettings.h"

#include <wx/panel.h>

#include <array>
#include <functional>
#include <map>
#include <memory>

class bcButton;
class bcLabel;
class CommandRequestBase;

extern const int idAIMTestStop;
extern const int idAIMTestStart;
extern const int idAIMTestComm;

/// General event ids of the AIM test: the port window closed (its int 0 unsaved, 1 saved with the test
/// enabled, 2 saved with it disabled), and the AIM link gave up on a silent source ("timeout").
constexpr int AIM_SETTINGS_CLOSED_EVENT = 512;
constexpr int AIM_LINK_TIMEOUT_EVENT = 520;

/// The message boxes of the AIM test and its port window, behind one replaceable function so that a
/// test records them instead of blocking on a modal box.
namespace AIMTestBoxes {
using Shower =
    std::function<int(const wxString& text, const wxString& caption, long style, wxWindow* parent)>;
int Show(const wxString& text, const wxString& caption, long style, wxWindow* parent);
/// Installs `shower` (empty: the real box) and returns the one it replaces.
Shower SetShower(Shower shower);
} // namespace AIMTestBoxes

/// The buttons "Start AIM", "Stop AIM" and "AIM Port" with a message line; clicks go to the window the
/// strip's parent sits in (the settings panel).
class AIMTestButtonPanel : public wxPanel, public BitmapCanvasParentBase
{
public:
    AIMTestButtonPanel(wxWindow* parent, const wxSize& size, bool testEnabled);
    ~AIMTestButtonPanel() override;

    void setTestEnabled(bool enabled);
    /// Bit 0: Start and AIM Port; bit 1: Stop; AIM Port stays usable while the test is disabled.
    void enableButtons(int mask);

    bcButton* startButton() const { return m_startButton; }
    bcButton* stopButton() const { return m_stopButton; }
    bcButton* portButton() const { return m_portButton; }
    bcLabel* messageLabel() const { return m_messageLabel; }
    bool testEnabled() const { return m_testEnabled; }

private:
    void OnPaint(wxPaintEvent& event);
    void onClick(wxCommandEvent& event);

    wxWindow* m_parentWindow;
    bcLabel* m_messageLabel = nullptr;
    bool m_startStopBound = false;
    bcButton* m_startButton = nullptr;
    bcButton* m_stopButton = nullptr;
    bcButton* m_portButton = nullptr;
    bool m_testEnabled = false;
};

/// The AIM port's link: owns its device controller, whose records and port conditions go to the handler;
/// the detector's "TIMEOUT" stops it and tells the handler with the general event 520 "timeout".
class AIMCommunicationThread : public wxEvtHandler
{
public:
    AIMCommunicationThread(const SerialConfig& config, wxEvtHandler* handler);
    ~AIMCommunicationThread() override;

    /// Port name and rate for the next controller; a running one keeps its own.
    void setSerialConfig(const SerialConfig& config);
    void start();
    void restart();
    void stop();
    void OnAimDetectEvent(AIMDetectorEvent& event);

    bool isRunning() const { return m_running; }
    const AIMDeviceController* controller() const { return m_controller.get(); }
    const AIMLinkConfig& config() const { return m_config; }

private:
    AIMLinkConfig m_config;
    wxEvtHandler* m_handler;
    std::unique_ptr<AIMDeviceController> m_controller;
    bool m_running = false;
};

/// Passes AIM records on to the ECU link: of the channels the display needs (every channel while it names
/// none), and of each channel only the latest value of a burst (the link drains raw commands far slower
/// than a dash may send).
class AIMRecordForwarder
{
public:
    using Record = std::array<unsigned char, 5>;

    /// Keeps the record when `channels` is empty or holds its channel; true when kept.
    bool offer(const Record& record, const std::vector<int>& channels);
    /// Hands every kept record to `link` as a raw command, in channel order, and forgets them.
    void flush(CommandRequestBase* link);
    bool hasPending() const { return !m_pending.empty(); }
    size_t pendingCount() const { return m_pending.size(); }
    void clear() { m_pending.clear(); }

private:
    std::map<int, Record> m_pending;
};

// A plain monitor of raw serial traffic: the bytes received and transmitted as text (control bytes as
// "<0D>" tags), with a running count per direction, refreshed every 100 ms; and TerminalLog, the
// process-wide hook that hands traffic from any thread to the one registered panel. A panel leaves the
// hook when it goes, and the hook never forwards to a panel being destroyed.
#pragma once

#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <mutex>
#include <vector>

class TerminalPanel : public wxPanel
{
public:
    /// Bytes a direction keeps between two ticks; beyond them they are counted and shown as a gap.
    static constexpr size_t MaxPendingBytes = 1024 * 1024;
    /// Characters a view keeps; the oldest go first.
    static constexpr long MaxViewChars = 1000000;

    TerminalPanel(wxWindow* parent, int id);
    ~TerminalPanel() override;

    /// Safe from any thread: the bytes wait for the next tick.
    void rxLog(const unsigned char* data, int length);
    void txLog(const unsigned char* data, int length);
    void portLog(const wxString& port);
    void baudLog(int baud);
    void protocolLog(const wxString& protocol);

    /// The bytes as text: below 0x20 and 0x7F as "<%02X>", the others as their characters.
    static wxString createString(const unsigned char* data, unsigned length);

    /// One display tick now (the timer's work).
    void tick();
    void clearAll();

    wxTextCtrl* receiveText() const { return m_receiveText; }
    wxTextCtrl* transmitText() const { return m_transmitText; }
    wxTextCtrl* rxCountText() const { return m_rxCountText; }
    wxTextCtrl* txCountText() const { return m_txCountText; }
    wxTextCtrl* portText() const { return m_portText; }
    wxTextCtrl* baudText() const { return m_baudText; }
    wxTextCtrl* protocolText() const { return m_protocolText; }

private:
    struct Pending
    {
        std::vector<unsigned char> bytes;
        size_t dropped = 0;
    };
    static void append(Pending& pending, const unsigned char* data, int length);
    void show(Pending& pending, unsigned& total, wxTextCtrl* view, wxTextCtrl* count);
    void OnTimer(wxTimerEvent&);

    wxTextCtrl* m_portText = nullptr;
    wxTextCtrl* m_baudText = nullptr;
    wxTextCtrl* m_protocolText = nullptr;
    wxTextCtrl* m_receiveText = nullptr;
    wxTextCtrl* m_transmitText = nullptr;
    wxTextCtrl* m_rxCountText = nullptr;
    wxTextCtrl* m_txCountText = nullptr;
    unsigned m_rxTotal = 0;
    unsigned m_txTotal = 0;
    wxTimer m_timer;
    std::mutex m_lock; // guards the pending bytes and texts
    Pending m_rx;
    Pending m_tx;
    wxString m_port, m_baud, m_protocol;
    bool m_infoChanged = false;
};

class TerminalLog
{
public:
    TerminalLog() = delete;
    /// Registers `panel` (a later call replaces it; null unregisters).
    static void init(TerminalPanel* panel);
    /// Unregisters `panel` when it is the registered one.
    static void release(TerminalPanel* panel);
    static TerminalPanel* registered();
    static void rxLog(const unsigned char* data, int length);
    static void txLog(const unsigned char* data, int length);
    static void portLog(const wxString& port);
    static void baudLog(int baud);
    static void protocolLog(const wxString& protocol);
};

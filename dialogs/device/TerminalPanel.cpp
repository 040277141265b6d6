#include "dialogs/device/TerminalPanel.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>

namespace {
const int idTerminalTimer = wxNewId();
const int idClearAll = wxNewId();

// The hook's registration; forwarding holds the mutex, so a panel that unregisters in its destructor
// waits for a call in progress and is never reached afterwards.
std::mutex s_hookMutex;
TerminalPanel* s_pTerminal = nullptr;
} // namespace

// ---- hook ----------------------------------------------------------------------------

void TerminalLog::init(TerminalPanel* panel)
{
    std::lock_guard<std::mutex> lock(s_hookMutex);
    s_pTerminal = panel;
}

void TerminalLog::release(TerminalPanel* panel)
{
    std::lock_guard<std::mutex> lock(s_hookMutex);
    if (s_pTerminal == panel)
        s_pTerminal = nullptr;
}

TerminalPanel* TerminalLog::registered()
{
    std::lock_guard<std::mutex> lock(s_hookMutex);
    return s_pTerminal;
}

void TerminalLog::rxLog(const unsigned char* data, int length)
{
    std::lock_guard<std::mutex> lock(s_hookMutex);
    if (s_pTerminal)
        s_pTerminal->rxLog(data, length);
}

void TerminalLog::txLog(const unsigned char* data, int length)
{
    std::lock_guard<std::mutex> lock(s_hookMutex);
    if (s_pTerminal)
        s_pTerminal->txLog(data, length);
}

void TerminalLog::portLog(const wxString& port)
{
    std::lock_guard<std::mutex> lock(s_hookMutex);
    if (s_pTerminal)
        s_pTerminal->portLog(port);
}

void TerminalLog::baudLog(int baud)
{
    std::lock_guard<std::mutex> lock(s_hookMutex);
    if (s_pTerminal)
        s_pTerminal->baudLog(baud);
}

void TerminalLog::protocolLog(const wxString& protocol)
{
    std::lock_guard<std::mutex> lock(s_hookMutex);
    if (s_pTerminal)
        s_pTerminal->protocolLog(protocol);
}

// ---- panel ----------------------------------------------------------------------------

TerminalPanel::TerminalPanel(wxWindow* parent, int id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER),
      m_timer(this, idTerminalTimer)
{
    auto box = [](wxWindow* parent, const wxString& label, wxTextCtrl*& text, long style) {
        auto* sizer = new wxStaticBoxSizer(wxVERTICAL, parent, label);
        text = new wxTextCtrl(sizer->GetStaticBox(), wxID_ANY, "", wxDefaultPosition, wxDefaultSize, style);
        sizer->Add(text, 1, wxEXPAND);
        return sizer;
    };
    auto* controller = new wxStaticBoxSizer(wxVERTICAL, this, "Controller");
    wxWindow* inside = controller->GetStaticBox();
    auto* info = new wxBoxSizer(wxHORIZONTAL);
    info->Add(box(inside, "Port", m_portText, 0), 1, wxEXPAND | wxALL, 5);
    info->Add(box(inside, "Baudrate", m_baudText, 0), 1, wxEXPAND | wxALL, 5);
    info->Add(box(inside, "Protocol", m_protocolText, 0), 1, wxEXPAND | wxALL, 5);
    controller->Add(info, 0);
    controller->Add(box(inside, "Receive", m_receiveText, wxTE_MULTILINE), 1, wxEXPAND | wxALL, 5);
    controller->Add(box(inside, "Transmit", m_transmitText, wxTE_MULTILINE), 1, wxEXPAND | wxALL, 5);
    auto* counts = new wxBoxSizer(wxHORIZONTAL);
    counts->Add(box(inside, "Rx", m_rxCountText, 0), 1, wxEXPAND | wxALL, 5);
    counts->Add(box(inside, "Tx", m_txCountText, 0), 1, wxEXPAND | wxALL, 5);
    counts->AddStretchSpacer(1);
    auto* clear = new wxButton(inside, idClearAll, "Clear all");
    counts->Add(clear, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    controller->Add(counts, 0, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(controller, 1, wxEXPAND | wxRIGHT, 5);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);
    Bind(wxEVT_TIMER, &TerminalPanel::OnTimer, this, idTerminalTimer);
    clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { clearAll(); });
    m_timer.Start(100);
}

TerminalPanel::~TerminalPanel()
{
    TerminalLog::release(this);
    m_timer.Stop();
}

void TerminalPanel::append(Pending& pending, const unsigned char* data, int length)
{
    if (!data || length <= 0)
        return;
    const size_t room = MaxPendingBytes - std::min(MaxPendingBytes, pending.bytes.size());
    const size_t taken = std::min(room, size_t(length));
    pending.bytes.insert(pending.bytes.end(), data, data + taken);
    pending.dropped += size_t(length) - taken;
}

void TerminalPanel::rxLog(const unsigned char* data, int length)
{
    std::lock_guard<std::mutex> lock(m_lock);
    append(m_rx, data, length);
}

void TerminalPanel::txLog(const unsigned char* data, int length)
{
    std::lock_guard<std::mutex> lock(m_lock);
    append(m_tx, data, length);
}

void TerminalPanel::portLog(const wxString& port)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_port = port;
    m_infoChanged = true;
}

void TerminalPanel::baudLog(int baud)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_baud = wxString::Format("%d", baud);
    m_infoChanged = true;
}

void TerminalPanel::protocolLog(const wxString& protocol)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_protocol = protocol;
    m_infoChanged = true;
}

wxString TerminalPanel::createString(const unsigned char* data, unsigned length)
{
    wxString out;
    if (!data)
        return out;
    for (unsigned i = 0; i < length; ++i)
    {
        if (data[i] < 0x20 || data[i] == 0x7F)
            out << wxString::Format("<%02X>", data[i]);
        else
            out << wxUniChar(unsigned(data[i]));
    }
    return out;
}

void TerminalPanel::show(Pending& pending, unsigned& total, wxTextCtrl* view, wxTextCtrl* count)
{
    total += unsigned(pending.bytes.size() + pending.dropped);
    wxString text;
    if (pending.dropped)
        text << wxString::Format("<... %zu bytes not shown ...>", pending.dropped);
    text << createString(pending.bytes.data(), unsigned(pending.bytes.size()));
    if (!text.empty())
    {
        view->AppendText(text);
        const long last = view->GetLastPosition();
        if (last > MaxViewChars)
            view->Remove(0, last - MaxViewChars * 3 / 4);
    }
    count->ChangeValue(wxString::Format("%u", total));
    pending.bytes.clear();
    pending.dropped = 0;
}

void TerminalPanel::tick()
{
    Pending rx, tx;
    wxString port, baud, protocol;
    bool info = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        std::swap(rx, m_rx);
        std::swap(tx, m_tx);
        info = m_infoChanged;
        m_infoChanged = false;
        port = m_port, baud = m_baud, protocol = m_protocol;
    }
    show(rx, m_rxTotal, m_receiveText, m_rxCountText);
    show(tx, m_txTotal, m_transmitText, m_txCountText);
    if (info)
    {
        m_portText->ChangeValue(port);
        m_baudText->ChangeValue(baud);
        m_protocolText->ChangeValue(protocol);
    }
}

void TerminalPanel::clearAll()
{
    m_receiveText->Clear();
    m_rxCountText->Clear();
    m_rxTotal = 0;
    m_transmitText->Clear();
    m_txCountText->Clear();
    m_txTotal = 0;
}

void TerminalPanel::OnTimer(wxTimerEvent&)
{
    tick();
}

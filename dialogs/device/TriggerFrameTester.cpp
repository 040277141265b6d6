/*
 * Fills a small window with two number fields when the transport is of one exact type, and passes
 * what the user types on to it as fault settings. For another transport the constructor returns
 * early and leaves the simulator pointer, the listener and both field pointers null. A press of
 * either button goes through OnButton to apply, which reads both fields. The listener tells apply
 * and the destructor whether the simulator still exists.
 */
#include "dialogs/device/TriggerFrameTester.h"

#include "comm/link/TriggerFrameTestCommunicationBase.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <typeinfo>

namespace {
/// The text's leading decimal number (an optional sign, then digits); 0 when it holds none.
long leadingNumber(const wxString& text)
{
    const std::string s = text.ToStdString();
    size_t at = 0;
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t'))
        ++at;
    bool negative = false;
    if (at < s.size() && (s[at] == '-' || s[at] == '+'))
        negative = s[at++] == '-';
    long value = 0;
    for (; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at)
    {
        // Stopping just past 1000000 keeps value far below the limit of a long however many digits
        // are typed: "123456789" ends as 1234567.
        value = value * 10 + (s[at] - '0');
        if (value > 1000000)
            break; // far outside 0 to 9 already
    }
    return negative ? -value : value;
}
} // namespace

TriggerFrameTester::TriggerFrameTester(wxWindow* parent, CommunicationBase* transport)
    : wxFrame(parent, wxID_ANY, "TriggerFrameTester", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE)
{
    // typeid compares the exact class, so even a class derived from the simulator is turned away,
    // and the static_cast below needs no further check.
    if (!transport || typeid(*transport) != typeid(TriggerFrameTestCommunicationBase))
        return;
    m_simulator = static_cast<TriggerFrameTestCommunicationBase*>(transport);
    m_listener = std::make_unique<CommDestroyListener>();
    m_simulator->registerCommLogger(m_listener.get());
    buildGUI();
}

TriggerFrameTester::~TriggerFrameTester()
{
    // The listener goes with the window: it leaves a simulator that is still there.
    if (m_listener && !m_listener->isCommControllerDestroyed())
        m_simulator->unregisterCommLogger(m_listener.get());
}

void TriggerFrameTester::buildGUI()
{
    auto* panel = new wxPanel(this, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto row = [&](const wxString& label, wxTextCtrl*& field) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(new wxStaticText(panel, wxID_ANY, label));
        field = new wxTextCtrl(panel, wxID_ANY, "");
        line->Add(field);
        line->Add(new wxButton(panel, wxID_OK, "Set"));
        sizer->Add(line);
    };
    row("CRC Error Response Count: ", m_crcErrorCountText);
    row("CRC Error Type Response Count: ", m_crcErrorTypeCountText);
    panel->SetSizer(sizer);
    sizer->Fit(panel);
    Fit();
    // Both "Set" buttons carry wxID_OK, so this one binding serves the two rows.
    Bind(wxEVT_BUTTON, &TriggerFrameTester::OnButton, this, wxID_OK);
}

void TriggerFrameTester::apply()
{
    if (!m_simulator || !m_listener || m_listener->isCommControllerDestroyed())
        return;
    // The current settings are the starting point, so a field outside 0 to 9 leaves its own count
    // as it was: "12" and "3" change only the second. An empty field reads as 0 and sets 0.
    int badCrc = m_simulator->badCrcEvery();
    int crcError = m_simulator->crcErrorEvery();
    const long first = leadingNumber(m_crcErrorCountText->GetValue());
    if (first >= 0 && first <= 9)
        badCrc = int(first);
    const long second = leadingNumber(m_crcErrorTypeCountText->GetValue());
    if (second >= 0 && second <= 9)
        crcError = int(second);
    m_simulator->setFaults(badCrc, crcError);
}

void TriggerFrameTester::OnButton(wxCommandEvent&)
{
    apply();
}

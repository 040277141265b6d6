#include "dialogs/device/SFloodDialog.h"

#include "common/ProcessBase.h"
#include "common/QuorMessage.h"
#include "dialogs/device/DevicePrompts.h"
#include "firmware/id/ECUInfo.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

wxDEFINE_EVENT(SFLOOD_EVENT, wxCommandEvent);

const int SFloodDialog::idSFloodStart = wxWindow::NewControlId();
const int SFloodDialog::idSFloodStop = wxWindow::NewControlId();
const int SFloodDialog::idSFloodClose = wxWindow::NewControlId();

SFloodDialog::SFloodDialog(wxWindow* parent, ProcessBase* process, const wxString& portName)
    : wxDialog(parent, wxID_ANY, "Zelta emergency revival dialog"), m_process(process), m_portName(portName)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_statusText = new wxStaticText(this, wxID_ANY, "Status: ", wxDefaultPosition, wxSize(400, -1));
    m_statusText->SetFont(wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    sizer->Add(m_statusText, 0, wxALL, 8);
    sizer->Add(new wxStaticText(this, wxID_ANY,
                                PlainCatalogueText(
                                    QuorMessageHashHelper::GetQuorMsg("zelta_sflood_steps", nullptr).m_html)),
               0, wxALL, 1);
    m_problemText = new wxStaticText(this, wxID_ANY, wxString());
    m_problemText->SetForegroundColour(*wxRED);
    m_problemText->Hide();
    sizer->Add(m_problemText, 0, wxALL, 8);
    sizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxSize(360, -1)), 0,
               wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_startButton = new wxButton(this, idSFloodStart, "Start");
    m_stopButton = new wxButton(this, idSFloodStop, "Stop");
    m_closeButton = new wxButton(this, idSFloodClose, "Close");
    for (wxButton* button : {m_startButton, m_stopButton, m_closeButton})
    {
        buttons->Add(button, 0, wxALL, 5);
        Bind(wxEVT_BUTTON, &SFloodDialog::OnButton, this, button->GetId());
    }
    sizer->Add(buttons, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
    m_stopButton->Disable();
    // Escape is Close, as the close box.
    SetEscapeId(idSFloodClose);
    Bind(SFLOOD_EVENT, &SFloodDialog::OnNotify, this);
    // The close box ends the search like "Close": the port is not left to a search nobody watches.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { close(); });
    SetStatusText("Stopped");
}

void SFloodDialog::notify(int device)
{
    m_device = device;
    wxCommandEvent found(SFLOOD_EVENT, -1);
    GetEventHandler()->AddPendingEvent(found);
}

void SFloodDialog::SetStatusText(const wxString& text)
{
    m_statusText->SetLabel("Status: " + text);
}

void SFloodDialog::OnButton(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == idSFloodStart)
    {
        m_device = -1;
        m_problemText->Hide();
        try
        {
            m_process->start(50);
        }
        catch (...)
        {
            // A port that does not open is the user's to fix, told here; the window stays as before
            // Start, with the keyboard on Start again.
            m_process->stop();
            SetStatusText("Port not opened");
            m_problemText->SetLabel(
                (m_portName.empty() ? wxString("The serial port")
                                    : "The serial port \"" + m_portName + "\"") +
                " could not be opened.\nConnect the display there, or choose its port in\n"
                "Preferences > ECU Communication..., and press Start again.");
            m_problemText->Show();
            GetSizer()->SetSizeHints(this);
            Layout();
            m_startButton->SetFocus();
            return;
        }
        m_stopButton->Enable();
        m_startButton->Disable();
        m_stopButton->SetFocus();
        SetStatusText("Searching...");
    }
    else if (id == idSFloodStop)
    {
        m_device = -1;
        m_startButton->Enable();
        m_stopButton->Disable();
        m_startButton->SetFocus();
        m_process->stop();
        SetStatusText("Stopped");
    }
    else if (id == idSFloodClose)
        close();
}

void SFloodDialog::close()
{
    m_device = -1;
    m_process->stop();
    if (IsModal())
        EndModal(0);
    else
        Hide();
}

void SFloodDialog::OnNotify(wxCommandEvent&)
{
    const int device = m_device;
    if (device == ECUInfo::DEVICE_K7 || device == ECUInfo::DEVICE_ZELTA)
        SetStatusText(ECUInfo::getDeviceAsString(device) + " Boot Mode found!");
    else
        SetStatusText("Device not found!");
    m_startButton->Enable();
    m_stopButton->Disable();
    m_startButton->SetFocus();
}

#include "firstwindows/WiflyDetectDialog.h"

#include "common/DirHelper.h"
#include "common/EventSupport.h"
#include "common/GeneralEvent.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxBEGIN_EVENT_TABLE(WiflyDetectDialog, wxDialog)
    EVT_QUOR(wxEVT_GENERAL, wxID_ANY, GeneralEvent, WiflyDetectDialog::OnGeneralEvent)
    EVT_BUTTON(wxID_OK, WiflyDetectDialog::OnButton)
    EVT_BUTTON(wxID_CANCEL, WiflyDetectDialog::OnButton)
    EVT_LISTBOX(wxID_ANY, WiflyDetectDialog::OnDeviceSelected)
wxEND_EVENT_TABLE()

WiflyDetectDialog::WiflyDetectDialog(wxWindow* parent, wxEvtHandler* handler)
    : wxDialog(parent, wxID_ANY, "Detect WiFly device"), m_handler(handler)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* statusRow = new wxBoxSizer(wxHORIZONTAL);
    wxBitmap icon;
    const wxString iconFile = DirHelper::GetPath(DH_ICONS, true) + "wifi-icon.png";
    if (wxFileName::FileExists(iconFile))
    {
        wxLogNull quiet;
        icon.LoadFile(iconFile, wxBITMAP_TYPE_PNG);
    }
    statusRow->Add(new wxStaticBitmap(this, wxID_ANY, icon.IsOk() ? icon : wxBitmap(1, 1)), 0, wxALL, 3);
    m_statusText = new wxStaticText(this, wxID_ANY, wxEmptyString);
    wxFont bold = m_statusText->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    bold.SetPointSize(13);
    m_statusText->SetFont(bold);
    statusRow->Add(m_statusText, 0, wxALL, 3);
    sizer->Add(statusRow, 0, wxEXPAND | wxALL, 2);

    sizer->Add(new wxStaticText(this, wxID_ANY, "Wi-Fly Devices"), 0, wxEXPAND | wxALL, 3);
    m_deviceList = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxLB_SINGLE | wxLB_NEEDED_SB);
    m_deviceList->Append(m_notDetectedText);
    m_deviceList->Disable();
    sizer->Add(m_deviceList, 1, wxEXPAND | wxALL, 3);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Wi-Fly Device Info"), 0, wxEXPAND | wxALL, 3);
    m_infoText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(440, 120),
                                wxTE_MULTILINE | wxTE_READONLY);
    sizer->Add(m_infoText, 0, wxEXPAND | wxALL, 3);

    // Right-aligned through a stretching space: the toolkit takes no horizontal alignment in a row.
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    m_useButton = new wxButton(this, wxID_OK, "Use port && close");
    buttons->Add(m_useButton, 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 3);

    SetFound(false);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

WiflyDetectDialog::~WiflyDetectDialog() = default;

void WiflyDetectDialog::SetFound(bool found)
{
    if (!found)
        return;
    m_statusText->SetLabel("WiFly module found on the\nfollowing IP and port");
    m_statusText->SetForegroundColour(wxColour(148, 189, 21, 255));
    if (GetSizer())
        GetSizer()->Layout();
}

void WiflyDetectDialog::OnGeneralEvent(GeneralEvent& event)
{
    if (event.GetInt() == 0)
        return;
    if (m_firstReport)
        m_deviceList->Clear();
    wxVariantHash values = event.GetValues();
    const wxString address = values.count("ip_and_port") ? values["ip_and_port"].MakeString() : wxString();
    const wxString packet = values.count("packet") ? values["packet"].MakeString() : wxString();
    bool listed = false;
    for (unsigned int i = 0; i < m_deviceList->GetCount() && !listed; ++i)
        listed = m_deviceList->GetString(i).IsSameAs(address, false);
    if (!listed)
    {
        m_deviceList->Append(address);
        m_packets.Add(packet);
        if (m_firstReport)
        {
            m_deviceList->Enable();
            m_deviceList->SetSelection(0);
            m_infoText->ChangeValue(packet);
            m_useButton->Enable();
        }
    }
    if (m_firstReport)
    {
        SetFound(true);
        m_firstReport = false;
    }
}

void WiflyDetectDialog::OnDeviceSelected(wxCommandEvent& event)
{
    const int index = event.GetSelection();
    if (index >= 0 && static_cast<size_t>(index) < m_packets.size())
        m_infoText->ChangeValue(m_packets[index]);
}

void WiflyDetectDialog::OnButton(wxCommandEvent& event)
{
    GeneralEvent result(0);
    result.SetClientObject(this);
    if (event.GetId() == wxID_CANCEL)
    {
        result.SetInt(0);
    }
    else
    {
        result.SetInt(1);
        result.SetString(m_deviceList->GetStringSelection());
    }
    if (m_handler)
        m_handler->AddPendingEvent(result);
    EndDialog(0);
}

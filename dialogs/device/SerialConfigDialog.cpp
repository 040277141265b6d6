#include "dialogs/device/SerialConfigDialog.h"

#include "comm/link/SerialPortHandlerFactory.h"
#include "comm/link/SerialPortHelper.h"
#include "common/Logger.h"
#include "common/ui/ProgramIcon.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceSettings.h"
#include "config/SerialConfig.h"
#include "dialogs/device/DeviceBoxes.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

SerialConfigPanel::SerialConfigPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    buildGUI();
    initData();
}

SerialConfigPanel::~SerialConfigPanel()
{
    Logger::log(LOG_MESSAGE, "SerialConfigPanel dtor");
}

void SerialConfigPanel::buildGUI()
{
    auto* outer = new wxBoxSizer(wxVERTICAL);
    auto* ecu = new wxStaticBoxSizer(wxHORIZONTAL, this, "ECU");
    ecu->Add(new wxStaticText(ecu->GetStaticBox(), wxID_ANY, "Port"), 1, wxRIGHT, 5);
    m_port = new wxTextCtrl(ecu->GetStaticBox(), wxID_ANY, "");
    // Wide enough for a device path and the window's title.
    m_port->SetMinSize(wxSize(m_port->GetTextExtent("/dev/serial/by-id/usb-FTDI").x, -1));
    ecu->Add(m_port, 2);
    outer->Add(ecu, 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, ID_OK, "Ok");
    // Return in the port's field answers Ok.
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 5);
    buttons->Add(new wxButton(this, ID_CANCEL, "Cancel"), 0);
    outer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(outer);
    SetInitialSize(GetBestSize());
    Bind(wxEVT_BUTTON, &SerialConfigPanel::OnButton, this);
}

wxString SerialConfigPanel::initialPortName()
{
    const SerialConfig* config = SerialHelper::getECUConfig();
    // A Windows name (the settings' "COM1" when no port was ever set) names nothing here.
    if (config && !config->getPortName().empty() &&
        !SerialPortHelper2::isWindowsPortName(config->getPortName()))
        return config->getPortName();
    // No usable stored name: the first port the system lists.
    const wxArrayString ports = SerialPortHelper2::GetCOMPortNames(true);
    return ports.empty() ? wxString() : SerialPortHelper2::GetComportByFriendlyName(ports[0]);
}

void SerialConfigPanel::initData()
{
    m_port->ChangeValue(initialPortName());
}

bool SerialConfigPanel::setData()
{
    SerialConfig* config = SerialHelper::getECUConfig();
    if (!config)
    {
        SerialHelper::getECUComm();
        config = SerialHelper::getECUConfig();
    }
    if (!config)
        return false;
    config->setPortName(m_port->GetValue());
    SerialConfigMgr store(ConfigHelper2::getConfig(0), "/");
    if (store.save(config))
        return true;
    DeviceBoxes::Show("The serial port could not be stored in the settings file \"" +
                          ConfigHelper2::getConfigFile(0) + "\": it is used until QuorDesk ends.",
                      "Error", wxOK | wxICON_ERROR, this);
    return false;
}

void SerialConfigPanel::OnButton(wxCommandEvent& event)
{
    Logger::log(LOG_MESSAGE, "SerialConfigPanel::OnButton()");
    const int id = event.GetId();
    if (id != ID_OK && id != ID_CANCEL)
    {
        event.Skip();
        return;
    }
    if (id == ID_OK)
        setData();
    if (auto* dialog = dynamic_cast<wxDialog*>(GetParent()))
    {
        if (dialog->IsModal())
            dialog->EndModal(id);
        else
            dialog->Close();
    }
}

SerialConfigDialog::SerialConfigDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Serial Port Setup", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "id")
{
    m_panel = new SerialConfigPanel(this);
    SetClientSize(m_panel->GetSize());
    SetMinSize(GetSize());
    SetEscapeId(SerialConfigPanel::ID_CANCEL);
}

SerialConfigDialog::~SerialConfigDialog()
{
    Logger::log(LOG_MESSAGE, "SerialConfigDialog dtor");
}

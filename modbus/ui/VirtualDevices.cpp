/*
 * Builds a window from a configuration file and answers bus requests out of it. The constructor
 * loads the settings, lays out a row for each drive with a usable address and, if a port is named,
 * starts a controller whose requests reach the window as events. The handler finds the row by
 * slave address, has AnswerAsVirtualDrive work out command and response, switches that row's lamps
 * and hands the response to the controller. Settings must be loaded before the rows are built, and
 * rows and handler must exist before the link starts.
 */
#include "modbus/ui/VirtualDevices.h"

#include "common/DirHelper.h"
#include "common/GeneralEvent.h"
#include "modbus/ModbusController.h"
#include "modbus/ui/SimpleLED.h"

#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// The controls are children of `panel`, which destroys them, so the pointers kept here own
// nothing. All four lamps start grey and stay so until a command arrives.
PLC_Controls::PLC_Controls(wxPanel* panel, wxGridBagSizer* sizer, int row, const PLC_Properties& properties)
{
    m_name = new wxStaticText(panel, wxID_ANY, properties.name);
    m_address = new wxStaticText(panel, wxID_ANY, properties.modbusAddress);
    m_run = new SimpleLED(panel);
    m_stop = new SimpleLED(panel);
    m_fwd = new SimpleLED(panel);
    m_rev = new SimpleLED(panel);
    m_current = new wxTextCtrl(panel, wxID_ANY, properties.current);
    // This order must match the header texts in buildGUI: both loops use the array index as the
    // grid column, and both count to 7.
    wxWindow* cells[] = {m_name, m_address, m_run, m_stop, m_fwd, m_rev, m_current};
    for (int column = 0; column < 7; ++column)
        sizer->Add(cells[column], wxGBPosition(row, column));
}

void PLC_Controls::run()
{
    m_run->on();
    m_stop->off();
}

// Touches just the RUN/STOP pair, so the FWD or REV lamp keeps showing the last direction.
void PLC_Controls::stop()
{
    m_run->off();
    m_stop->on();
}

void PLC_Controls::fwd()
{
    m_fwd->on();
    m_rev->off();
}

void PLC_Controls::rev()
{
    m_fwd->off();
    m_rev->on();
}

// Reads the text field on each call, so a value typed while the link runs counts from the next
// request on.
uint16_t PLC_Controls::getCurrent() const
{
    return VirtualCurrentRegister(m_current->GetValue());
}

VirtualDevices::VirtualDevices(wxWindow* parent)
    : VirtualDevices(parent, DirHelper::GetPath(DH_CONFIG, true) + VirtualDevicesConfigLoader::FileName)
{
}

VirtualDevices::VirtualDevices(wxWindow* parent, const wxString& configPath)
    : wxFrame(parent, wxID_ANY, "VirtualDevices")
{
    VirtualDevicesConfigLoader::load(configPath, m_config);
    buildGUI(configPath);
    // Bound before the controller starts, so that the first request already finds its handler.
    Bind(wxEVT_GENERAL, &VirtualDevices::onGeneralEvent, this);
    if (m_config.port.empty())
        return;
    SerialProperties line;
    line.port = m_config.port;
    line.baudRate = m_config.baudrate;
    line.dataBits = m_config.dataBits;
    line.parity = m_config.parity;
    line.stopBits = m_config.stopBits;
    m_controller = std::make_unique<ModbusController>(this, line);
    m_controller->start();
}

VirtualDevices::~VirtualDevices()
{
    // Destroys the controller while the window it was given is still whole; rows and base frame go
    // afterwards.
    m_controller.reset();
}

void VirtualDevices::buildGUI(const wxString& configPath)
{
    auto* panel = new wxPanel(this);
    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxGridBagSizer(5, 5);
    const char* headers[] = {"Name", "Address", "RUN", "STOP", "FWD", "REV", "Current"};
    for (int column = 0; column < 7; ++column)
        grid->Add(new wxStaticText(panel, wxID_ANY, headers[column]), wxGBPosition(0, column));
    for (size_t k = 0; k < m_config.plcs.size(); ++k)
    {
        const PLC_Properties& plc = m_config.plcs[k];
        long address = 0;
        const wxString text = plc.modbusAddress;
        // An address that is empty or not wholly a decimal number leaves the drive out: "3"
        // passes, "3a" does not.
        if (text.empty() || !text.ToLong(&address, 10))
            continue;
        // Grid row and index in m_rows part ways once an entry is skipped. With addresses "1", ""
        // and "3" the drives land in grid rows 1 and 3 but at indexes 0 and 1, which is why the
        // map stores the index and not k.
        m_rows.push_back(std::make_unique<PLC_Controls>(panel, grid, static_cast<int>(k) + 1, plc));
        // When two entries share an address the later one takes it; both rows are shown, but rowOf
        // finds the later.
        m_rowOfAddress[static_cast<int>(address)] = m_rows.size() - 1;
    }
    box->Add(grid, 1, wxEXPAND | wxALL, 5);
    // Which bus the drives answer on, and where they are listed: without drives the window would be a
    // bare header row that tells nothing.
    const wxString bus =
        m_config.port.empty()
            ? "Bus: none, no serial port is set, so no drive answers: give Port= (the device, for instance "
              "/dev/ttyUSB1) in [VirtualDevices/communication/serial] of\n" +
                  configPath
            : wxString::Format("Bus: %s, %d baud, %d%c%d", m_config.port, m_config.baudrate,
                               m_config.dataBits, m_config.parity, m_config.stopBits);
    box->Add(new wxStaticText(panel, wxID_ANY, bus), 0, wxALL, 5);
    if (m_rows.empty())
        box->Add(new wxStaticText(panel, wxID_ANY,
                                  "No drive is listed: add groups [VirtualDevices/PLCs/PLC_0], PLC_1 ... "
                                  "with Name, ModbusAddress and Current to\n" +
                                      configPath),
                 0, wxALL, 5);
    panel->SetSizer(box);
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(panel, 1, wxEXPAND);
    SetSizerAndFit(frameSizer);
    SetMinSize(GetSize());
    CentreOnParent();
}

PLC_Controls* VirtualDevices::rowOf(int address)
{
    auto found = m_rowOfAddress.find(address);
    return found == m_rowOfAddress.end() ? nullptr : m_rows[found->second].get();
}

void VirtualDevices::onGeneralEvent(GeneralEvent& event)
{
    // Checked before the cast below, because this text is what marks the client data as a
    // ModbusRequest.
    if (event.GetString() != "MODBUS_REQUEST")
        return;
    // The receiver of a report owns the request it carries.
    std::unique_ptr<ModbusRequest> request(static_cast<ModbusRequest*>(event.GetClientData()));
    if (!request)
        return;
    PLC_Controls* row = rowOf(request->m_slaveAddress);
    // A request for an address without a row stays unanswered; the unique_ptr frees it on this
    // return too.
    if (!row)
        return;
    const VirtualDriveAnswer answer = AnswerAsVirtualDrive(*request, row->getCurrent());
    switch (answer.command)
    {
    case VirtualDriveAnswer::STOP:
        row->stop();
        break;
    case VirtualDriveAnswer::RUN:
        row->run();
        break;
    case VirtualDriveAnswer::FWD:
        row->fwd();
        break;
    case VirtualDriveAnswer::REV:
        row->rev();
        break;
    case VirtualDriveAnswer::NONE:
        break;
    }
    if (answer.response && m_controller)
        m_controller->response(answer.response);
}

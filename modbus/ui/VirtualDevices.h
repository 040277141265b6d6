// The virtual devices window: the PC plays the bench's drives on a serial line as a Modbus slave, one
// row per drive with its lamps following the master's commands and the current it reports.
#pragma once

#include "modbus/VirtualDevicesConfig.h"

#include <wx/frame.h>

#include <map>
#include <memory>
#include <vector>

class GeneralEvent;
class ModbusController;
class SimpleLED;
class wxGridBagSizer;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

class PLC_Controls
{
public:
    PLC_Controls(wxPanel* panel, wxGridBagSizer* sizer, int row, const PLC_Properties& properties);

    void run();
    void stop();
    void fwd();
    void rev();
    uint16_t getCurrent() const;

    wxStaticText* m_name;
    wxStaticText* m_address;
    SimpleLED* m_run;
    SimpleLED* m_stop;
    SimpleLED* m_fwd;
    SimpleLED* m_rev;
    wxTextCtrl* m_current;
};

class VirtualDevices : public wxFrame
{
public:
    /// Reads "virtual_devices.cfg" from the settings folder and starts the link.
    explicit VirtualDevices(wxWindow* parent);
    /// With the file at `configPath`.
    VirtualDevices(wxWindow* parent, const wxString& configPath);
    ~VirtualDevices() override;

    const VirtualDevicesConfig& config() const { return m_config; }
    size_t rowCount() const { return m_rows.size(); }
    /// Whether the drives' link runs: only on a port the file names.
    bool linkStarted() const { return m_controller != nullptr; }
    /// The row that answers `address`, null when none does.
    PLC_Controls* rowOf(int address);

private:
    void buildGUI(const wxString& configPath);
    void onGeneralEvent(GeneralEvent& event);

    VirtualDevicesConfig m_config;
    std::vector<std::unique_ptr<PLC_Controls>> m_rows;
    std::map<int, size_t> m_rowOfAddress;
    std::unique_ptr<ModbusController> m_controller;
};

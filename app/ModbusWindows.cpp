#include "app/ModbusWindows.h"

#include "app/MainFrame.h"
#include "app/QuorDeskController.h"
#include "app/WindowRegistry.h"
#include "comm/device/QuorDeviceController.h"
#include "data/RTDataMgr.h"
#include "modbus/ui/ModbusDialog.h"
#include "modbus/ui/ModbusPlcDialog.h"
#include "modbus/ui/SequencerDialog.h"
#include "modbus/ui/VirtualDevices.h"

namespace {
QuorDeviceController* deviceControllerOf(wxWindow* parent)
{
    QuorDeskController* controller = MainFrame::ControllerOf(parent);
    return controller ? controller->getDeviceController() : nullptr;
}
} // namespace

void RegisterModbusWindows()
{
    // The menu opens them only while the device on the link is a Modbus one; each choice makes a new,
    // modeless window that lives until the main window goes.
    WindowRegistry::Register("ModbusDialog", [](wxWindow* parent, int) {
        QuorDeviceController* device = deviceControllerOf(parent);
        if (!device)
            return;
        (new ModbusDialog(parent, device))->Show(true);
    });
    WindowRegistry::Register("ModbusPlcDialog", [](wxWindow* parent, int) {
        QuorDeviceController* device = deviceControllerOf(parent);
        if (!device)
            return;
        (new ModbusPlcDialog(parent, device))->Show(true);
    });
    // The steps of the device's modes, following its realtime step; "ON" writes through the device link.
    WindowRegistry::Register("SequencerDialog", [](wxWindow* parent, int) {
        QuorDeskController* controller = MainFrame::ControllerOf(parent);
        QuorDeviceController* device = deviceControllerOf(parent);
        if (!device)
            return;
        (new SequencerDialog(parent, controller->getRTDataMgr(), device))->Show(true);
    });
    // Simulated drives on a line of their own, whatever the main link does.
    WindowRegistry::Register("VirtualDevicesDialog",
                             [](wxWindow* parent, int) { (new VirtualDevices(parent))->Show(true); });
}

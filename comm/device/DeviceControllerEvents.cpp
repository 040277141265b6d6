#include "comm/device/DeviceControllerEvents.h"

wxDEFINE_EVENT(wxEVT_QUOR_DEVICE_CONTROLLER, QuorDeviceControllerEvent);
wxDEFINE_EVENT(wxEVT_SERIAL_PORT_SCANNER, SerialPortScannerEvent);

QuorDeviceControllerEvent::QuorDeviceControllerEvent(int id) : wxEvent(id, wxEVT_QUOR_DEVICE_CONTROLLER) {}

SerialPortScannerEvent::SerialPortScannerEvent(int id) : wxEvent(id, wxEVT_SERIAL_PORT_SCANNER) {}

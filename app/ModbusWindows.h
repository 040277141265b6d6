// The Modbus bench windows opened from the "&Dev" menu: the master console, the drive control dialog, the
// sequencer and the virtual devices.
#pragma once

void RegisterModbusWindows();

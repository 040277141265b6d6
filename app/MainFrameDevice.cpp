// The main window's answers to the device controller: connection events, the GUI rebuild they start and
// the status bar's input statistics.

#include "app/MainFrame.h"

void MainFrame::BindDeviceEvents() {}

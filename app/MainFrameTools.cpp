// The main window's tool commands: folders, calibration and test tools, editors, reports.

#include "app/MainFrame.h"

void MainFrame::BindToolCommands() {}

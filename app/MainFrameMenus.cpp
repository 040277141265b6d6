// The main window's menu bar: the File, Tools, Preferences, Dev and Help menus and the recent lists.

#include "app/MainFrame.h"

void MainFrame::BindMenuCommands() {}

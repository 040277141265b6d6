// Stand-ins for two main-window operations whose own definitions come with the menus and the
// GUI-rebuild areas of the window; this file goes when those land.

#include "app/MainFrame.h"

#include "common/Logger.h"

void MainFrame::RebuildGUI()
{
    Logger::log(LOG_MESSAGE, "MainFrame::RebuildGUI()");
}

// The main window's commands that open, save and upload logs, configurations and firmware.

#include "app/MainFrame.h"

#include "app/FrameLayoutHandler.h"
#include "app/KeyText.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/ResourcesLogger.h"
#include "app/ToolBarTools.h"
#include "common/Logger.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceConfigHelper.h"
#include "config/ErrorPresenter.h"
#include "config/GuiSettings.h"
#include "config/RecentQuorFiles.h"

#include <wx/aui/auibook.h>

void MainFrame::BindFileCommands() {}

bool MainFrame::OpenLogFile(const wxString& path)
{
    if (!m_controllerReady || !m_controller->selectInputFile(path))
    {
        ErrorPresenter::get().showError("QuorDesk message", "The log \"" + path + "\" cannot be opened.");
        return false;
    }
    RecentQuorFiles::updateFile(path, true);
    m_layoutHandler->SendObject(TBN_LOG_OPENED, nullptr, "");
    m_layoutHandler->SendObject(TBN_REPLAY, m_controller->getFilePlayCommander(), "");
    m_layoutHandler->SendObject(TBN_INPUT_LOG_FILE, nullptr, "");
    return true;
}

void MainFrame::loadLastLogFile(bool now)
{
    const wxArrayString& recent = RecentQuorFiles::getRecentFiles(true, 1);
    if (recent.empty())
        return;
    const wxString path = recent[0];
    if (now)
        OpenLogFile(path);
    else
        CallAfter([this, path] { OpenLogFile(path); });
}

// The main window's first activation and its closing: the window settings are kept, the links stop and
// the tabs go before the frame.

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

void MainFrame::StopLinks()
{
    if (!m_controller || !m_controllerReady)
        return;
    // A running ECU log is finished, so its file is whole.
    if (m_controller->isECULog())
        m_controller->setECULog(false, false);
    m_controller->setGPSOnline(false);
    m_controller->setOffline();
}

void MainFrame::ForgetOptionFile()
{
    m_options.erase("-play");
    m_options.erase("-convert");
    m_options.erase("triggerlog_file");
}

void MainFrame::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    if (!event.GetActive())
        return;
    if (m_layoutHandler)
        m_layoutHandler->UpdateAUI();
    if (m_activated)
        return;
    m_activated = true;
    const auto play = m_options.find("-play");
    if (play != m_options.end())
        OpenLogFile(play->second);
}

void MainFrame::OnExit(wxCommandEvent&)
{
    Close();
}

void MainFrame::SaveSettings()
{
    MainGuiConfig saved;
    saved.deviceKind = DEVICE_KIND;
    ConfigMgrMainGui manager(ConfigHelper2::getConfig(1));
    manager.load(&saved);
    saved.maximized = IsMaximized();
    saved.fullscreen = m_fullScreen;
    if (!saved.maximized && !m_fullScreen)
        saved.setRect(GetRect());
    if (m_layoutHandler && m_layoutHandler->IsCorruptedToolbarLayout())
    {
        Logger::log(LOG_MESSAGE, "MainFrame::OnClose perspective is bad");
        ErrorPresenter::get().userLog(1, "The main perspective is corrupted. Not saved.");
    }
    else if (m_layoutHandler)
        saved.perspective = m_layoutHandler->GetPerspective();
    if (!manager.save(&saved))
        Logger::log(LOG_ERROR, "MainFrame: the window settings could not be saved");
}

void MainFrame::OnClose(wxCloseEvent& event)
{
    SaveSettings();
    StopLinks();
    ResourcesLoggerHelper::WriteLog();
    // The tabs go before the handler that watches them.
    for (int id : {FrameLayoutHandler::ID_WELCOME_TAB, FrameLayoutHandler::ID_LOG_TAB})
        if (wxWindow* tab = FindWindowById(id, this))
            tab->Destroy();
    event.Skip();
}

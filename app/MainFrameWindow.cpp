// The main window as a window: full screen, layout resets, page changes, the once-a-second resource
// sample and the information commands.

#include "app/MainFrame.h"

#include "app/ErrorReportWindows.h"
#include "app/FrameLayoutHandler.h"
#include "app/MainFrameIds.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/QuorDeskInfo.h"
#include "app/ResourcesLogger.h"
#include "app/StatisticsWindows.h"
#include "app/ToolBarTools.h"
#include "app/WindowRegistry.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "common/ui/HelpUtil.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceConfigHelper.h"
#include "config/DialogFactory.h"
#include "config/ErrorPresenter.h"
#include "config/GuiSettings.h"
#include "config/QDPreferences.h"
#include "config/RecentQuorFiles.h"
#include "config/UserLog.h"
#include "controls/InfoWindow.h"
#include "data/RTSymbolViewers.h"
#include "data/STDataMgr.h"
#include "firstwindows/QDPreferencesDialog.h"
#include "hotkeys/KeyBind.h"
#include "loghistory/FilePlayCommander.h"
#include "loghistory/LogHistoryMgr.h"
#include "widgets/groups/GaugeGroupManager.h"
#include "widgets/groups/GaugeGroupManagerSQL.h"

#include <wx/aui/auibook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

void MainFrame::SetFullScreen(bool flag)
{
    m_fullScreen = flag;
    ShowFullScreen(flag, wxFULLSCREEN_ALL);
    if (m_layoutHandler)
        m_layoutHandler->ShowToolBars(!flag);
}

void MainFrame::ToggleFullScreen()
{
    const bool wasFullScreen = IsFullScreen();
    if (!wasFullScreen)
    {
        const wxString key = QDPreferences::GetValue("/general/fullscreen");
        InfoWindow::Display(this, "Full screen mode active!", "Press " + key + " to return.",
                            INFOWINDOW_INFO | INFOWINDOW_SLIDE | INFOWINDOW_FADE, 10000, 1);
    }
    SetFullScreen(!wasFullScreen);
}

bool MainFrame::IsFullScreen()
{
    return wxAuiMDIParentFrame::IsFullScreen();
}

void MainFrame::ChangePage(int offset)
{
    wxAuiNotebook* book = GetNotebook();
    if (!book || book->GetPageCount() == 0)
        return;
    const int count = static_cast<int>(book->GetPageCount());
    const int current = book->GetSelection() < 0 ? 0 : book->GetSelection();
    book->SetSelection(static_cast<size_t>(((current + offset) % count + count) % count));
}

void MainFrame::ShowPrefDialog(wxVariantHash options)
{
    QDPreferencesDialog dialog(this);
    // The device pages of the description are made by the panel modules (the GPS link's page).
    CommsDialogFactory communications(QuorContextHelper::getContext());
    DialogFactoryManager factories;
    factories.SetFactory("Communications", &communications, true);
    dialog.m_factoryManager = &factories;
    HelpUtil::bindHelpKey(&dialog, "Preferences");
    // A description file that cannot be used is reported by Build; such a dialog is not shown.
    if (dialog.Build(options))
        dialog.ShowModal();
}

void MainFrame::ShowErrorReportDialog(int mode, wxVariantHash info)
{
    Logger::log(LOG_MESSAGE, wxString::Format("MainFrame::ShowErrorReportDialog mode=%d msg=", mode) +
                                 info["msg"].GetString());
    // The current ECU log and configuration go with the report when the user ticks their box.
    if (m_controllerReady && m_controller)
    {
        // The log the user is looking at: the one replayed, else the one the ECU was last recorded into.
        const bool replaying = m_controller->getInputKind() == QuorDeskController::INPUT_KIND_LOG &&
                               !m_controller->getInputFileName().empty();
        const wxString log = replaying || m_controller->getLogFileName().empty()
                                 ? m_controller->getInputFileName()
                                 : m_controller->getLogFileName();
        if (!log.empty() && !info.count("quorlog"))
            info["quorlog"] = log;
        if (!info.count("quorcfgData"))
            AddCurrentConfiguration(
                info, *m_controller->getFirmwareInfo(), m_controller->getSTDataMgr()->m_model,
                m_configSwitchState ? m_configSwitchState->getConfigTypeString() : wxString());
    }
    const wxString window = mode == 1 ? "Quor Sharing Center" : "Error reporting";
    if (!WindowRegistry::OpenWindow(window, this, info))
        WindowRegistry::Tell(window);
}

bool MainFrame::ShowGroupByHotkey(const wxString& keyText)
{
    // Without an open group store there is no group to show (and the store would refuse with an error).
    return m_gaugeGroupManager && m_gaugeGroupManager->IsOk() &&
           m_gaugeGroupManager->showGroupByHotkey(keyText);
}

void MainFrame::SlideFocusToNextTable()
{
    // After the last table the focus comes back to the main window; the next press starts again.
    if (m_gaugeGroupManager)
        m_gaugeGroupManager->SlideFocusToNextTable(this);
}

void MainFrame::OnFullScreenMenu(wxCommandEvent&)
{
    ToggleFullScreen();
}

void MainFrame::OnResetLayout(wxCommandEvent&)
{
    DoSetSize(0, 0, -1, -1, 0);
    DoSetSize(-1, -1, 1024, 768, 0);
    if (m_layoutHandler && m_layoutHandler->GetAuiManager())
        m_layoutHandler->GetAuiManager()->Update();
}

void MainFrame::OnResetToolBars(wxCommandEvent& event)
{
    if (!m_layoutHandler)
        return;
    if (event.GetId() == idMenuDevToolBarLayout)
    {
        const wxString positions = m_layoutHandler->GetToolBarPositions();
        Logger::log(LOG_MESSAGE, positions);
        ErrorPresenter::get().showInfo("Toolbar layout",
                                       positions.empty() ? wxString("No toolbar is shown.") : positions);
    }
    else if (event.GetId() == idMenuResetToolBarLayout)
    {
        // Toolbars left out because the layout file could not be read come back once it can be, or once
        // the shipped copy is there to take its place: the load tries both again.
        if (m_layoutHandler->LayoutFileLeftOut())
        {
            // The file the window was built on, whatever the input is now (none, a log, the ECU).
            const wxString file = m_layoutHandler->GetLayoutFile();
            m_layoutHandler->Clear();
            m_layoutHandler->Init(wxString(), file);
            BringNewToolsUpToDate();
        }
        m_layoutHandler->ResetToolBarPositions();
    }
}

void MainFrame::BringNewToolsUpToDate()
{
    if (!m_controller || !m_layoutHandler)
        return;
    // Tools made after the start know nothing of it: they get every object the start's rebuild handed the
    // tools before them, and what the input, the GPS and the replay are now.
    SendAllObjectsToTools();
    m_layoutHandler->SendEvent(TBN_GPS_STATE, m_controller->getGPSState());
    m_layoutHandler->SendEvent(TBN_GPS_ONLINE, m_controller->isGPSOnline() ? 1 : 0);
    const int input = m_controller->getInputKind();
    if (input == QuorDeskController::INPUT_KIND_LOG)
    {
        m_layoutHandler->SendObject(TBN_INPUT_LOG_FILE, nullptr, "");
        m_layoutHandler->SendObject(TBN_LOG_OPENED, nullptr, "");
    }
    else if (input == QuorDeskController::INPUT_KIND_ECU)
        m_layoutHandler->SendObject(TBN_INPUT_ECU, nullptr, "");
    // The replay tools were handed the replay greyed. They come on as a log's rebuild turns them on: offline
    // with records to replay, unless a statistics window holds the log.
    LogHistoryBase* history = m_controller->getLogHistory();
    FilePlayCommander* player = m_controller->getFilePlayCommander();
    const bool held = FindStatisticsWindow(StatisticsKind::VE) ||
                      FindStatisticsWindow(StatisticsKind::Boost) ||
                      FindStatisticsWindow(StatisticsKind::Spark);
    if (!player || m_controller->isECUOnline() || !history || history->getHistoryCount(1) == 0 || held)
        return;
    player->enablePlayTool(true);
    player->enableSpeedTool(true);
    player->enableRepeatTool(true);
    if (auto* log = dynamic_cast<LogHistoryMgr*>(history))
        log->enableSlider(true);
}

void MainFrame::OnPageChanged(wxAuiNotebookEvent& event)
{
    event.Skip();
    wxAuiNotebook* book = GetNotebook();
    const int page = event.GetSelection();
    auto* groups = QuorContextHelper::getObjectAs<GaugeGroupManagerIF>("GaugeGroupManager");
    if (!book || !groups || page < 0 || static_cast<size_t>(page) >= book->GetPageCount())
        return;
    groups->SetActiveGroup(book->GetPageText(static_cast<size_t>(page)));
}

void MainFrame::OnKeyDown(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_F12)
        if (auto* groups = QuorContextHelper::getObjectAs<GaugeGroupManager>("GaugeGroupManager"))
            groups->ResetAllGaugesMinMax();
    event.Skip();
}

void MainFrame::OnSetFocus(wxFocusEvent&)
{
    if (m_layoutHandler)
        m_layoutHandler->UpdateAUI();
}

void MainFrame::OnClearDebug(wxCommandEvent&)
{
    UserLog::ClearLogWindow();
}

void MainFrame::OnQuit(wxCommandEvent&)
{
    Close(false);
}

void MainFrame::OnResourcesTimer(wxTimerEvent&)
{
    // The sampler lives from the first tick on; its first reading is only the baseline.
    if (!m_resourcesSampler)
        m_resourcesSampler = std::make_shared<ResourcesSampler>();
    m_resourcesSampler->Tick();
}

void MainFrame::OnQuorDeskInfo(wxCommandEvent&)
{
    MyApp::ShowMessageBox(m_quorDeskInfo ? m_quorDeskInfo->toString() : QuorDeskInfo().toString(),
                          wxMessageBoxCaptionStr, wxOK | wxCENTRE, MsgDlgExtraButtonsObjArray());
}

void MainFrame::OnHelpTopics(wxCommandEvent&)
{
    HelpUtil::showHelp("Intro");
}

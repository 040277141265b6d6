#include "app/MainFrame.h"

#include "app/AppRules.h"
#include "loghistory/FilePlayCommander.h"
#include "app/FrameLayoutHandler.h"
#include "app/KeyText.h"
#include "app/MyApp.h"
#include "app/QuorDeskController.h"
#include "app/ResourcesLogger.h"
#include "common/Logger.h"
#include "common/QuorContext.h"
#include "config/ConfigHelper2.h"
#include "config/DeviceConfigHelper.h"
#include "config/ErrorPresenter.h"
#include "config/GuiSettings.h"
#include "config/RecentQuorFiles.h"
#include "data/RTDataMgr.h"
#include "data/STDataMgr.h"

#include <wx/accel.h>
#include <wx/aui/auibook.h>
#include <wx/menu.h>

MainFrame::MainFrame(const wchar_t* title, int x, int y, int width, int height, const StringHash& options)
    : wxAuiMDIParentFrame(nullptr, wxID_ANY, title, wxPoint(x, y), wxSize(width, height)), m_options(options)
{
    auto* bar = new wxMenuBar;
    auto* file = new wxMenu;
    file->Append(ID_MENU_EXIT, "Exit");
    bar->Append(file, "File");
    auto* view = new wxMenu;
    m_toolBarsMenu = new wxMenu;
    m_fixedTabsMenu = new wxMenu;
    view->AppendSubMenu(m_toolBarsMenu, "ToolBars");
    view->AppendSubMenu(m_fixedTabsMenu, "Fixed tabs");
    bar->Append(view, "View");
    SetMenuBar(bar);

    m_controller = new QuorDeskController(this);
    QuorContextHelper::setObject("QuorDeskController", m_controller);
    try
    {
        m_controller->init();
        m_controllerReady = true;
    }
    catch (...)
    {
        // No event loop runs yet, so no handler guard: a module whose store cannot be opened would end
        // the program here. The window opens without the links and the user sees why.
        MyApp::ShowExceptionMessageBox(
            AppRules::DescribeException(std::current_exception(), wxDateTime::UNow()), wxVariantHash());
    }

    m_layoutHandler =
        new FrameLayoutHandler(this, QuorContextHelper::getContext(), m_controller->getRTDataMgr());
    m_layoutHandler->SetToolBarMenu(m_toolBarsMenu);
    m_layoutHandler->SetFixedTabsMenu(m_fixedTabsMenu);
    m_layoutHandler->SetMdiParent(this);

    MainGuiConfig saved;
    saved.deviceKind = DEVICE_KIND;
    ConfigMgrMainGui(ConfigHelper2::getConfig(1)).load(&saved);
    m_layoutHandler->Init(saved.perspective, DatabaseHelper::getLayoutFile(DEVICE_KIND));
    m_layoutHandler->LoadMainPanel();
    m_layoutHandler->LoadWelcomeScreen();
    SendObjectsToTools();
    if (m_controllerReady && m_options.find("start_offline") == m_options.end())
        m_controller->startThreads();

    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    Bind(wxEVT_ACTIVATE, &MainFrame::OnActivate, this);
    Bind(wxEVT_MENU, &MainFrame::OnExit, this, ID_MENU_EXIT);
}

MainFrame::~MainFrame()
{
    // The tabs use the frame's notebook as they go, so they go before it, as when the window closes.
    if (wxAuiMDIClientWindow* client = GetClientWindow())
    {
        const wxWindowList children = client->GetChildren();
        for (wxWindow* child : children)
            if (auto* tab = wxDynamicCast(child, wxAuiMDIChildFrame))
            {
                wxPendingDelete.DeleteObject(tab);
                delete tab;
            }
    }
    delete m_layoutHandler;
    if (QuorContextHelper::getContext() && QuorContextHelper::getObject("QuorDeskController") == m_controller)
        QuorContextHelper::removeObject("QuorDeskController");
    delete m_controller;
}

void MainFrame::SendObjectsToTools()
{
    m_layoutHandler->SendObject(TBN_CONTROLLER, m_controller, "");
    m_layoutHandler->SendObject(TBN_SERIAL_CONTROLLER, m_controller, "");
    m_layoutHandler->SendObject(TBN_CONFIG_DATA_MANAGER, m_controller->getSTDataMgr(), "");
    m_layoutHandler->SendObject(TBN_MAIN_FRAME, this, "");
    m_layoutHandler->SendObject(TBN_REPLAY, m_controller->getFilePlayCommander(), "");
}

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

void MainFrame::SetFullScreen(bool flag)
{
    m_fullScreen = flag;
    ShowFullScreen(flag, wxFULLSCREEN_ALL);
    if (m_layoutHandler)
        m_layoutHandler->ShowToolBars(!flag);
}

void MainFrame::ToggleFullScreen()
{
    SetFullScreen(!m_fullScreen);
}

bool MainFrame::IsFullScreen()
{
    return m_fullScreen;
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

void MainFrame::ShowPrefDialog(wxVariantHash)
{
    Logger::log(LOG_MESSAGE,
                "MainFrame::ShowPrefDialog: the preferences window is not part of this window yet");
}

void MainFrame::ShowErrorReportDialog(int mode, wxVariantHash info)
{
    Logger::log(LOG_MESSAGE, wxString::Format("MainFrame::ShowErrorReportDialog mode=%d msg=", mode) +
                                 info["msg"].GetString());
}

bool MainFrame::ShowGroupByHotkey(const wxString&)
{
    return false;
}

void MainFrame::SlideFocusToNextTable() {}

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

bool MainFrame::IsAccelOf(int menuId, int modifiers, int keyCode) const
{
    wxMenuBar* bar = GetMenuBar();
    wxMenuItem* item = bar ? bar->FindItem(menuId) : nullptr;
    if (!item)
        return false;
    std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    if (!accel)
        return false;
    const int flags = accel->GetFlags();
    const int accelModifiers = ((flags & wxACCEL_ALT) ? KeyText::ALT : 0) |
                               ((flags & wxACCEL_CTRL) ? KeyText::CTRL : 0) |
                               ((flags & wxACCEL_SHIFT) ? KeyText::SHIFT : 0);
    return accelModifiers == (modifiers & ~KeyText::META) &&
           wxToupper(accel->GetKeyCode()) == wxToupper(keyCode);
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

#include "app/MainFrame.h"

#include "app/AppRules.h"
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
#include "loghistory/FilePlayCommander.h"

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

    BindMenuCommands();
    BindDeviceEvents();
    BindFileCommands();
    BindToolCommands();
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

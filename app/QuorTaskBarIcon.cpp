/*
 * Builds a popup menu once, keeps it for the life of the icon and routes its two commands to the
 * window it was given, which it does not own.
 */
#include "app/QuorTaskBarIcon.h"

#include "common/Logger.h"

#include <wx/window.h>

QuorTaskBarIcon::QuorTaskBarIcon(wxWindow* window) : m_window(window), m_menu(std::make_unique<wxMenu>())
{
    m_menu->Append(ID_RESTORE, "&Restore");
    m_menu->AppendSeparator();
    m_menu->Append(ID_EXIT, "E&xit");
    Bind(wxEVT_TASKBAR_RIGHT_DOWN, &QuorTaskBarIcon::OnRightDown, this);
    Bind(wxEVT_MENU, &QuorTaskBarIcon::OnMenuRestore, this, ID_RESTORE);
    Bind(wxEVT_MENU, &QuorTaskBarIcon::OnMenuExit, this, ID_EXIT);
}

QuorTaskBarIcon::~QuorTaskBarIcon() = default;

std::unique_ptr<QuorTaskBarIcon> QuorTaskBarIcon::create(wxWindow* window)
{
    if (!wxTaskBarIcon::IsAvailable())
        return nullptr;
    return std::make_unique<QuorTaskBarIcon>(window);
}

void QuorTaskBarIcon::OnRightDown(wxTaskBarIconEvent&)
{
    // The popup only borrows the menu, which stays with m_menu for the next click.
    PopupMenu(m_menu.get());
}

void QuorTaskBarIcon::OnMenuRestore(wxCommandEvent&)
{
    Logger::log(0, "QuorTaskBarIcon::OnMenuRestore");
    if (m_window && !m_window->IsShown())
    {
        // Set before Show, so that an activation caused by showing the window already finds the
        // flag.
        m_restored = true;
        m_window->Show(true);
    }
}

void QuorTaskBarIcon::OnMenuExit(wxCommandEvent&)
{
    Logger::log(0, "QuorTaskBarIcon::OnMenuExit");
    if (m_window)
        m_window->Close(false);
}

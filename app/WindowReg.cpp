/*
 * Records a window tree with each window's visibility, hides it and later restores it.
 * m_WindowArray and m_shown run in parallel, so AddWindow fills both and UpdateList clears both.
 * The pointers are not owned, so the list must be rebuilt when windows come or go.
 */
#include "app/WindowReg.h"

#include "common/Logger.h"

#include <wx/window.h>

void WindowReg::AddWindow(wxWindow* window, bool shown)
{
    m_WindowArray.push_back(window);
    m_shown.push_back(shown ? 1 : 0);
}

void WindowReg::UpdateList()
{
    Logger::log(0, "WindowReg::UpdateList");
    m_WindowArray.clear();
    m_shown.clear();
    if (m_mainWin)
    {
        AddWindow(m_mainWin, m_mainWin->IsShown());
        SearchAndReg(m_mainWin);
    }
    Logger::logf(0, "m_WindowArray.GetCount() = %i", int(m_WindowArray.size()));
}

void WindowReg::SearchAndReg(wxWindow* window)
{
    const wxWindowList children = window->GetChildren();
    for (wxWindow* child : children)
    {
        AddWindow(child, child->IsShown());
        SearchAndReg(child);
    }
}

// Leaves m_shown untouched for Maximize; calling UpdateList after this would record the windows as
// hidden.
void WindowReg::Minimize()
{
    for (wxWindow* w : m_WindowArray)
        w->Show(false);
}

void WindowReg::Maximize()
{
    Logger::log(0, "WindowReg::Maximize() START");
    if (m_WindowArray.empty())
        return;
    for (size_t i = 0; i < m_WindowArray.size(); ++i)
        if (m_shown[i])
            m_WindowArray[i]->Show(true);
    Logger::logf(0, "WindowReg::Maximize() END cycle=%i", int(m_WindowArray.size()));
}

// A registry of a top-level window and all its descendants with the visibility each had when recorded,
// so that all can be hidden together and exactly the formerly visible ones shown again.
#pragma once

#include <vector>

class wxWindow;

class WindowReg
{
public:
    explicit WindowReg(wxWindow* mainWin = nullptr) : m_mainWin(mainWin) {}

    void SetMainWin(wxWindow* mainWin) { m_mainWin = mainWin; }
    void AddWindow(wxWindow* window, bool shown);
    /// Records the main window and every descendant, parents before their children.
    void UpdateList();
    void SearchAndReg(wxWindow* window);
    void Minimize();
    /// Shows again the windows that were visible when recorded.
    void Maximize();

    const std::vector<wxWindow*>& windows() const { return m_WindowArray; }

private:
    std::vector<wxWindow*> m_WindowArray;
    std::vector<int> m_shown;
    wxWindow* m_mainWin;
};

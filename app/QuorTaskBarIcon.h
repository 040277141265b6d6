// The notification-area icon: a menu that shows the main window again or ends the program, and a
// restored flag that activated frames consume.
#pragma once

#include <memory>
#include <wx/menu.h>
#include <wx/taskbar.h>

class QuorTaskBarIcon : public wxTaskBarIcon
{
public:
    enum
    {
        ID_RESTORE = 10001,
        ID_EXIT = 10003
    };

    explicit QuorTaskBarIcon(wxWindow* window);
    ~QuorTaskBarIcon() override;

    /// An icon for `window`, or null where the desktop has no notification area.
    static std::unique_ptr<QuorTaskBarIcon> create(wxWindow* window);

    bool IsRestored() const { return m_restored; }
    void SetRestored(bool restored) { m_restored = restored; }
    wxMenu* menu() const { return m_menu.get(); }

    /// Shows the window when it is hidden and then marks it restored.
    void OnMenuRestore(wxCommandEvent& event);
    /// Closes the window as its close box would, so its settings are saved and its links stopped.
    void OnMenuExit(wxCommandEvent& event);

private:
    void OnRightDown(wxTaskBarIconEvent& event);

    wxWindow* m_window;
    std::unique_ptr<wxMenu> m_menu;
    bool m_restored = false;
};

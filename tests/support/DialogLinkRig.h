// The link rig with the description's dialogs on top: a main window whose menu bar carries the dialog
// manager's menus, the manager over the rig's configuration data, and its layouts in the rig's folder.
#pragma once

#include "dialogs/UserDialogFrame.h"
#include "dialogs/UserDialogManager.h"
#include "dialogs/core/DialogsLayoutManager.h"
#include "parsers/UserDialogs.h"
#include "tests/support/PtyLinkRig.h"

#include <wx/frame.h>
#include <wx/menu.h>

#include <initializer_list>

class DialogLinkRig : public PtyLinkRig
{
protected:
    explicit DialogLinkRig(std::unique_ptr<VEZADescriptor> description = makeTestDescriptor())
        : PtyLinkRig(std::move(description))
    {
        DirHelper::SetPath(DH_ICONS, m_dir.path());
        layouts.OpenDB(m_dir.file("dialogLayout.db"));
    }
    ~DialogLinkRig() override { closeWindows(); }

    /// Closes the dialogs, the manager and the main window (again: nothing).
    void closeWindows()
    {
        closeDialogs();
        manager.reset();
        mgr.UnregisterAll(false);
        if (main)
            main->Destroy();
        main = nullptr;
        wxTheApp->ProcessIdle();
    }

    void closeDialogs()
    {
        if (manager)
            manager->closeAllDialog();
        wxTheApp->ProcessIdle();
    }
    /// The main window, shown, with the menus `titles` on its bar.
    void openMainWindow(std::initializer_list<const char*> titles = {"&File"})
    {
        main = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(600, 400));
        bar = new wxMenuBar;
        for (const char* title : titles)
            bar->Append(new wxMenu, title);
        main->SetMenuBar(bar);
        main->Show();
    }
    /// The main window's dialog manager; `realtime` feeds the live values of its dialogs.
    void startDialogManager(RTDataMgrBase* realtime = nullptr)
    {
        manager = std::make_unique<UserDialogManager>(main, &desc, &mgr, realtime, bar, nullptr, &layouts,
                                                      nullptr, -1);
    }
    /// The special dialog's entry on the description's menu `menu`.
    void entry(const wxString& menu, const wxString& dialog)
    {
        desc.registerEditor(dialog, "dialog", new StringObject(dialog));
        desc.m_userMenus->addUserMenuItem(menu, dialog, dialog, 0, "");
    }
    /// The menu entry chosen on the main window; the frame it opened.
    UserDialogFrame* choose(const wxString& dialog)
    {
        wxCommandEvent event(wxEVT_MENU, manager->menuIdOf(dialog));
        event.SetEventObject(main);
        main->GetEventHandler()->ProcessEvent(event);
        return manager->getOpenFrame(manager->menuIdOf(dialog));
    }

    DialogsLayoutManager layouts;
    wxFrame* main = nullptr;
    wxMenuBar* bar = nullptr;
    std::unique_ptr<UserDialogManager> manager;
};

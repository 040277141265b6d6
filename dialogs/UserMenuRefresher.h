// A configuration viewer that keeps the data-defined menu entries in step with the configuration: every
// update of the configuration data manager's viewers re-evaluates the entries' conditions.
#pragma once

#include "data/STDataMgr.h"

class UserDialogBase;
class wxMenuBar;

class UserMenuRefresher : public STDataViewerBase
{
public:
    /// Neither is owned. Whoever creates it registers it with the configuration data manager.
    UserMenuRefresher(UserDialogBase* dialogs, wxMenuBar* menuBar);
    /// Unregisters itself from the manager it was registered with.
    ~UserMenuRefresher() override;
    UserMenuRefresher(const UserMenuRefresher&) = delete;
    UserMenuRefresher& operator=(const UserMenuRefresher&) = delete;

    /// The manager's refreshMenu on the menu bar.
    void update() override;
    void requestRead() override {}
    void updateModel() override {}
    void requestWrite() override {}
    wxString toString() override { return "UserMenuRefresher"; }

private:
    UserDialogBase* m_dialogs;
    wxMenuBar* m_menuBar;
};

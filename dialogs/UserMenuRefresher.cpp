#include "dialogs/UserMenuRefresher.h"

#include "firmware/ui/UserDialogBase.h"

UserMenuRefresher::UserMenuRefresher(UserDialogBase* dialogs, wxMenuBar* menuBar)
    : m_dialogs(dialogs), m_menuBar(menuBar)
{
}

UserMenuRefresher::~UserMenuRefresher()
{
    unregisterViewer();
}

void UserMenuRefresher::update()
{
    if (m_dialogs && m_menuBar)
        m_dialogs->refreshMenu(m_menuBar);
}

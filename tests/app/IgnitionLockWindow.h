// Tools > Ignition Lock and the other lock windows as the tests of the started program open them: the menu
// item picked, its window's panel waited for.
#pragma once

#include "app/MainFrame.h"
#include "app/MainFrameIds.h"
#include "tests/support/EventLoop.h"
#include "wizards/setup/LockPanels.h"

#include <wx/menu.h>

namespace mainframetest {

/// Picks Tools > Ignition Lock and waits for its window's panel; null when none opened.
inline IgnitionLockPanel* openIgnitionLock(MainFrame* frame)
{
    wxMenu* tools = nullptr;
    if (!frame->GetMenuBar()->FindItem(idIgnitionLock, &tools))
        return nullptr;
    tools->SendEvent(idIgnitionLock);
    IgnitionLockPanel* panel = nullptr;
    runEventLoopUntil(
        [&] {
            for (wxWindow* child : frame->GetChildren())
                if (auto* lock = dynamic_cast<IgnitionLockFrame*>(child); lock && !lock->IsBeingDeleted())
                    for (wxWindow* inner : lock->GetChildren())
                        if ((panel = dynamic_cast<IgnitionLockPanel*>(inner)))
                            return true;
            return false;
        },
        30000);
    return panel;
}

/// The lock panel of the window the menu item `id` (Tools > Tachometer Lock, Dev > IAC Control, ...) opened;
/// null when none opened.
inline LockPanelBase* openLockWindow(MainFrame* frame, int id)
{
    wxMenu* menu = nullptr;
    if (!frame->GetMenuBar()->FindItem(id, &menu))
        return nullptr;
    menu->SendEvent(id);
    LockPanelBase* panel = nullptr;
    runEventLoopUntil(
        [&] {
            for (wxWindow* child : frame->GetChildren())
                if (auto* lock = dynamic_cast<IgnitionLockFrame*>(child); lock && !lock->IsBeingDeleted())
                    for (wxWindow* inner : lock->GetChildren())
                        if ((panel = dynamic_cast<LockPanelBase*>(inner)))
                            return true;
            return false;
        },
        30000);
    return panel;
}

} // namespace mainframetest

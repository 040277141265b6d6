#include "app/DisplayWindows.h"

#include "dialogs/UserDialogFrame.h"
#include "display/AIMDisplayPanel.h"
#include "display/ZeltaDemoModeSettings.h"
#include "parsers/MTConfigData.h"

#include "common/ui/WindowPlace.h"

#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {
/// The most a window manager's border and title bar take of a window's size.
const wxSize kManagerFrame(16, 64);

/// Gives a panel that scrolls no more room than the screen leaves its window beside the window's other
/// controls and the window manager's frame, so that the window fits the screen uncut; the panel scrolls
/// over the rest of its layout.
void scrollWithinScreen(wxTopLevelWindow& frame, wxScrolledWindow* panel)
{
    const wxRect area = WindowPlace::ScreenArea(&frame);
    const wxSize whole = panel->GetMinSize();
    const int others = frame.GetSizer()->GetMinSize().y - whole.y;
    const wxSize room(area.width - kManagerFrame.x, area.height - kManagerFrame.y - others);
    const int bar = std::max(0, wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, panel));
    wxSize least = whole;
    // A scroll bar takes its width beside the layout, or its height below it.
    if (least.y > room.y)
    {
        least.y = room.y;
        least.x += bar;
    }
    if (least.x > room.x)
    {
        least.x = room.x;
        least.y = std::min(least.y + bar, room.y);
    }
    panel->SetMinSize(least);
}
} // namespace

void RegisterDisplayWindows()
{
    UserDialogFrame::registerCreator(
        "zeltaMainDisplay", [](UserDialogFrame& frame, wxObject*, const UserDialogFrame::Sources& sources) {
            if (!sources.stData || !sources.description)
                return false;
            auto* panel = new AIMDisplayPanel(
                &frame, sources.stData, sources.rtData, &sources.description->getSymbolTable(),
                &sources.description->getSymbolMgr(), sources.version(), sources.request, frame.getManager());
            frame.GetSizer()->Add(panel, 1, wxEXPAND, 0);
            frame.addControlPanel(panel->controller(), UserDialogFrame::BUTTONS_NO_IMPORT);
            scrollWithinScreen(frame, panel);
            frame.setLayout("Main Display Settings");
            sources.stData->updateRegisteredViewers();
            return true;
        });
    UserDialogFrame::registerCreator(
        "ledDisplayDemo", [](UserDialogFrame& frame, wxObject*, const UserDialogFrame::Sources& sources) {
            if (!sources.stData || !sources.description)
                return false;
            auto* panel =
                new ZeltaDemoModeSettings(&frame, sources.stData, &sources.description->getSymbolTable(),
                                          &sources.description->getSymbolMgr(), frame.getManager());
            frame.GetSizer()->Add(panel, 1, wxEXPAND, 0);
            frame.addControlPanel(panel->controller(), UserDialogFrame::BUTTONS_NO_IMPORT);
            frame.setLayout("Zelta Display Demo Settings");
            return true;
        });
}

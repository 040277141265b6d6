#include "app/DisplayWindows.h"

#include "dialogs/UserDialogFrame.h"
#include "display/AIMDisplayPanel.h"
#include "display/ZeltaDemoModeSettings.h"
#include "parsers/MTConfigData.h"

#include <wx/sizer.h>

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

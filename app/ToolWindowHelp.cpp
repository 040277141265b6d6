#include "app/ToolWindowHelp.h"

#include "common/ui/HelpUtil.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/toplevel.h>

namespace ToolWindowHelp {
namespace {
/// A word of a window's title and the help book's page for it (the contents' name), the first that fits.
struct Subject
{
    const char* word; ///< lower case
    const char* topic;
};
const Subject kSubjects[] = {
    {"preferences", "Preferences"},
    {"communication", "ECU Communication Dialog"},
    {"port", "ECU Communication Dialog"},
    {"password", "ECU Communication Dialog"},
    {"3d", "3-D table view"},
    {"3-d", "3-D table view"},
    {"table", "Table editor"},
    {"statistic", "Log statistics"},
    {"log viewer", "Log viewers"},
    {"logviewer", "Log viewers"},
    {"live ve", "Live VE analyzer"},
    {"analyzer", "Live VE analyzer"},
    {"trigger log", "Analyze/record trigger log"},
    {"triggerlog", "Analyze/record trigger log"},
    {"trigger play", "Trigger play"},
    {"play signal", "Trigger play"},
    {"spark", "Trigger play"},
    {"bootloader", "Bootloader Upgrade"},
    {"upload", "Firmware upload and verify"},
    {"verify", "Firmware upload and verify"},
    {"firmware", "Firmware upload and verify"},
    {"setup", "Engine setup"},
    {"wizard", "Engine setup"},
    {"symbol", "Add new symbol descriptor"},
    {"custom value", "Custom value gauge"},
    {"update", "Automatic file updates (description and settings)"},
    {"log graph", "Log graph"},
    {"log", "Logs"},
    {"gauge", "Dashboard edit mode"},
    {"hot key", "The main window"},
    {"hotkey", "The main window"},
    {"toolbar", "The main window"},
};
} // namespace

wxString TopicForTitle(const wxString& title)
{
    const wxString lower = title.Lower();
    for (const Subject& subject : kSubjects)
        if (lower.Contains(subject.word))
            return subject.topic;
    // The tools' page names every tool window and leads to each one's page.
    return "Tools";
}

bool Show(wxTopLevelWindow* window)
{
    if (!window)
        return false;
    // An ECU settings window (a table among them) opens its own page beside it: the description's, the
    // table editor's, or the settings windows' one.
    if (auto* settings = dynamic_cast<UserDialogFrameBase*>(window))
        if (StaticViewersController* viewers = settings->getStaticViewersController())
        {
            viewers->showHelp();
            return true;
        }
    HelpUtil::showHelp(TopicForTitle(window->GetTitle()));
    return true;
}
} // namespace ToolWindowHelp

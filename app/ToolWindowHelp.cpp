#include "app/ToolWindowHelp.h"

#include "common/ui/HelpUtil.h"
#include "dialogs/core/UserDialogFrameBase.h"
#include "widgets/table/StaticViewersController.h"

#include <wx/toplevel.h>
#include <wx/wxcrt.h>

namespace ToolWindowHelp {
namespace {
/// A window's title (or the start of the titles of one kind of window) and its own page of the help book
/// (the contents' name).
struct OwnPage
{
    const char* title;
    const char* topic;
    bool titleStart = false;
};
const OwnPage kOwnPages[] = {
    {"Open QUOR related files", "Opening QUOR files"},
    {"Upload Advanced", "Advanced configuration upload"},
    {"Add directories to ECU database manually", "Adding ECUs to the database"},
    {"Select ECU from database", "Selecting an ECU from the database"},
    {"Firmware Info", "Firmware info"},
    {"Parameters Config", "Firmware parameters"},
    {"Password Protection Dialog", "Password protection"},
    {"GaugeGroups Editor", "Gauge groups editor"},
    {"Multi Graph descriptor and theme profiles editor", "Log graph profiles editor"},
    {"QuorFlagDescEditor", "Flag descriptor editor"},
    {"Background settings", "Gauge group background"},
    {"Trigger Settings Visual", "Trigger settings"},
    {"Main Display Settings", "Zelta display settings"},
    {"Zelta Display Demo Settings", "Zelta display demo"},
    {"Convert quorlog to csv!", "QuorLog to CSV converter"},
    {"Convert QuorDisplay(Android) log to QuorDesk log", "QuorDisplay log converter"},
    {"AnalogInputCalibrationWizard", "Analog input calibration"},
    {"SD Card - Save image", "SD card reader"},
    {"Spark Tester", "Spark tester"},
    {"Trigger Settings Validation Result", "Trigger settings check"},
    {"New project", "Projects"},
    {"Projects", "Projects"},
    {"Zelta emergency revival", "Zelta emergency revival", true},
    {"HotKey managing for ", "Hot-key editors", true},
    {"QuorLogViewer", "Log viewers"},
    {"Knock Tune", "Knock tune"},
    {"SRAM reader", "SRAM reader"},
    {"VirtualDevices", "Virtual devices"},
    {"Enter hexadecimal values", "Trigger frame creator"},
    {"Trigger frame", "Trigger calculation test"},
    {"AIM Test", "AIM display test"},
    {"Torque Config", "Torque and drive train settings"},
    {"IAC Control", "IAC control"},
    {"Ignition Lock", "Ignition lock"},
    {"IAC Lock", "IAC lock"},
    {"Tachometer Lock", "Tachometer lock"},
    {"WBO2 Calibration", "WBO2 calibration", true},
    {"SD Card overview", "SD card overview"},
    {"Triggers", "Analyze/record trigger log"},
    {"Help", "Intro"},
    {"Help: ", "Intro", true},
    {"Error reporting", "Error reporting"},
    {"Sharing center", "Sharing center"},
    {"Latest reports", "Previously sent error reports"},
    {"About QuorDesk", "About QuorDesk"},
};

/// Whether a word of `text` begins with `word` ("statistic" in "VE Tune by statistics"), so that "port"
/// is found in "ECU port" and not in "Error reporting", "log" not in "dialog".
bool beginsWord(const wxString& text, const wxString& word)
{
    for (size_t at = text.find(word); at != wxString::npos; at = text.find(word, at + 1))
        if (at == 0 || !wxIsalnum(text[at - 1]))
            return true;
    return false;
}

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

/// The window's own page, empty where the book has none for it.
wxString ownTopic(const wxString& title)
{
    for (const OwnPage& own : kOwnPages)
        if (own.titleStart ? title.StartsWith(own.title) : title == own.title)
            return own.topic;
    return wxString();
}
} // namespace

wxString TopicForTitle(const wxString& title)
{
    if (const wxString own = ownTopic(title); !own.empty())
        return own;
    const wxString lower = title.Lower();
    for (const Subject& subject : kSubjects)
        if (beginsWord(lower, subject.word))
            return subject.topic;
    // The tools' page names every tool window and leads to each one's page.
    return "Tools";
}

bool Show(wxTopLevelWindow* window)
{
    if (!window)
        return false;
    // An ECU settings window (a table among them) without a page of the book opens its own page beside
    // it: the description's, the table editor's, or the settings windows' one.
    if (auto* settings = dynamic_cast<UserDialogFrameBase*>(window);
        settings && ownTopic(window->GetTitle()).empty())
        if (StaticViewersController* viewers = settings->getStaticViewersController())
        {
            viewers->showHelp();
            return true;
        }
    HelpUtil::showHelp(TopicForTitle(window->GetTitle()));
    return true;
}
} // namespace ToolWindowHelp

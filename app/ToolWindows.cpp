#include "app/ToolWindows.h"

#include "app/WindowRegistry.h"
#include "tools/ui/AIMTestFrame.h"
#include "tools/ui/QuorAboutDialog.h"
#include "tools/ui/RaceWindows.h"
#include "tools/ui/TriggerFrameLogConverterDialog.h"

namespace {
/// The folder a caller gives in "folder"; empty: the window asks for one.
wxString folderArg(const wxVariantHash& args)
{
    auto found = args.find("folder");
    return found == args.end() ? wxString() : found->second.GetString();
}
} // namespace

void RegisterToolWindows()
{
    // The box builds itself and runs modally inside its constructor.
    WindowRegistry::RegisterWindow("About", [](wxWindow*, const wxVariantHash&) {
        QuorAboutDialog box;
        return true;
    });
    WindowRegistry::RegisterWindow("Races Analyzer Test", [](wxWindow* parent, const wxVariantHash& args) {
        (new QUORRacesFrame(parent, "Races Analyzer Test", wxDefaultPosition, wxSize(450, 340),
                            folderArg(args)))
            ->Show();
        return true;
    });
    WindowRegistry::RegisterWindow("Mixture Table View Test", [](wxWindow*, const wxVariantHash& args) {
        (new QUORMixtureViewFrame("Mixture Table View Test", wxDefaultPosition, wxSize(450, 340),
                                  folderArg(args)))
            ->Show();
        return true;
    });
    // Each use of the command opens a further sender.
    WindowRegistry::RegisterWindow("AIM test", [](wxWindow* parent, const wxVariantHash&) {
        (new AIMTestFrame(parent))->Show();
        return true;
    });
    WindowRegistry::RegisterWindow("TriggerFrameLogConverterDialog",
                                   [](wxWindow* parent, const wxVariantHash&) {
                                       (new TriggerFrameLogConverterDialog(parent))->Show();
                                       return true;
                                   });
}

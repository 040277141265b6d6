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
/// A frame whose folder chooser was cancelled has nothing to show: it goes instead of opening empty.
template <class Frame> void showUnlessCancelled(Frame* frame)
{
    if (frame->cancelled())
        frame->Destroy();
    else
        frame->Show();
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
        showUnlessCancelled(new QUORRacesFrame(parent, "Races Analyzer Test", wxDefaultPosition,
                                               wxSize(450, 340), folderArg(args)));
        return true;
    });
    WindowRegistry::RegisterWindow("Mixture Table View Test", [](wxWindow*, const wxVariantHash& args) {
        showUnlessCancelled(new QUORMixtureViewFrame("Mixture Table View Test", wxDefaultPosition,
                                                     wxSize(450, 340), folderArg(args)));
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

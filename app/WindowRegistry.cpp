/*
 * Keeps a map from window name to creator and runs the creator when that name is opened. A creator
 * that takes a command id is wrapped into one that takes arguments, so the lookup in OpenWindow
 * serves both kinds. Open packs the id under kCommandIdArg, calls OpenWindow and hands a failure
 * to Tell.
 */
#include "app/WindowRegistry.h"

#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"

#include <map>

namespace {
/// One registry for both kinds of window: those opened for a command id and those given arguments.
std::map<wxString, WindowRegistry::WindowCreator>& windowCreators()
{
    // Built on the first call, so a registration made during static initialization finds the map
    // ready whatever the order of the source files.
    static std::map<wxString, WindowRegistry::WindowCreator> all;
    return all;
}
const char* const kCommandIdArg = "id";
} // namespace

void WindowRegistry::RegisterWindow(const wxString& name, WindowCreator creator)
{
    if (creator)
        windowCreators()[name] = std::move(creator);
    else
        windowCreators().erase(name);
}

bool WindowRegistry::OpenWindow(const wxString& name, wxWindow* parent, const wxVariantHash& args)
{
    auto found = windowCreators().find(name);
    return found != windowCreators().end() && found->second(parent, args);
}

void WindowRegistry::Register(const wxString& name, Creator creator)
{
    if (!creator)
    {
        Unregister(name);
        return;
    }
    // The wrapper returns true whatever the creator did, so opening such a name fails only when it
    // is not registered. Arguments without an "id" give the creator wxID_ANY.
    RegisterWindow(name, [creator = std::move(creator)](wxWindow* parent, const wxVariantHash& args) {
        auto id = args.find(kCommandIdArg);
        creator(parent, id == args.end() ? wxID_ANY : int(id->second.GetLong()));
        return true;
    });
}

void WindowRegistry::Unregister(const wxString& name)
{
    windowCreators().erase(name);
}

bool WindowRegistry::IsRegistered(const wxString& name)
{
    return windowCreators().count(name) != 0;
}

bool WindowRegistry::Open(const wxString& name, wxWindow* parent, int id)
{
    wxVariantHash args;
    args[kCommandIdArg] = long(id);
    if (OpenWindow(name, parent, args))
        return true;
    Tell(name);
    return false;
}

void WindowRegistry::Tell(const wxString& name)
{
    if (IsRegistered(name))
        Logger::log(LOG_MESSAGE, "WindowRegistry: the window \"" + name + "\" did not open");
    else
        ErrorPresenter::get().userLog(UL_INFO, UnknownText(name));
}

wxString WindowRegistry::UnknownText(const wxString& name)
{
    return "QuorDesk has no window \"" + name + "\".";
}

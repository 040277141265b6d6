#include "app/LaterWindows.h"

#include "config/ErrorPresenter.h"
#include "config/UserLog.h"

#include <map>

namespace {
std::map<wxString, LaterWindows::Creator>& creators()
{
    static std::map<wxString, LaterWindows::Creator> all;
    return all;
}
std::map<wxString, LaterWindows::WindowCreator>& windowCreators()
{
    static std::map<wxString, LaterWindows::WindowCreator> all;
    return all;
}
} // namespace

void LaterWindows::RegisterWindow(const wxString& name, WindowCreator creator)
{
    windowCreators()[name] = std::move(creator);
}

bool LaterWindows::OpenWindow(const wxString& name, wxWindow* parent, const wxVariantHash& args)
{
    auto found = windowCreators().find(name);
    return found != windowCreators().end() && found->second && found->second(parent, args);
}

void LaterWindows::Register(const wxString& name, Creator creator)
{
    creators()[name] = std::move(creator);
}

void LaterWindows::Unregister(const wxString& name)
{
    creators().erase(name);
}

bool LaterWindows::IsRegistered(const wxString& name)
{
    return creators().count(name) != 0;
}

bool LaterWindows::Open(const wxString& name, wxWindow* parent, int id)
{
    auto found = creators().find(name);
    if (found != creators().end() && found->second)
    {
        found->second(parent, id);
        return true;
    }
    ErrorPresenter::get().userLog(UL_INFO, LaterText(name));
    return false;
}

wxString LaterWindows::LaterText(const wxString& name)
{
    return "\"" + name + "\" comes with a later version of QuorDesk.";
}

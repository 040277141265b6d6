/*
 * Opens windows by name through creators kept in a single map, and reports when one cannot be
 * opened. Register wraps a creator that takes a command id into one that takes arguments, so both
 * kinds run through OpenWindow. Open puts the id into the arguments and calls Tell on failure,
 * while OpenWindow itself stays silent.
 */
#include "app/LaterWindows.h"

#include "common/Logger.h"
#include "config/ErrorPresenter.h"
#include "config/UserLog.h"

#include <map>

namespace {
/// One registry for both kinds of window: those opened for a command id and those given arguments.
std::map<wxString, LaterWindows::WindowCreator>& laterWindowCreators()
{
    // Built on first use, so a registration made during static initialisation already finds the
    // map.
    static std::map<wxString, LaterWindows::WindowCreator> all;
    return all;
}
const char* const kCommandIdArg = "id";
} // namespace

const std::vector<LaterWindows::Row>& LaterWindows::Table()
{
    // Window name, the user's name for it (empty: the window name in quotes), the part that brings it.
    static const std::vector<Row> rows = {
    };
    return rows;
}

const LaterWindows::Row* LaterWindows::Find(const wxString& window)
{
    for (const Row& row : Table())
        if (window == row.window)
            return &row;
    return nullptr;
}

void LaterWindows::RegisterWindow(const wxString& name, WindowCreator creator)
{
    // A later registration replaces an earlier one of the same name. Empty creators are never
    // stored, so OpenWindow can call what it finds without a check.
    if (creator)
        laterWindowCreators()[name] = std::move(creator);
    else
        laterWindowCreators().erase(name);
}

bool LaterWindows::OpenWindow(const wxString& name, wxWindow* parent, const wxVariantHash& args)
{
    auto found = laterWindowCreators().find(name);
    return found != laterWindowCreators().end() && found->second(parent, args);
}

void LaterWindows::Register(const wxString& name, Creator creator)
{
    if (!creator)
    {
        Unregister(name);
        return;
    }
    RegisterWindow(name, [creator = std::move(creator)](wxWindow* parent, const wxVariantHash& args) {
        auto id = args.find(kCommandIdArg);
        // Opened without an "id" argument, the creator gets wxID_ANY.
        creator(parent, id == args.end() ? wxID_ANY : int(id->second.GetLong()));
        // Creators of this kind return nothing, so running one counts as success and Open does not
        // call Tell.
        return true;
    });
}

void LaterWindows::Unregister(const wxString& name)
{
    laterWindowCreators().erase(name);
}

bool LaterWindows::IsRegistered(const wxString& name)
{
    return laterWindowCreators().count(name) != 0;
}

bool LaterWindows::Open(const wxString& name, wxWindow* parent, int id)
{
    wxVariantHash args;
    args[kCommandIdArg] = long(id);
    if (OpenWindow(name, parent, args))
        return true;
    Tell(name);
    return false;
}

void LaterWindows::Tell(const wxString& name)
{
    // A row in the table wins: even with a creator registered, such a window gets the user-log
    // line.
    if (IsRegistered(name) && !Find(name))
        Logger::log(LOG_MESSAGE, "LaterWindows: the window \"" + name + "\" did not open");
    else
        ErrorPresenter::get().userLog(UL_INFO, LaterText(name));
}

wxString LaterWindows::LaterText(const wxString& name)
{
    const Row* row = Find(name);
    // Without a row, or with an empty user's name in it, the registry name is shown in quotes.
    const wxString what = row && *row->what ? wxString(row->what) : "\"" + name + "\"";
    return what + " comes with a later version of QuorDesk.";
}

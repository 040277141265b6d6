// The keys of a command the widgets of a group send one another in edit mode (select, move, resize): each
// read only when it holds the type it must, so a command with a missing or mistyped key is ignored.
#pragma once

#include "common/wxVariantHash.h"

#include <wx/object.h>
#include <wx/string.h>
#include <wx/variant.h>

namespace WidgetCommandKeys {

/// The head of a command a widget sends its group: the group's name, the command, the sender's window id
/// and "0" as the target (every member of the group).
inline wxVariantHash groupCommand(const wxString& group, const wxString& cmd, long senderId)
{
    wxVariantHash command;
    command["groupname"] = group;
    command["cmd"] = cmd;
    command["sender_id"] = senderId;
    command["target_id"] = wxString("0");
    return command;
}

/// A key that must hold a whole number: a long, or text holding one (the "0" of "target_id").
inline bool readLong(const wxVariantHash& command, const wxString& key, long& out)
{
    const auto it = command.find(key);
    if (it == command.end() || it->second.IsNull())
        return false;
    const wxString type = it->second.GetType();
    if (type == "long")
    {
        out = it->second.GetLong();
        return true;
    }
    return type == "string" && it->second.GetString().ToCLong(&out);
}

/// A key that must hold text.
inline bool readText(const wxVariantHash& command, const wxString& key, wxString& out)
{
    const auto it = command.find(key);
    if (it == command.end() || it->second.GetType() != "string")
        return false;
    out = it->second.GetString();
    return true;
}

/// A key that must hold a wxObject value of type T (a wxPoint or wxSize delta).
template <class T> bool readValue(const wxVariantHash& command, const wxString& key, T& out)
{
    const auto it = command.find(key);
    if (it == command.end() || it->second.GetType() != wxCLASSINFO(T)->GetClassName())
        return false;
    out << it->second;
    return true;
}

} // namespace WidgetCommandKeys

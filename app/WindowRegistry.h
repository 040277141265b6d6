// The one registry of the program's windows by name: every module registers its windows at start-up
// (InstallProgramModules), and the menus, tools and descriptions open them here, for a command id or with
// arguments. A name that nothing registered opens nothing and the user log says so.
#pragma once

#include "common/wxVariantHash.h"

#include <wx/string.h>

#include <functional>

class wxWindow;

class WindowRegistry
{
public:
    WindowRegistry() = delete;

    /// Opens the window for the command `id` with `parent` as parent.
    using Creator = std::function<void(wxWindow* parent, int id)>;

    /// Registers a window opened for a command id (it finds the id under "id" when opened with arguments).
    static void Register(const wxString& name, Creator creator);
    static void Unregister(const wxString& name);
    static bool IsRegistered(const wxString& name);

    /// Runs the creator of `name` with the command id; without one tells the user (Tell) and returns
    /// false.
    static bool Open(const wxString& name, wxWindow* parent, int id);
    /// Opens a window that takes arguments (input files, ...); false when it could not.
    using WindowCreator = std::function<bool(wxWindow* parent, const wxVariantHash& args)>;
    /// Registers (an empty creator: removes) a window opened with arguments.
    static void RegisterWindow(const wxString& name, WindowCreator creator);
    /// Runs the window creator of `name`; false, writing nothing, when none is registered.
    static bool OpenWindow(const wxString& name, wxWindow* parent, const wxVariantHash& args);

    /// Reports a window that did not open: one that is registered has told the user its own reason, so
    /// only the program log notes it; for a name nothing registered the user log gets UnknownText.
    static void Tell(const wxString& name);
    /// The user-log line for a window name that nothing registered.
    static wxString UnknownText(const wxString& name);
};

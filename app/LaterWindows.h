// The windows of the main window's commands that other modules bring (SD card, trigger logger, statistics,
// Modbus consoles, calibration panels, ...). Each is opened through a creator registered under its name at
// start-up in one registry, whether it is opened for a command id or with arguments; while none is
// registered, the command opens nothing and the user log says that the window comes later. One table lists
// every window still waiting for its module, with the module's number (empty while every module is in).
#pragma once

#include "common/wxVariantHash.h"

#include <wx/string.h>

#include <functional>
#include <vector>

class wxWindow;

class LaterWindows
{
public:
    LaterWindows() = delete;

    /// A window still waiting: its registry name, how the user log calls it and the number of the
    /// part of the program that brings it.
    struct Row
    {
        const char* window;
        const char* what;
        int subsystem;
    };
    /// Every window that still waits, one row each.
    static const std::vector<Row>& Table();
    /// The row of `window`, nullptr when it waits for nothing.
    static const Row* Find(const wxString& window);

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

    /// Writes the user-log line of a window that is not there: the later text when the window stands in
    /// the table; a window that is registered but could not open has told its own reason, so only the
    /// program log notes it.
    static void Tell(const wxString& name);
    /// The user-log line for a window that is not there yet.
    static wxString LaterText(const wxString& name);
};

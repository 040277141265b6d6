// The replay of a recorded log as the program's input, as the central controller drives it. The player
// itself (its timer, speed, position tools) is built over the main log history by the log-history
// module and installed through the controller's hooks.
#pragma once
#include <wx/object.h>

class FilePlayCommander : public wxObject
{
public:
    ~FilePlayCommander() override = default;

    virtual void Stop() = 0;
    /// Stops and recreates the player over the main history.
    virtual void Reset() = 0;
    /// Enables or disables the replay tools of the toolbar.
    virtual void enableTools(bool enable) = 0;
};

// SD-card logging on the connected ECU: start, stop and erase. The SD-card module registers the maker of
// its director here at start-up; without one the main window has no director and its logging commands
// open the card window instead.
#pragma once

#include <functional>
#include <memory>

class QuorDeviceController;
class wxString;
class wxWindow;

class SDCardDirectorIF
{
public:
    virtual ~SDCardDirectorIF() = default;
    virtual void startLog() = 0;
    virtual void stopLog() = 0;
    /// False when the user answered its question No: nothing was erased, nor is anything told.
    virtual bool erase() = 0;
    /// How the director tells the main window how each command ended (the notice's text, and whether it
    /// failed), for its status bar and log tab.
    virtual void setTeller(std::function<void(const wxString& text, bool failed)> teller) { (void)teller; }

    using Maker =
        std::function<std::unique_ptr<SDCardDirectorIF>(wxWindow* parent, QuorDeviceController* device)>;
    /// Installs the maker (empty: none); returns the one it replaces.
    static Maker SetMaker(Maker maker);
    /// A new director for the window and the ECU's device controller; null without a maker.
    static std::unique_ptr<SDCardDirectorIF> Create(wxWindow* parent, QuorDeviceController* device);
};

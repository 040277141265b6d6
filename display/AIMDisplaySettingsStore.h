// The Zelta display settings store "aimdsettings.db": the display modes of the top and bottom displays
// for configurations with and without the AIM type, the predefined custom AIM channels and the dot
// positions of each display. Installed with the program and only read: opened read-only, read once.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

/// One custom AIM channel setting, passed between the custom values editor and the settings panel.
struct CustomSettings
{
    /// A whole number 0 to 255 as text; "-" means no channel.
    wxString channelId;
    wxString a;
    wxString b;
    /// The dot position's title; empty when dotIndex decides.
    wxString dotName;
    int dotIndex = -1;
    wxString conversion;
    wxString dotTop;
    wxString dotBottom;
};

/// One display mode of a list: its name, whether it shows a custom channel or a fixed realtime value.
struct AIMDisplayMode
{
    wxString name;
    bool custom = false;
    bool fixedVar = false;
};

/// One predefined channel of the store.
struct AIMPredefinedChannel
{
    wxString name;
    CustomSettings settings;
};

class AIMDisplaySettingsStore
{
public:
    static constexpr const char* FILE_NAME = "aimdsettings.db";

    /// The store of the program's configuration folder.
    static wxString defaultPath();

    /// Reads the whole store. A missing or damaged file (or one without the tables and columns read) is
    /// logged once and leaves every list empty; nothing is ever created or written.
    explicit AIMDisplaySettingsStore(const wxString& path = defaultPath());

    /// Empty when the store was read.
    const wxString& error() const { return m_error; }

    /// The modes of the top or bottom list for a configuration with or without the AIM type, in id order;
    /// a row's position is the mode number the configuration stores.
    const std::vector<AIMDisplayMode>& modes(bool bottom, bool aim) const
    {
        return m_modes[bottom ? 1 : 0][aim ? 1 : 0];
    }
    /// The dot position titles of a display in value order, without "INVALID".
    const wxArrayString& dotTitles(bool bottom) const { return m_dotTitles[bottom ? 1 : 0]; }
    /// The predefined channels in name order.
    const std::vector<AIMPredefinedChannel>& channels() const { return m_channels; }

private:
    void read(const wxString& path);

    wxString m_error;
    std::vector<AIMDisplayMode> m_modes[2][2];
    wxArrayString m_dotTitles[2];
    std::vector<AIMPredefinedChannel> m_channels;
};

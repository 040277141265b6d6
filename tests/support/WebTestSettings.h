// Folders, preferences and settings of a web test, swapped in for the test's life: the configuration folder
// in a temp folder, "/webservice" time-out and CA file, proxy preferences off.
#pragma once

#include "common/DirHelper.h"
#include "config/ConfigBase.h"
#include "config/ConfigHelper2.h"
#include "config/QDPreferences.h"
#include "tests/support/TempDir.h"

#include <wx/filename.h>

class WebTestSettings
{
public:
    explicit WebTestSettings(const wxString& caFile = wxString(), long timeoutSeconds = 15)
    {
        wxFileName::Mkdir(m_temp.file("config"));
        DirHelper::SetPath(DH_CONFIG, m_temp.file("config"));
        ConfigHelper2::init();
        setting("timeout_insec", wxString::Format("%ld", timeoutSeconds));
        setting("ca_file", caFile);
        QDPreferences::SetValue("/web/proxy_enabled", 0L);
    }
    void setting(const wxString& key, const wxString& value)
    {
        ConfigHelper2::getConfig(0)->saveValue("/webservice", key, value);
    }
    /// A folder for downloads, with its trailing separator.
    wxString folder() const
    {
        if (!wxFileName::DirExists(m_temp.file("downloads")))
            wxFileName::Mkdir(m_temp.file("downloads"));
        return m_temp.file("downloads/");
    }
    void writeConfigFile(const wxString& name, const std::string& text) const
    {
        m_temp.write("config/" + name, text);
    }
    const TempDir& temp() const { return m_temp; }

private:
    TempDir m_temp;
    DirHelper::Scope m_dirs;
    ConfigHelper2::Scope m_registry;
    QDPreferences::Scope m_preferences;
};

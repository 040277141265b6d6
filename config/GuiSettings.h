// Window layout and GUI settings: the main window's rectangle and AUI perspectives ("gui.cfg"),
// remembered frame layouts, the log converter's options and the table editor's settings.
#pragma once
#include "config/ConfigMgrBase.h"
#include "config/TableEditorDesc.h"

#include <wx/gdicmn.h>

class MainGuiConfig : public wxObject
{
public:
    MainGuiConfig() = default;

    void setRect(const wxRect& rect)
    {
        x = rect.x;
        y = rect.y;
        width = rect.width;
        height = rect.height;
    }

    int x = 50;
    int y = 50;
    int width = 300;
    int height = 200;
    bool maximized = false;
    bool fullscreen = false;
    int deviceKind = -1;
    wxString perspective;

    wxDECLARE_DYNAMIC_CLASS(MainGuiConfig);
};

class CSVConfig : public wxObject
{
public:
    CSVConfig() = default;

    wxString extension;
    bool autoclose = true;

    wxDECLARE_DYNAMIC_CLASS(CSVConfig);
};

/// A window layout under "/autosavedlayout/<name>". Restoring onto a real window belongs to the GUI
/// layer; `ClampToArea` is the rule it applies first.
class ConfigMgrFrameLayout : public ConfigMgrBase
{
public:
    ConfigMgrFrameLayout(ConfigBase* config, const wxString& name) : ConfigMgrBase(config), m_name(name) {}
    void load(wxObject* object) override;
    bool save(wxObject* object) override;

    void setName(const wxString& name) { m_name = name; }
    wxString group() const { return "/autosavedlayout/" + m_name; }

    /// Keeps a stored window on the area (the whole display for the toolkit's default rectangle
    /// (-1, -1, -1, -1)): x and y strictly inside it or 50; a width or height larger than the area
    /// 500 or 400.
    static void ClampToArea(MainGuiConfig& layout, const wxRect& area, const wxSize& display);

private:
    wxString m_name;
};

class ConfigMgrMainGui : public ConfigMgrBase
{
public:
    explicit ConfigMgrMainGui(ConfigBase* config) : ConfigMgrBase(config) {}
    void load(wxObject* object) override;
    bool save(wxObject* object) override;
    static wxString getPerspectivePath(int kind);
};

class ConfigMgrLogConverter : public ConfigMgrBase
{
public:
    explicit ConfigMgrLogConverter(ConfigBase* config) : ConfigMgrBase(config) {}
    void load(wxObject* object) override;
    bool save(wxObject* object) override;
    void getConfig(CSVConfig& config);
};

class ConfigMgrTableEditorSettings : public ConfigMgrBase
{
public:
    explicit ConfigMgrTableEditorSettings(ConfigBase* config) : ConfigMgrBase(config) {}
    /// The two flags from the settings file and the five trail values from the preferences.
    void load(wxObject* object) override;
    bool save(wxObject* object) override;
};

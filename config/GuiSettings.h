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

/// What restoring and remembering a layout needs of a window. This library knows no windows: the window
/// layer installs the real access at start-up (tests may install their own).
class FrameLayoutWindowAccess
{
public:
    virtual ~FrameLayoutWindowAccess() = default;
    /// Whether the object is a window, and whether a top-level one.
    virtual bool IsWindow(wxObject* object) const = 0;
    virtual bool IsTopLevel(wxObject* object) const = 0;
    virtual wxRect GetRect(wxObject* object) const = 0;
    /// Sets the size keeping the position, then the position keeping the size.
    virtual void SetRect(wxObject* object, const wxRect& rect) = 0;
    virtual bool IsMaximized(wxObject* object) const = 0;
    virtual bool IsFullScreen(wxObject* object) const = 0;
    /// Maximizes or restores, then shows full screen (hiding bars, border and caption) or not.
    virtual void SetStates(wxObject* object, bool maximized, bool fullscreen) = 0;
    /// The primary display's size.
    virtual wxSize GetDisplaySize() const = 0;
};

/// A window layout under "/autosavedlayout/<name>".
class ConfigMgrFrameLayout : public ConfigMgrBase
{
public:
    ConfigMgrFrameLayout(ConfigBase* config, const wxString& name) : ConfigMgrBase(config), m_name(name) {}
    void load(wxObject* object) override;
    bool save(wxObject* object) override;

    /// Restores the stored layout `name` onto the window, kept on `area` (the whole display for the
    /// toolkit's default rectangle). Without a name the window's class name is the name.
    void loadTo(wxObject* window, const wxString& name, const wxRect& area);
    void loadTo(wxObject* window, const wxRect& area);
    /// Stores the window's rectangle and states as layout `name` (or its class name); false when the
    /// settings file could not be written.
    bool saveFrom(wxObject* window, const wxString& name);
    bool saveFrom(wxObject* window);

    /// The window access used by loadTo/saveFrom (not owned); null leaves windows untouched.
    static void SetWindowAccess(FrameLayoutWindowAccess* access);
    static FrameLayoutWindowAccess* GetWindowAccess();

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

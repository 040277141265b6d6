// GUI settings managers.
#include "config/GuiSettings.h"
#include "common/Logger.h"
#include "config/QDPreferences.h"

// Moves GUI settings between plain data objects and the configuration store, and puts remembered
// layouts onto windows. Each manager's load and save take a wxObject and cast it to the one data
// class they serve, which works only because of the class information set up here; a wrong type or
// a missing config ends the call early. The save methods finish with persist, whose result they
// return. Frame layouts reach real windows only through one shared access object, which has to be
// installed before loadTo or saveFrom can touch a window.
wxIMPLEMENT_DYNAMIC_CLASS(MainGuiConfig, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(CSVConfig, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(TableEditorDesc, wxObject);

namespace {
// Writes only what describes the normal window. A full-screen window stores just that flag, and a
// maximized one adds its own flag but no rectangle, so the position and size written earlier are
// not replaced by those of the enlarged window.
bool saveLayout(ConfigBase* config, const wxString& group, const MainGuiConfig& c)
{
    config->setPath(group);
    config->write("fullscreen", ConfigMgrBase::fromBool(c.fullscreen));
    if (!c.fullscreen)
    {
        config->write("maximized", ConfigMgrBase::fromBool(c.maximized));
        if (!c.maximized)
        {
            config->write("x", ConfigMgrBase::fromInt(c.x));
            config->write("y", ConfigMgrBase::fromInt(c.y));
            config->write("width", ConfigMgrBase::fromInt(c.width));
            config->write("height", ConfigMgrBase::fromInt(c.height));
        }
    }
    return true;
}

// Reads hex digits up to the first other character and returns 0 when there are none. "FF8000"
// gives 16744448, and "12G4" stops at G with 18.
long hexPrefix(const wxString& text)
{
    long value = 0;
    for (wxUniChar c : text)
    {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // Another digit is taken only while the result still fits in 31 bits. For "ffffffff" the
        // loop stops after seven digits with 0xFFFFFFF.
        if (value > (0x7FFFFFFFL >> 4))
            break;
        value = value * 16 + digit;
    }
    return value;
}
} // namespace

void ConfigMgrFrameLayout::load(wxObject* object)
{
    Logger::log(0, "ConfigMgrFrameLayout::load START 10");
    MainGuiConfig* c = wxDynamicCast(object, MainGuiConfig);
    if (!c || !m_config)
    {
        Logger::log(0, "ConfigMgrFrameLayout::load START 20 cast failed");
        return;
    }
    Logger::log(0, "ConfigMgrFrameLayout::load START 30");
    m_config->setPath(group());
    // The fallbacks apply key by key, so a layout never stored comes out as 500 by 100 at 50, 50,
    // not with the sizes the MainGuiConfig constructor sets.
    c->fullscreen = m_config->read("fullscreen", 0L) != 0;
    c->maximized = m_config->read("maximized", 0L) != 0;
    c->x = static_cast<int>(m_config->read("x", 50L));
    c->y = static_cast<int>(m_config->read("y", 50L));
    c->width = static_cast<int>(m_config->read("width", 500L));
    c->height = static_cast<int>(m_config->read("height", 100L));
}

bool ConfigMgrFrameLayout::save(wxObject* object)
{
    MainGuiConfig* c = wxDynamicCast(object, MainGuiConfig);
    if (!c || !m_config)
        return false;
    saveLayout(m_config, group(), *c);
    return persist();
}

void ConfigMgrFrameLayout::ClampToArea(MainGuiConfig& layout, const wxRect& area, const wxSize& display)
{
    wxRect check = area;
    if (area.x == -1 && area.y == -1 && area.width == -1 && area.height == -1)
        check = wxRect(0, 0, display.GetWidth(), display.GetHeight());
    // Both bounds are exclusive and the right one is a pixel short: on an area from 0 with width
    // 1920, x may be 1 to 1918, while 0 and 1919 become 50.
    if (!(check.x < layout.x && layout.x < check.x + check.width - 1))
        layout.x = 50;
    if (!(check.y < layout.y && layout.y < check.y + check.height - 1))
        layout.y = 50;
    if (layout.width > check.width)
        layout.width = 500;
    if (layout.height > check.height)
        layout.height = 400;
}

namespace {
FrameLayoutWindowAccess* s_windowAccess = nullptr;

// Gives an empty name for a null window. A class without wx class information of its own reports
// its nearest base's name, so windows of such classes share one layout.
wxString classNameOf(wxObject* window)
{
    const wxClassInfo* info = window ? window->GetClassInfo() : nullptr;
    return info && info->GetClassName() ? wxString(info->GetClassName()) : wxString();
}
} // namespace

void ConfigMgrFrameLayout::SetWindowAccess(FrameLayoutWindowAccess* access)
{
    s_windowAccess = access;
}

FrameLayoutWindowAccess* ConfigMgrFrameLayout::GetWindowAccess()
{
    return s_windowAccess;
}

void ConfigMgrFrameLayout::loadTo(wxObject* window, const wxString& name, const wxRect& area)
{
    // The name stays set after the call, so later load, save and group calls on this manager
    // address the same layout.
    m_name = name;
    MainGuiConfig layout;
    load(&layout);
    if (!s_windowAccess || !window)
        return;
    ClampToArea(layout, area, s_windowAccess->GetDisplaySize());
    // The rectangle goes on before the states, so a window that is then maximized has the stored
    // rectangle to return to.
    if (s_windowAccess->IsWindow(window))
        s_windowAccess->SetRect(window, wxRect(layout.x, layout.y, layout.width, layout.height));
    if (s_windowAccess->IsTopLevel(window))
        s_windowAccess->SetStates(window, layout.maximized, layout.fullscreen);
}

void ConfigMgrFrameLayout::loadTo(wxObject* window, const wxRect& area)
{
    loadTo(window, classNameOf(window), area);
}

bool ConfigMgrFrameLayout::saveFrom(wxObject* window, const wxString& name)
{
    m_name = name;
    MainGuiConfig layout;
    if (s_windowAccess && window)
    {
        // For a maximized or full-screen window this is the enlarged rectangle, which saveLayout
        // then leaves out. A window that is not top-level keeps both states false, so its
        // rectangle is written.
        if (s_windowAccess->IsWindow(window))
            layout.setRect(s_windowAccess->GetRect(window));
        if (s_windowAccess->IsTopLevel(window))
        {
            layout.fullscreen = s_windowAccess->IsFullScreen(window);
            layout.maximized = s_windowAccess->IsMaximized(window);
        }
    }
    return save(&layout);
}

bool ConfigMgrFrameLayout::saveFrom(wxObject* window)
{
    return saveFrom(window, classNameOf(window));
}

wxString ConfigMgrMainGui::getPerspectivePath(int kind)
{
    // Kinds without a case, 3 and -1 among them, share the default path.
    switch (kind)
    {
    case 1:
        return "/layout/k7";
    case 2:
        return "/layout/zelta";
    case 4:
        return "/layout/aim";
    default:
        return "/layout/default";
    }
}

void ConfigMgrMainGui::load(wxObject* object)
{
    Logger::log(0, "ConfigMgrMainGui::load START 10");
    MainGuiConfig* c = wxDynamicCast(object, MainGuiConfig);
    if (!c || !m_config)
    {
        Logger::log(0, "ConfigMgrMainGui::load START 20 cast failed");
        return;
    }
    Logger::log(0, "ConfigMgrMainGui::load START 30");
    const char* group = "/layout/maingui";
    // Defaults are given as text because getValue returns text, which toInt then converts.
    auto number = [&](const char* key, const char* def) {
        return toInt(m_config->getValue(group, key, def), 0);
    };
    c->x = number("x", "50");
    c->y = number("y", "50");
    c->width = number("width", "500");
    c->height = number("height", "100");
    c->maximized = number("maximized", "0") != 0;
    c->fullscreen = number("fullscreen", "0") != 0;
    // deviceKind is an input: the caller sets it before load, as it picks the group to read. At -1
    // the perspective keeps the value it had.
    if (c->deviceKind != -1)
        c->perspective = m_config->getValue(getPerspectivePath(c->deviceKind), "perspective", "");
}

bool ConfigMgrMainGui::save(wxObject* object)
{
    MainGuiConfig* c = wxDynamicCast(object, MainGuiConfig);
    if (!c || !m_config)
        return false;
    saveLayout(m_config, "/layout/maingui", *c);
    // An empty perspective is not written, so it cannot wipe a stored one. The rectangle is common
    // to all kinds, while the perspective goes under the path of its kind.
    if (!c->perspective.empty())
    {
        m_config->setPath(getPerspectivePath(c->deviceKind));
        m_config->write("perspective", c->perspective);
    }
    return persist();
}

// Uses m_config without a test; load checks it first, and a direct caller needs a manager that was
// given a config.
void ConfigMgrLogConverter::getConfig(CSVConfig& config)
{
    config.extension = m_config->getValue("/quorlog_converter", "extension", "csv");
    // Any non-zero number means true, and a missing key counts as "1".
    config.autoclose = toInt(m_config->getValue("/quorlog_converter", "autoclose", "1"), 0) != 0;
    Logger::log(0, "ConfigMgrLogConverter::getConfig(): extension: " + config.extension);
    Logger::logf(0, "ConfigMgrLogConverter::getConfig(): autoclose: %i", config.autoclose ? 1 : 0);
}

void ConfigMgrLogConverter::load(wxObject* object)
{
    Logger::log(0, "ConfigMgrLogConverter::load START 10");
    CSVConfig* c = wxDynamicCast(object, CSVConfig);
    if (!c || !m_config)
    {
        Logger::log(0, "ConfigMgrLogConverter::load START 20 cast failed");
        return;
    }
    Logger::log(0, "ConfigMgrLogConverter::load START 30");
    getConfig(*c);
}

bool ConfigMgrLogConverter::save(wxObject* object)
{
    CSVConfig* c = wxDynamicCast(object, CSVConfig);
    if (!c || !m_config)
        return false;
    m_config->setPath("/quorlog_converter");
    m_config->write("extension", c->extension);
    m_config->write("autoclose", fromBool(c->autoclose));
    // Leaves the config at the root instead of inside this group.
    m_config->setPath("/");
    return persist();
}

void ConfigMgrTableEditorSettings::load(wxObject* object)
{
    TableEditorDesc* c = wxDynamicCast(object, TableEditorDesc);
    if (!c || !m_config)
        return;
    c->hideUnusedColumns = toInt(m_config->getValue("/table_editor", "HideUnusedColumns", "0"), 0) != 0;
    c->hideUnusedRows = toInt(m_config->getValue("/table_editor", "HideUnusedRows", "0"), 0) != 0;
    // The trail values come from the program-wide preferences, not from m_config, yet a null
    // m_config still skips them through the test above.
    c->trailEnabled = QDPreferences::GetValueLong("/gauges/te_trail_enabled") != 0;
    c->trailLength = QDPreferences::GetValueLong("/gauges/te_trail_length");
    c->trailSensitivity = QDPreferences::GetValueLong("/gauges/te_trail_sensitivity");
    c->trailLineWidth = QDPreferences::GetValueLong("/gauges/te_trail_line_width");
    const wxString colour = QDPreferences::GetValue("/gauges/te_trail_line_color");
    // The preference holds the colour as hex text, so text that does not start with a hex digit
    // yields 0.
    c->trailLineColour = hexPrefix(colour);
    LOG_HERE("color: " + colour);
    LOG_HERE(wxString::Format("lColor: %ld", c->trailLineColour));
}

bool ConfigMgrTableEditorSettings::save(wxObject* object)
{
    TableEditorDesc* c = wxDynamicCast(object, TableEditorDesc);
    if (!c || !m_config)
        return false;
    // Only the two flags are written. Changes to the trail fields of the object are not stored by
    // this call, as load takes those from the preferences.
    m_config->setPath("/table_editor");
    m_config->write("HideUnusedColumns", c->hideUnusedColumns);
    m_config->write("HideUnusedRows", c->hideUnusedRows);
    m_config->setPath("/");
    return persist();
}

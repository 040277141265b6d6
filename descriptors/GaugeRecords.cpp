/*
 * Reads one stored gauge group out of its property bag. Each public getter names a column and goes
 * through a converter for numbers, flags or text, and these look the column up with GetProperty,
 * so an absent key yields a default and the bag stays unchanged.
 */
#include "descriptors/GaugeRecords.h"

#include <wx/arrimpl.cpp>

// The macro expands here into the array's copy and delete code, so arrimpl.cpp and the complete
// GaugeProperties type must come before it.
WX_DEFINE_OBJARRAY(GaugePropertiesArray);

GaugeGroupDesc::GaugeGroupDesc(long id, const wxString& name)
{
    m_properties["id"] = id;
    m_properties["name"] = name;
}

wxVariant GaugeGroupDesc::GetProperty(const wxString& key, const wxVariant& fallback) const
{
    auto it = m_properties.find(key);
    return it == m_properties.end() ? fallback : it->second;
}

// An absent key or a value that does not convert gives `fallback`, but a stored null gives 0:
// GetId answers -1 without an "id" and 0 for a null one.
long GaugeGroupDesc::GetLong(const wxString& key, long fallback) const
{
    const wxVariant value = GetProperty(key, fallback);
    long result = fallback;
    if (value.IsNull() || !value.Convert(&result))
        return value.IsNull() ? 0 : fallback;
    return result;
}

bool GaugeGroupDesc::GetBool(const wxString& key) const
{
    const wxVariant value = GetProperty(key, false);
    if (value.IsNull())
        return false;
    // The numeric reading comes first, so a stored 2 counts as set; other values go through the
    // bool conversion.
    long number = 0;
    if (value.GetType() != "bool" && value.Convert(&number))
        return number != 0;
    bool flag = false;
    return value.Convert(&flag) && flag;
}

wxString GaugeGroupDesc::GetText(const wxString& key) const
{
    const wxVariant value = GetProperty(key, wxString());
    return value.IsNull() ? wxString() : value.MakeString();
}

long GaugeGroupDesc::GetId() const
{
    return GetLong("id", -1);
}
wxString GaugeGroupDesc::GetName() const
{
    return GetText("name");
}
wxString GaugeGroupDesc::GetShortName() const
{
    return GetText("short_name");
}
wxString GaugeGroupDesc::GetHotKey() const
{
    return GetText("hotkey");
}
wxString GaugeGroupDesc::GetTheme() const
{
    return GetText("theme");
}
long GaugeGroupDesc::GetFocusedGauge() const
{
    return GetLong("settofocus_gaugeid", -1);
}
bool GaugeGroupDesc::IsSticked() const
{
    return GetBool("sticked");
}
bool GaugeGroupDesc::IsFloated() const
{
    return GetBool("floated");
}

ShowOnStartupFlags GaugeGroupDesc::GetStartupInfo() const
{
    if (GetBool("show_on_startup"))
        return SHOW_ON_STARTUP_ALWAYS;
    if (GetBool("show_on_startup_online"))
        return SHOW_ON_STARTUP_ONLINE;
    if (GetBool("show_on_startup_offline_cfg"))
        return SHOW_ON_STARTUP_OFFLINE_CFG;
    return SHOW_ON_STARTUP_NONE;
}

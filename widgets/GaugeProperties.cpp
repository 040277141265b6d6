/*
 * Reads typed values from a gauge's property bag and defines what the array and class macros need.
 */
#include "widgets/GaugeProperties.h"

#include <wx/arrimpl.cpp>

WX_DEFINE_OBJARRAY(SymbolGaugeDescArray);

wxIMPLEMENT_ABSTRACT_CLASS(GaugeDescManager, wxObject);

GaugeProperties DefaultGaugeProperties;

long GaugeProperties::GetLongProperty(const wxString& key, long fallback) const
{
    auto it = m_properties.find(key);
    if (it == m_properties.end() || it->second.IsNull())
        return fallback;
    long value = fallback;
    // A failed conversion also gives the fallback, so the text "abc" read as a number acts like a
    // missing key.
    return it->second.Convert(&value) ? value : fallback;
}

bool GaugeProperties::GetBoolProperty(const wxString& key, bool fallback) const
{
    auto it = m_properties.find(key);
    if (it == m_properties.end() || it->second.IsNull())
        return fallback;
    bool value = fallback;
    return it->second.Convert(&value) ? value : fallback;
}

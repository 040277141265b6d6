#include "widgets/gauges/GaugeText.h"

#include "drawing/WidgetThemes.h"
#include "widgets/QUORGaugeDesc.h"

#include <wx/dc.h>

#include <cstdio>

namespace gaugetext {

namespace {
/// True when the format has exactly one conversion and it takes a double (flags, width and precision
/// allowed); "%%" is a literal.
bool OneDoubleConversion(const wxString& format)
{
    int conversions = 0;
    const wxString::const_iterator end = format.end();
    for (wxString::const_iterator it = format.begin(); it != end; ++it)
    {
        if (*it != '%')
            continue;
        ++it;
        if (it == end)
            return false;
        if (*it == '%')
            continue;
        while (it != end && wxString("-+ #0").Find(*it) != wxNOT_FOUND)
            ++it;
        while (it != end && (*it >= '0' && *it <= '9'))
            ++it;
        if (it != end && *it == '.')
        {
            ++it;
            while (it != end && (*it >= '0' && *it <= '9'))
                ++it;
        }
        if (it == end || wxString("fFeEgGaA").Find(*it) == wxNOT_FOUND)
            return false;
        ++conversions;
    }
    return conversions == 1;
}
} // namespace

wxString FormatValue(const wxString& format, double value)
{
    if (!OneDoubleConversion(format))
        return wxString::Format("%g", value);
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format.utf8_str().data(), value);
    return wxString::FromUTF8(buffer);
}

wxString FormatValue(const QUORGaugeDesc* desc, double value)
{
    return FormatValue(desc ? desc->GetGaugeNumberFormat() : wxString("%g"), value);
}

wxColour NamedColour(const WidgetThemeTable* theme, const wxString& name)
{
    if (!theme)
        return wxColour(0, 0, 0, 0);
    const auto it = theme->definedColors.find(name);
    return it == theme->definedColors.end() ? wxColour(0, 0, 0, 0) : it->second;
}

wxSize ExtentMemo::Of(wxDC& dc, const wxString& text)
{
    const wxFont& font = dc.GetFont();
    double sx = 1, sy = 1;
    dc.GetUserScale(&sx, &sy);
    const double content = dc.GetContentScaleFactor();
    for (const Entry& e : m_entries)
        if (e.kind == &typeid(dc) && e.scaleX == sx && e.scaleY == sy && e.contentScale == content &&
            e.text == text && e.font == font)
            return e.extent;
    Entry entry{text, font, &typeid(dc), sx, sy, content, dc.GetTextExtent(text)};
    if (m_entries.size() < kKept)
        m_entries.push_back(entry);
    else
    {
        m_entries[m_next] = entry;
        m_next = (m_next + 1) % kKept;
    }
    return entry.extent;
}

} // namespace gaugetext

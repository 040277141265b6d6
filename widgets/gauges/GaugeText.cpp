#include "widgets/gauges/GaugeText.h"

#include "common/TextChars.h"
#include "drawing/WidgetThemes.h"
#include "widgets/QUORGaugeDesc.h"

#include <wx/dc.h>
#include <wx/graphics.h>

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
    return TextChars::fromUtf8(buffer);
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

void DrawText(wxDC& dc, const wxString& text, int x, int y)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    // Several lines, an opaque text background or a context of another kind: the context's own way.
    if (!gc || text.empty() || text.find('\n') != wxString::npos ||
        dc.GetBackgroundMode() != wxBRUSHSTYLE_TRANSPARENT || !dc.GetFont().IsOk())
    {
        dc.DrawText(text, x, y);
        return;
    }
    // Text is drawn over what lies below whatever the context's mode, as the context's own call does.
    const wxCompositionMode mode = gc->GetCompositionMode();
    gc->SetCompositionMode(wxCOMPOSITION_OVER);
    gc->DrawText(text, x, y);
    gc->SetCompositionMode(mode);
}

wxSize ExtentMemo::Of(wxDC& dc, const wxString& text)
{
    const wxFont& font = dc.GetFont();
    double sx = 1, sy = 1;
    dc.GetUserScale(&sx, &sy);
    const double content = dc.GetContentScaleFactor();
    const std::type_info* kind = &typeid(dc);
    FontKey key;
    bool keyMade = false;
    const auto makeKey = [&] {
        if (keyMade)
            return;
        keyMade = true;
        if (!font.IsOk())
            return;
        key.ok = true;
        key.description = font.GetNativeFontInfoDesc();
        key.underlined = font.GetUnderlined();
        key.struck = font.GetStrikethrough();
        key.encoding = font.GetEncoding();
    };
    const auto known = m_texts.find(text);
    if (known != m_texts.end())
        for (const Measure& m : known->second)
        {
            if (m.kind != kind || m.scaleX != sx || m.scaleY != sy || m.contentScale != content)
                continue;
            // The very font (shared data) first; a font made anew alike is known by its description.
            if (m.font.IsSameAs(font))
                return m.extent;
            makeKey();
            if (m.key == key)
                return m.extent;
        }
    makeKey();
    const wxSize extent = dc.GetTextExtent(text);
    if (m_kept >= kKept)
    {
        m_texts.clear();
        m_kept = 0;
    }
    m_texts[text].push_back(Measure{font, key, kind, sx, sy, content, extent});
    ++m_kept;
    return extent;
}

} // namespace gaugetext

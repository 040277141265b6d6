#include "widgets/gauges/HotKeyDefaults.h"

#include <wx/dcmemory.h>
#include <wx/font.h>

#include <algorithm>

namespace {
const HotKeyBinding s_graphKeys[] = {
    {"SET_MARKER_LINE_POS", "Set marker line position", "M"},
    {"TOGGLE_LINES", "Toggle grid lines", "L"},
    {"TOGGLE_LINEVALUES", "Toggle grid line values", "V"},
    {"TOGGLE_MARKER", "Toggle marker line", "K"},
    {"SET_HISTORY_LENGTH", "Set history length", "H"},
    {"SET_FONT_SIZES", "Set font sizes", "F"},
    {"TOGGLE_HELP", "Toggle help", "F1"},
};

wxString keyName(int code)
{
    if (code >= WXK_F1 && code <= WXK_F24)
        return wxString::Format("F%d", code - WXK_F1 + 1);
    switch (code)
    {
    case WXK_SPACE:
        return "Space";
    case WXK_RETURN:
        return "Enter";
    case WXK_ESCAPE:
        return "Esc";
    case WXK_TAB:
        return "Tab";
    case WXK_DELETE:
        return "Del";
    case WXK_INSERT:
        return "Ins";
    case WXK_HOME:
        return "Home";
    case WXK_END:
        return "End";
    case WXK_PAGEUP:
        return "PgUp";
    case WXK_PAGEDOWN:
        return "PgDn";
    case WXK_LEFT:
        return "Left";
    case WXK_RIGHT:
        return "Right";
    case WXK_UP:
        return "Up";
    case WXK_DOWN:
        return "Down";
    default:
        break;
    }
    if (code > 32 && code < 127)
        return wxString(static_cast<wxChar>(wxToupper(code)));
    return wxString();
}
} // namespace

wxHotKeyManager::wxHotKeyManager(wxObject* widget)
    : wxHotKeyManager(widget && widget->GetClassInfo() ? wxString(widget->GetClassInfo()->GetClassName())
                                                       : wxString())
{
}

wxHotKeyManager::wxHotKeyManager(const wxString& className)
    : m_className(className), m_bindings(DefaultBindings(className))
{
}

std::vector<HotKeyBinding> wxHotKeyManager::DefaultBindings(const wxString& className)
{
    // Both value-history graphs share one target.
    if (className == "QuorGraphWidgetAgg")
        return std::vector<HotKeyBinding>(std::begin(s_graphKeys), std::end(s_graphKeys));
    return {};
}

wxString wxHotKeyManager::KeyString(const wxKeyEvent& event)
{
    const wxString name = keyName(event.GetKeyCode());
    if (name.empty())
        return wxString();
    wxString keys;
    if (event.ControlDown())
        keys += "Ctrl+";
    if (event.AltDown())
        keys += "Alt+";
    if (event.ShiftDown())
        keys += "Shift+";
    return keys + name;
}

wxString wxHotKeyManager::GetEvent(wxKeyEvent& event, const wxString& modifierToStrip)
{
    wxString keys = KeyString(event);
    if (keys.empty())
        return wxString();
    if (!modifierToStrip.empty())
        keys.Replace(modifierToStrip, wxString());
    for (const HotKeyBinding& binding : m_bindings)
        if (binding.keys == keys)
            return binding.symbol;
    return wxString();
}

wxString wxHotKeyManager::GetHotKeyStringBySymbol(const wxString& symbol) const
{
    wxString joined;
    for (const HotKeyBinding& binding : m_bindings)
        if (binding.symbol == symbol)
            joined += (joined.empty() ? "" : ", ") + binding.keys;
    return joined;
}

std::vector<wxString> HotkeyHelper::HelpLines(const wxHotKeyManager& manager)
{
    std::vector<HotKeyBinding> sorted = manager.GetBindings();
    std::stable_sort(sorted.begin(), sorted.end(), [](const HotKeyBinding& a, const HotKeyBinding& b) {
        return a.title.CmpNoCase(b.title) < 0;
    });
    std::vector<wxString> lines;
    for (const HotKeyBinding& binding : sorted)
        lines.push_back(binding.title + ": " + binding.keys);
    return lines;
}

namespace {
wxColour styleColour(const wxVariantHash& style, const wxString& key, const wxColour& fallback)
{
    const auto it = style.find(key);
    if (it == style.end() || it->second.IsNull())
        return fallback;
    const wxColour colour(it->second.MakeString());
    return colour.IsOk() ? colour : fallback;
}
} // namespace

wxBitmap* HotkeyHelper::DrawHotkeyHelp(wxHotKeyManager* manager, wxVariantHash style)
{
    if (!manager || manager->GetBindings().empty())
        return nullptr;
    long size = 9;
    const auto sized = style.find("font_size");
    if (sized != style.end() && !sized->second.IsNull())
        sized->second.Convert(&size);
    const std::vector<wxString> lines = HelpLines(*manager);
    wxFont font = *wxNORMAL_FONT;
    font.SetPointSize(std::max(1L, size));

    wxBitmap scratch(1, 1);
    wxMemoryDC measure(scratch);
    measure.SetFont(font);
    const int pad = 6;
    int width = 0, lineHeight = 0;
    for (const wxString& line : lines)
    {
        const wxSize extent = measure.GetTextExtent(line);
        width = std::max(width, extent.x);
        lineHeight = std::max(lineHeight, extent.y);
    }
    measure.SelectObject(wxNullBitmap);

    auto* box = new wxBitmap(width + 2 * pad, lineHeight * static_cast<int>(lines.size()) + 2 * pad);
    wxMemoryDC dc(*box);
    dc.SetBackground(wxBrush(styleColour(style, "bg", wxColour(32, 32, 32))));
    dc.Clear();
    dc.SetPen(wxPen(styleColour(style, "border", wxColour(200, 200, 200))));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, box->GetWidth(), box->GetHeight());
    dc.SetFont(font);
    dc.SetTextForeground(styleColour(style, "fg", *wxWHITE));
    int y = pad;
    for (const wxString& line : lines)
    {
        dc.DrawText(line, pad, y);
        y += lineHeight;
    }
    dc.SelectObject(wxNullBitmap);
    return box;
}

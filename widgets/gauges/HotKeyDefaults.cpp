#include "widgets/gauges/HotKeyDefaults.h"

#include <wx/dcmemory.h>
#include <wx/event.h>
#include <wx/font.h>

#include <algorithm>

void RegisterGraphHotKeys()
{
    static const std::vector<HotKeyBinding> graphKeys = {
        {"SET_MARKER_LINE_POS", "Set marker line position", 'M', wxMOD_NONE},
        {"TOGGLE_LINES", "Toggle grid lines", 'L', wxMOD_NONE},
        {"TOGGLE_LINEVALUES", "Toggle grid line values", 'V', wxMOD_NONE},
        {"TOGGLE_MARKER", "Toggle marker line", 'K', wxMOD_NONE},
        {"SET_HISTORY_LENGTH", "Set history length", 'H', wxMOD_NONE},
        {"SET_FONT_SIZES", "Set font sizes", 'F', wxMOD_NONE},
        {"TOGGLE_HELP", "Toggle help", WXK_F1, wxMOD_NONE},
    };
    wxHotKeyManager::RegisterDefaultProfile("QuorGraphWidgetAgg", graphKeys);
}

std::vector<wxString> HotkeyHelper::HelpLines(const wxHotKeyManager& manager)
{
    HotKeyDescArray list;
    manager.GetHotKeyList(list, nullptr);
    std::vector<wxString> lines;
    for (size_t i = 0; i < list.GetCount(); ++i)
        lines.push_back(list[i].title + ": " + list[i].keyString);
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
    if (!manager || !manager->HasBindings())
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

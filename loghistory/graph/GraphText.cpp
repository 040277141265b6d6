/*
 * Measures and draws text of one or more lines with a single font face. Measure() and DrawOn()
 * share the line split, line height and base line, so a measured box matches what is drawn.
 * Render() uses both to build a bitmap and keeps it by text and colour, and Draw() puts that
 * bitmap on a device context. If the font did not load, sizes are zero and nothing is drawn.
 */
#include "loghistory/graph/GraphText.h"

#include "drawing/wxAgg2.h"

#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace loggraph {

namespace {

// Rendered texts kept per face; beyond this the cache starts again (a long scroll brings many labels).
constexpr size_t kRenderedTextsKept = 512;

// The '\0' turns off wxSplit's escape character, so a backslash in the text stays as it is. Empty
// lines are kept and take up height.
wxArrayString graphTextLines(const wxString& text)
{
    return wxSplit(text, '\n', '\0');
}

} // namespace

GraphText::GraphText(double height, const wxString& fontFile) : m_fontFile(fontFile), m_height(height)
{
    m_loaded = m_font.loadFont(fontFile, height, 0.0, 0.0);
}

void GraphText::SetHeight(double height)
{
    // Callers set the height before each use, so an unchanged one must not load the font again.
    if (height <= 0 || height == m_height)
        return;
    m_height = height;
    m_loaded = m_font.loadFont(m_fontFile, height, 0.0, 0.0);
    // The cache key holds no height, so bitmaps of the old size would otherwise be returned.
    m_rendered.clear();
}

int GraphText::GetLineHeight() const
{
    // A height of 11 gives ceil(13.2) = 14.
    return static_cast<int>(std::ceil(m_height * 1.2));
}

// The face's ascender sits just under its pixel height; descenders reach a fifth below it.
double GraphText::Baseline() const
{
    // A height of 11 gives round(10.45) = 10, so its lines stand on 10, 24, 38 and so on.
    return std::round(m_height * 0.95);
}

wxSize GraphText::Measure(const wxString& text) const
{
    if (!m_loaded || text.empty())
        return wxSize(0, 0);
    // The one-pixel canvas is only there to ask for text bounds.
    wxAgg2 probe(1, 1, wxColour(0, 0, 0, 0));
    probe.setCustomFont(&m_font);
    const wxArrayString lines = graphTextLines(text);
    double width = 0;
    for (const wxString& line : lines)
    {
        if (line.empty())
            continue;
        const wxRealRect box = probe.getTTFTextBound(line, 0.0, Baseline());
        width = std::max(width, box.width);
    }
    return wxSize(static_cast<int>(std::ceil(width)), static_cast<int>(lines.size()) * GetLineHeight());
}

void GraphText::DrawOn(wxAgg2& canvas, const wxString& text, double x, double y, const wxColour& colour)
{
    if (!m_loaded || text.empty())
        return;
    // The canvas is lent a pointer to this object's font; the former font is put back at the end
    // so that the canvas does not hold on to it.
    wxAggFont* const before = canvas.getCustomFont();
    canvas.saveState();
    canvas.setCustomFont(&m_font);
    canvas.setPen(colour);
    const wxArrayString lines = graphTextLines(text);
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].empty())
            canvas.drawTTFText(x, y + i * GetLineHeight() + Baseline(), lines[i], 0.0);
    canvas.restoreState();
    canvas.setCustomFont(before);
}

void GraphText::DrawOn(wxImage& image, const wxString& text, double x, double y, const wxColour& colour)
{
    if (!m_loaded || text.empty() || !image.IsOk())
        return;
    wxAgg2 canvas(image.GetWidth(), image.GetHeight(), wxColour(0, 0, 0, 0));
    canvas.drawImage(&image, wxPoint(0, 0));
    DrawOn(canvas, text, x, y, colour);
    std::unique_ptr<wxImage> drawn(canvas.renderToImage(true));
    // The image is replaced only by a finished drawing, so a failed render leaves it unchanged.
    if (drawn && drawn->IsOk())
        image = *drawn;
}

const wxBitmap& GraphText::Render(const wxString& text, const wxColour& colour)
{
    const auto key = std::make_pair(text, static_cast<wxUint32>(colour.GetRGBA()));
    const auto found = m_rendered.find(key);
    if (found != m_rendered.end())
        return found->second;
    // Clearing destroys the stored bitmaps, so a reference returned by Render() must not be kept
    // past the next Render() or SetHeight().
    if (m_rendered.size() >= kRenderedTextsKept)
        m_rendered.clear();
    // The entry is made before measuring, so a text that yields no picture is stored as an invalid
    // bitmap and not tried again.
    wxBitmap& bitmap = m_rendered[key];
    const wxSize size = Measure(text);
    if (size.x <= 0 || size.y <= 0)
        return bitmap;
    wxAgg2 canvas(size.x + 1, size.y, wxColour(0, 0, 0, 0));
    DrawOn(canvas, text, 0, 0, colour);
    std::unique_ptr<wxBitmap> drawn(canvas.renderToBitmap());
    if (drawn)
        bitmap = *drawn;
    return bitmap;
}

wxRect GraphText::Draw(wxDC& dc, const wxString& text, int x, int y, const wxColour& colour)
{
    const wxBitmap& bitmap = Render(text, colour);
    // An empty rect at the position tells the caller that nothing was drawn.
    if (!bitmap.IsOk())
        return wxRect(x, y, 0, 0);
    dc.DrawBitmap(bitmap, x, y, true);
    return wxRect(x, y, bitmap.GetWidth(), bitmap.GetHeight());
}

} // namespace loggraph

// GraphText: the log graph's text (titles, value boxes, ruler labels, status bubbles, help panel), laid
// out and drawn with the drawing layer's TrueType engine, so that it looks the same on every system.
#pragma once

#include "drawing/wxAggObjects.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/string.h>

#include <map>
#include <utility>

class wxAgg2;

namespace loggraph {

class GraphText
{
public:
    // A face named as the program's data names it ("arial.ttf") at a pixel height.
    explicit GraphText(double height = 11.0, const wxString& fontFile = "arial.ttf");
    GraphText(const GraphText&) = delete;
    GraphText& operator=(const GraphText&) = delete;

    // False when the face is missing: then nothing is drawn and every text measures empty.
    bool IsLoaded() const { return m_loaded; }
    double GetHeight() const { return m_height; }
    // A new pixel height; a cleared cache.
    void SetHeight(double height);
    // Pixels from one line's top to the next.
    int GetLineHeight() const;

    // The box of the text, line feeds starting new lines: the widest line by the lines' height.
    wxSize Measure(const wxString& text) const;
    // Draws the text into the canvas with the box's top-left corner at (x, y).
    void DrawOn(wxAgg2& canvas, const wxString& text, double x, double y, const wxColour& colour);
    // The same over an image with alpha, which keeps its size.
    void DrawOn(wxImage& image, const wxString& text, double x, double y, const wxColour& colour);
    // The text alone on a transparent bitmap with alpha; kept for the next ask of the same text and
    // colour. Invalid for an empty text.
    const wxBitmap& Render(const wxString& text, const wxColour& colour);
    // Draws the rendered text at (x, y) and returns its box there.
    wxRect Draw(wxDC& dc, const wxString& text, int x, int y, const wxColour& colour);

private:
    double Baseline() const;

    mutable wxAggFont m_font; // measuring lends it to a probe canvas, which only reads it
    wxString m_fontFile;
    double m_height;
    bool m_loaded = false;
    std::map<std::pair<wxString, wxUint32>, wxBitmap> m_rendered;
};

} // namespace loggraph

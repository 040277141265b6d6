// Drawing state of the anti-aliased canvas: pen, TrueType font, blur, the stack that saveState and
// restoreState keep copies on, and the colour conversions between wx and AGG.
//
// AGG's own headers stay out of here: colours are held as four plain doubles and converted to and from
// agg::rgba in the implementation; callers that take an agg::rgba include <agg_color_rgba.h> themselves.
#pragma once

#include <wx/colour.h>
#include <wx/object.h>
#include <wx/pen.h>
#include <wx/string.h>

#include <cstddef>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace agg {
struct rgba;
class font_engine_freetype_int32;
} // namespace agg

// One colour as AGG keeps it: red, green, blue and alpha, each 0 to 1, not premultiplied.
struct wxAggColour
{
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 0.0;

    bool operator==(const wxAggColour& other) const
    {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
    bool operator!=(const wxAggColour& other) const { return !(*this == other); }
};

class Agg
{
public:
    // Each channel, alpha included, divided by 255.
    static agg::rgba convertToRGBA(const wxColour& colour);
    // Each channel times 255, cut toward zero, low 8 bits kept.
    static wxColour convertToColor(const agg::rgba& colour);

    static wxAggColour toColour(const wxColour& colour);
    static wxAggColour toColour(const agg::rgba& colour);
    static wxColour toWx(const wxAggColour& colour);
    static agg::rgba toRgba(const wxAggColour& colour);

    // The canvas's own number for a framework style or cap: its row in `table`, else `otherwise`.
    template <class From, std::size_t N>
    static int lookup(const std::pair<From, int> (&table)[N], From key, int otherwise)
    {
        for (const auto& row : table)
            if (row.first == key)
                return row.second;
        return otherwise;
    }
};

// Common base of the state objects, so that copies of each can share one stack.
class wxAggObject : public wxObject
{
public:
    ~wxAggObject() override = default;
};

// Line caps as AGG numbers them (agg::line_cap_e).
enum wxAggCap
{
    wxAGG_CAP_BUTT = 0,
    wxAGG_CAP_SQUARE = 1,
    wxAGG_CAP_ROUND = 2
};

// Stroke state. Styles: 0 solid, 1 transparent, 2 dotted, 3 long dashes, 4 short dashes, 5 dot and dash,
// 6 the caller's dashes. The dash pairs of styles 0 to 5 are rebuilt from style and width whenever they
// are asked for, so a width change alone changes the dots at the next stroke.
class wxAggPen : public wxAggObject
{
public:
    wxAggPen();
    wxAggPen(const wxColour& colour, double width, int style);
    explicit wxAggPen(const wxPen& pen);
    wxAggPen(const wxAggPen& other);
    wxAggPen& operator=(const wxAggPen& other);
    ~wxAggPen() override;

    void SetPen(const wxAggPen& other);
    void SetPen(const wxColour& colour, double width, int style);
    // wx styles: 106 transparent, 101 dot, 102 long dash, 103 short dash, 104 dot dash, anything else
    // solid; caps: 131 square, 132 butt, anything else round. A pen without data gives round caps.
    void SetPen(const wxPen& pen);
    void SetColor(const wxColour& colour);
    void SetColor(const agg::rgba& colour);
    void SetColor(const wxAggColour& colour) { m_colour = colour; }
    // Widths of 0 or less are ignored.
    void SetWidth(double width);
    // Values outside 0 to 6 become 0; the dash pairs are not rebuilt here.
    void SetStyle(int style);
    void SetCap(int cap) { m_cap = cap; }
    // `count` pairs from 2 × count values (dash, gap, ...); a negative count is ignored. Callers set
    // style 6 first, otherwise the next GetDashes replaces the pairs.
    void SetDashes(int count, const double* values);
    // The number of pairs; `dashes` receives the pen's own array (not a copy), null when there are none.
    int GetDashes(double** dashes);

    bool IsOk() const { return m_ok; }
    int GetCap() const { return m_cap; }
    int GetStyle() const { return m_style; }
    double GetWidth() const { return m_width; }
    agg::rgba GetAggColor() const;
    const wxAggColour& GetColour() const { return m_colour; }
    wxColour GetWxColor() const;

private:
    void createDashes();

    bool m_ok = true;
    wxAggColour m_colour{1.0, 1.0, 1.0, 1.0};
    int m_cap = wxAGG_CAP_BUTT;
    int m_style = 0;
    double m_width = 1.0;
    std::vector<double> m_dashes; // 2 × pair count

    wxDECLARE_DYNAMIC_CLASS(wxAggPen);
};

// A TrueType face at a pixel size, with its own FreeType engine. Weight (outline thickening), tab size
// (in font heights) and line spacing ratio are read by the text drawing, not by the engine.
class wxAggFont : public wxAggObject
{
public:
    wxAggFont();
    wxAggFont(const wxAggFont& other);
    wxAggFont& operator=(const wxAggFont& other);
    ~wxAggFont() override;

    // Copies the settings (not the loaded flag) and loads the file again; loaded when that succeeds.
    void setFont(const wxAggFont& other);
    // Face 0 of the file as outlines; a width of 0 means the height. False, with the font as it was,
    // when the file cannot be read as a face.
    bool loadFont(const wxString& file, double height, double weight, double width);
    bool reloadFont();

    bool isLoaded() const;
    wxString getFontFilename() const;
    // -1 while nothing is loaded.
    double getHeight() const;
    double getWidth() const;
    double getFontWeight() const;
    // Ignored for values of 0 or less and while nothing is loaded; the height sets the width too.
    void setHeight(double height);
    void setWidth(double width);
    void setFontWeight(double weight);

    unsigned getTabSize() const { return m_tabSize; }
    double getLineSpacingRatio() const { return m_lineSpacingRatio; }
    void setLineSpacingRatio(double ratio) { m_lineSpacingRatio = ratio; }
    double getCharSpacingRatio() const { return m_charSpacingRatio; }
    void setCharSpacingRatio(double ratio) { m_charSpacingRatio = ratio; }

    // The engine the text drawing prepares glyphs with.
    agg::font_engine_freetype_int32* getFontEngine();

    // File, height, weight, width and tab size; the ratios and the loaded flags are not compared.
    bool operator==(const wxAggFont& other) const;
    bool operator!=(const wxAggFont& other) const { return !(*this == other); }

private:
    // Copies defer opening the face until their engine is first needed: the canvas's saveState keeps a
    // copy of its font that is usually only read back, never drawn with.
    void resolvePending() const;
    agg::font_engine_freetype_int32& engine() const;

    wxString m_fileName;
    mutable std::unique_ptr<agg::font_engine_freetype_int32> m_engine;
    mutable bool m_pendingLoad = false;
    double m_weight = 1.0;
    double m_height = 10.0;
    double m_width = 8.0;
    mutable bool m_loaded = false;
    unsigned m_tabSize = 3;
    double m_lineSpacingRatio = 1.0;
    double m_charSpacingRatio = 1.0;

    wxDECLARE_DYNAMIC_CLASS(wxAggFont);
};

// Blur settings. The canvas blurs with the radius alone (0 or less: off); the offsets and the colour of a
// drop shadow travel with it for the callers.
class wxAggBlur : public wxAggObject
{
public:
    wxAggBlur() = default;
    wxAggBlur(double offsetX, double offsetY, double radius, const wxColour& colour);
    wxAggBlur(const wxAggBlur& other) = default;
    wxAggBlur& operator=(const wxAggBlur& other) = default;
    ~wxAggBlur() override = default;

    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
    double m_radius = 0.0;
    wxAggColour m_colour;
};

class wxAggObjectStackException : public std::exception
{
public:
    const char* what() const noexcept override;
    wxString error() const;
};

// Last in, first out; owns what it holds.
class wxAggObjectStack
{
public:
    wxAggObjectStack() = default;
    wxAggObjectStack(const wxAggObjectStack&) = delete;
    wxAggObjectStack& operator=(const wxAggObjectStack&) = delete;
    ~wxAggObjectStack();

    void push(wxAggObject* object);
    // Hands the top object to the caller; throws wxAggObjectStackException when empty.
    wxAggObject* pop();
    // The top object, still owned by the stack; throws when empty.
    wxAggObject* top();
    bool isEmpty() const { return m_items.empty(); }
    size_t size() const { return m_items.size(); }
    // Forgets the entries without destroying them.
    void clear() { m_items.clear(); }

private:
    std::vector<wxAggObject*> m_items;
};

extern const wxAggPen wxDefaultAggPen;
extern const wxAggBlur wxAggNullBlur;
extern const wxAggBlur wxAggDropShadow;

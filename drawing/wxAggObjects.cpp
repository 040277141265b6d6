/*
 * Holds the canvas's pen, font and blur settings, converts colours between wx and AGG, and keeps
 * saved state objects on an owning stack. Colours enter through Agg::toColour as doubles and leave
 * through toRgba unchanged or through toWx as bytes. A pen derives its dash pairs from style and
 * width, except in style 6, where the caller supplies them. A font copy records only its settings
 * and a pending flag; isLoaded or getFontEngine then opens the face through resolvePending,
 * reloadFont and loadFont.
 */
#include "drawing/wxAggObjects.h"

#include "drawing/FontFiles.h"

#include <agg_color_rgba.h>
#include <agg_font_freetype.h>
#include <agg_gamma_functions.h>

#include <cmath>
#include <limits>

// Both classes register wxObject as their base, since wxAggObject in between carries no class
// information.
wxIMPLEMENT_DYNAMIC_CLASS(wxAggPen, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(wxAggFont, wxObject);

namespace {

// value × 255 cut toward zero, low 8 bits kept; values that are no number or beyond the int range give 0.
unsigned char truncatedChannel(double value)
{
    const double scaled = value * 255.0;
    // The range test must come before the cast, because converting a double that does not fit an
    // int is undefined. Values that do fit wrap instead of saturating: 0.5 gives 127.5 and so 127,
    // while 1.5 gives 382 and so 126.
    if (!std::isfinite(scaled) || scaled >= static_cast<double>(std::numeric_limits<int>::max()) ||
        scaled <= static_cast<double>(std::numeric_limits<int>::min()))
        return 0;
    return static_cast<unsigned char>(static_cast<int>(scaled) & 0xFF);
}

} // namespace

// --- Agg ---

agg::rgba Agg::convertToRGBA(const wxColour& colour)
{
    return toRgba(toColour(colour));
}

wxColour Agg::convertToColor(const agg::rgba& colour)
{
    return toWx(toColour(colour));
}

wxAggColour Agg::toColour(const wxColour& colour)
{
    // A colour without data reads as transparent black rather than asserting in the framework.
    if (!colour.IsOk())
        return wxAggColour{};
    // Dividing by 255.0 keeps the fraction; integer division would leave only 0 or 1.
    return wxAggColour{colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                       colour.Alpha() / 255.0};
}

wxAggColour Agg::toColour(const agg::rgba& colour)
{
    return wxAggColour{colour.r, colour.g, colour.b, colour.a};
}

wxColour Agg::toWx(const wxAggColour& colour)
{
    return wxColour(truncatedChannel(colour.r), truncatedChannel(colour.g), truncatedChannel(colour.b),
                    truncatedChannel(colour.a));
}

agg::rgba Agg::toRgba(const wxAggColour& colour)
{
    return agg::rgba(colour.r, colour.g, colour.b, colour.a);
}

// --- wxAggPen ---

wxAggPen::wxAggPen()
{
    createDashes();
}

wxAggPen::wxAggPen(const wxColour& colour, double width, int style)
{
    SetPen(colour, width, style);
}

wxAggPen::wxAggPen(const wxPen& pen)
{
    SetPen(pen);
}

// Relies on the header's initialisers having run, then lets the assignment below do the copying.
wxAggPen::wxAggPen(const wxAggPen& other) : wxAggObject()
{
    *this = other;
}

// Carries the ok flag over as it is, and takes no dashes from a pen that is not ok. SetPen with
// another pen differs: it copies the dashes regardless and marks this pen ok.
wxAggPen& wxAggPen::operator=(const wxAggPen& other)
{
    if (this == &other)
        return *this;
    m_ok = other.m_ok;
    m_colour = other.m_colour;
    m_cap = other.m_cap;
    m_style = other.m_style;
    m_width = other.m_width;
    if (other.m_ok)
        m_dashes = other.m_dashes;
    else
        m_dashes.clear();
    return *this;
}

wxAggPen::~wxAggPen()
{
    m_ok = false;
}

void wxAggPen::SetPen(const wxAggPen& other)
{
    if (this == &other)
    {
        m_ok = true;
        return;
    }
    m_colour = other.m_colour;
    m_width = other.m_width;
    m_style = other.m_style;
    m_cap = other.m_cap;
    m_dashes = other.m_dashes;
    m_ok = true;
}

void wxAggPen::SetPen(const wxColour& colour, double width, int style)
{
    m_colour = Agg::toColour(colour);
    m_width = width;
    m_style = (style < 0 || style > 6) ? 0 : style;
    m_cap = wxAGG_CAP_BUTT;
    // Runs after width and style are set, since the pairs depend on both. With style 6 it changes
    // nothing, so earlier pairs stay until SetDashes replaces them.
    createDashes();
    m_ok = true;
}

void wxAggPen::SetPen(const wxPen& pen)
{
    // wx 3.2 asserts when a pen without data is read.
    if (pen.IsOk())
    {
        m_colour = Agg::toColour(pen.GetColour());
        m_width = pen.GetWidth();
        // Caps and styles by the canvas's numbers; anything else is round and solid.
        static const std::pair<wxPenCap, int> caps[] = {{wxCAP_PROJECTING, wxAGG_CAP_SQUARE},
                                                        {wxCAP_BUTT, wxAGG_CAP_BUTT}};
        // Style 6 is not in the table, so a framework pen with user dashes comes out solid.
        static const std::pair<wxPenStyle, int> styles[] = {{wxPENSTYLE_TRANSPARENT, 1},
                                                            {wxPENSTYLE_DOT, 2},
                                                            {wxPENSTYLE_LONG_DASH, 3},
                                                            {wxPENSTYLE_SHORT_DASH, 4},
                                                            {wxPENSTYLE_DOT_DASH, 5}};
        m_cap = Agg::lookup(caps, pen.GetCap(), wxAGG_CAP_ROUND);
        m_style = Agg::lookup(styles, pen.GetStyle(), 0);
    }
    else
    {
        m_colour = Agg::toColour(wxNullColour);
        // Zero can be stored here although SetWidth refuses it; createDashes still counts it as 1.
        m_width = 0;
        m_cap = wxAGG_CAP_ROUND;
        m_style = 0;
    }
    createDashes();
    m_ok = true;
}

void wxAggPen::SetColor(const wxColour& colour)
{
    m_colour = Agg::toColour(colour);
}

void wxAggPen::SetColor(const agg::rgba& colour)
{
    m_colour = Agg::toColour(colour);
}

void wxAggPen::SetWidth(double width)
{
    if (width > 0)
        m_width = width;
}

void wxAggPen::SetStyle(int style)
{
    m_style = (style < 0 || style > 6) ? 0 : style;
}

void wxAggPen::SetDashes(int count, const double* values)
{
    if (count < 0)
        return;
    // Copies the numbers, so the caller's array may go away afterwards. For count 2, four values
    // are read, such as 9, 6, 3, 3; count 0 empties the list.
    m_dashes.assign(values, values + 2 * static_cast<size_t>(count));
}

int wxAggPen::GetDashes(double** dashes)
{
    // Picks up width and style changes made since the last call, which is why the method is not
    // const. The pointer handed out is good only until the dashes are next rebuilt, set or
    // assigned.
    if (m_style != 6)
        createDashes();
    if (dashes)
        *dashes = m_dashes.empty() ? nullptr : m_dashes.data();
    // Counts pairs, not values: style 5 holds four numbers and returns 2, style 1 returns 0.
    return static_cast<int>(m_dashes.size() / 2);
}

agg::rgba wxAggPen::GetAggColor() const
{
    return Agg::toRgba(m_colour);
}

wxColour wxAggPen::GetWxColor() const
{
    return Agg::toWx(m_colour);
}

void wxAggPen::createDashes()
{
    if (m_style == 6)
        return;
    // Thin lines still get dots at least one unit long: width 0.5 gives dash 1 and gap 2, width 3
    // gives 3 and 6. Only style 2 scales with the width.
    const double w = m_width < 1.0 ? 1.0 : m_width;
    switch (m_style)
    {
    case 1:
        m_dashes.clear();
        break;
    case 2:
        m_dashes = {w, 2 * w};
        break;
    case 3:
        m_dashes = {19, 9};
        break;
    case 4:
        m_dashes = {9, 6};
        break;
    case 5:
        m_dashes = {9, 6, 3, 3};
        break;
    default:
        // A dash with no gap draws as an unbroken line, so solid pens still report one pair.
        m_dashes = {1, 0};
        break;
    }
}

// --- wxAggFont ---

wxAggFont::wxAggFont() = default;

// A source that is not loaded passes on only tab size and the two ratios; file, sizes and weight
// keep the header's defaults. Assignment copies them in either case.
wxAggFont::wxAggFont(const wxAggFont& other)
    : wxAggObject(), m_tabSize(other.m_tabSize), m_lineSpacingRatio(other.m_lineSpacingRatio),
      m_charSpacingRatio(other.m_charSpacingRatio)
{
    if (other.m_loaded)
    {
        m_fileName = other.m_fileName;
        m_height = other.m_height;
        m_weight = other.m_weight;
        m_width = other.m_width;
        m_loaded = true;
        m_pendingLoad = true;
    }
}

wxAggFont& wxAggFont::operator=(const wxAggFont& other)
{
    if (this == &other)
        return *this;
    m_loaded = other.m_loaded;
    m_fileName = other.m_fileName;
    m_height = other.m_height;
    m_weight = other.m_weight;
    m_width = other.m_width;
    m_tabSize = other.m_tabSize;
    m_lineSpacingRatio = other.m_lineSpacingRatio;
    m_charSpacingRatio = other.m_charSpacingRatio;
    // The load follows when the engine is first needed; a failed load keeps the copied flag.
    m_pendingLoad = m_loaded;
    return *this;
}

// Defined here because the header only forward-declares the engine class, and unique_ptr needs the
// complete type to delete it.
wxAggFont::~wxAggFont() = default;

// Creates the engine on first use, so a font that is only stored and read back never starts
// FreeType. The font owns it, and the reference lasts as long as the font.
agg::font_engine_freetype_int32& wxAggFont::engine() const
{
    if (!m_engine)
        m_engine.reset(new agg::font_engine_freetype_int32(32));
    return *m_engine;
}

void wxAggFont::resolvePending() const
{
    if (!m_pendingLoad)
        return;
    // Cleared before the attempt, so a face that fails to open is tried once and not again at
    // every query.
    m_pendingLoad = false;
    const bool wasLoaded = m_loaded;
    const_cast<wxAggFont*>(this)->reloadFont();
    // loadFont sets the flag on success and leaves it on failure; putting the old value back keeps
    // the flag that was copied from the source font.
    m_loaded = wasLoaded;
}

bool wxAggFont::isLoaded() const
{
    resolvePending();
    return m_loaded;
}

// May open a file on the first call after a copy. The pointer stays owned by the font, so callers
// must not delete it or use it after the font is gone.
agg::font_engine_freetype_int32* wxAggFont::getFontEngine()
{
    resolvePending();
    return &engine();
}

void wxAggFont::setFont(const wxAggFont& other)
{
    if (this == &other)
        return;
    m_fileName = other.m_fileName;
    m_height = other.m_height;
    m_weight = other.m_weight;
    m_width = other.m_width;
    m_tabSize = other.m_tabSize;
    m_lineSpacingRatio = other.m_lineSpacingRatio;
    m_charSpacingRatio = other.m_charSpacingRatio;
    // The load happens right here instead of being deferred, so a request left from an earlier
    // copy is dropped.
    m_pendingLoad = false;
    if (!m_fileName.empty())
        reloadFont();
}

bool wxAggFont::loadFont(const wxString& file, double height, double weight, double width)
{
    if (file.empty())
        return false;
    // Data names fonts by file ("arial.ttf"); the fonts folder wins, else a fixed substitute family.
    const wxString path = FontFiles::Resolve(file);
    if (path.empty())
        return false;

    agg::font_engine_freetype_int32& fonts = engine();
    fonts.gamma(agg::gamma_none());
    // Height 12 with width 0 therefore stores 12 for both, and a later reload passes 12
    // explicitly.
    if (width == 0)
        width = height;
    // The buffer has to outlive the load call, which reads the converted name through its pointer.
    // The pointer is null when the name cannot be converted.
    const wxCharBuffer name = path.fn_str();
    // The engine keeps the faces it opened by name, so loading the same file again is cheap.
    if (!name.data() || !fonts.load_font(name.data(), 0, agg::glyph_ren_outline))
        return false;
    // These follow the load because AGG selects the character map on the current face. Flipping y
    // makes the outlines grow downward, as bitmap rows do.
    fonts.hinting(true);
    fonts.height(height);
    fonts.width(width);
    fonts.flip_y(true);
    fonts.char_map(FT_ENCODING_UNICODE);

    // The fields are written only once the face is open, so the early returns above leave them
    // untouched.
    m_weight = weight;
    m_height = height;
    m_width = width;
    // Stores the name as requested, not the resolved path; reloadFont therefore looks it up again.
    m_fileName = file;
    m_loaded = true;
    // An explicit load replaces a deferred one; otherwise the next isLoaded would open the file a
    // second time.
    m_pendingLoad = false;
    return true;
}

bool wxAggFont::reloadFont()
{
    return loadFont(m_fileName, m_height, m_weight, m_width);
}

wxString wxAggFont::getFontFilename() const
{
    return m_loaded ? m_fileName : wxString();
}

// Reads the flag without opening a deferred face: a fresh copy of a loaded font already reports
// its height.
double wxAggFont::getHeight() const
{
    return m_loaded ? m_height : -1.0;
}

double wxAggFont::getWidth() const
{
    return m_loaded ? m_width : -1.0;
}

double wxAggFont::getFontWeight() const
{
    return m_loaded ? m_weight : -1.0;
}

void wxAggFont::setHeight(double height)
{
    // isLoaded opens a deferred face first, so the new size is applied to an engine that has its
    // face.
    if (height <= 0 || !isLoaded())
        return;
    engine().height(height);
    engine().width(height);
    m_height = height;
    // The width follows the height, so a caller wanting a narrower face calls setWidth after
    // setHeight, not before.
    m_width = height;
}

void wxAggFont::setWidth(double width)
{
    if (width <= 0 || !isLoaded())
        return;
    engine().width(width);
    m_width = width;
}

void wxAggFont::setFontWeight(double weight)
{
    // Checks the flag alone, since the weight is never passed to the engine and needs no open
    // face.
    if (weight <= 0 || !m_loaded)
        return;
    m_weight = weight;
}

bool wxAggFont::operator==(const wxAggFont& other) const
{
    return m_fileName == other.m_fileName && m_height == other.m_height && m_weight == other.m_weight &&
           m_width == other.m_width && m_tabSize == other.m_tabSize;
}

// --- wxAggBlur ---

wxAggBlur::wxAggBlur(double offsetX, double offsetY, double radius, const wxColour& colour)
    : m_offsetX(offsetX), m_offsetY(offsetY), m_radius(radius), m_colour(Agg::toColour(colour))
{
}

// --- wxAggObjectStack ---

namespace {
const char* const emptyStackText = "wxAggObjectStack: Stack is empty!";
}

const char* wxAggObjectStackException::what() const noexcept
{
    // Points to a string literal, so the text remains valid after the exception object is gone.
    return emptyStackText;
}

wxString wxAggObjectStackException::error() const
{
    return wxString(emptyStackText);
}

wxAggObjectStack::~wxAggObjectStack()
{
    // Deletes whatever was not popped, so pushed objects must come from new and must not be
    // deleted elsewhere.
    for (wxAggObject* object : m_items)
        delete object;
    m_items.clear();
}

void wxAggObjectStack::push(wxAggObject* object)
{
    m_items.push_back(object);
}

wxAggObject* wxAggObjectStack::pop()
{
    if (m_items.empty())
        throw wxAggObjectStackException();
    wxAggObject* object = m_items.back();
    // Removes the entry without deleting it; from here the caller must delete the object.
    m_items.pop_back();
    return object;
}

wxAggObject* wxAggObjectStack::top()
{
    if (m_items.empty())
        throw wxAggObjectStackException();
    return m_items.back();
}

// --- process-wide state ---

const wxAggPen wxDefaultAggPen(wxColour(255, 255, 255, 255), 1.0, 0);
const wxAggBlur wxAggNullBlur(0.0, 0.0, 0.0, wxColour(0, 0, 0, 0));
// Built in a lambda because the constructor takes byte channels, and no byte gives exactly 0.5:
// 127 is about 0.498 and 128 about 0.502. The grey is therefore written straight into the field.
const wxAggBlur wxAggDropShadow = [] {
    wxAggBlur shadow(5.0, 5.0, 5.0, wxNullColour);
    shadow.m_colour = wxAggColour{0.5, 0.5, 0.5, 1.0};
    return shadow;
}();

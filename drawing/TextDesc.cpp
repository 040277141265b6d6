/*
 * Copies text and status-field descriptors so that their strings and colours are not shared with
 * the source, compares them field by field, and loads the icon of a list state. StatusTextDesc
 * leaves its nested text to TextDesc's own copying and comparison. The copy constructor, the
 * assignment and operator== of a struct cover the same fields, so a new field has to be added to
 * all three.
 */
#include "drawing/TextDesc.h"

#include <wx/artprov.h>
#include <wx/filename.h>

// Both defaults take their values from the member initialisers in the class. They are built during
// static initialisation, so static objects of other source files cannot count on them being ready.
const TextDesc DefaultTextDesc;
const StatusTextDesc DefaultStatusTextDesc;

namespace {
// wx colours share their data by a reference count that is not thread-safe.
wxColour detachedColour(const wxColour& colour)
{
    // An invalid colour has no channels to read, so a fresh invalid one stands for it.
    if (!colour.IsOk())
        return wxColour();
    return wxColour(colour.Red(), colour.Green(), colour.Blue(), colour.Alpha());
}

bool sameColour(const wxColour& a, const wxColour& b)
{
    // Two invalid colours are equal, and an invalid one differs from every valid one, black
    // included. Testing this first means channels are read from valid colours only.
    if (a.IsOk() != b.IsOk())
        return false;
    return !a.IsOk() ||
           (a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue() && a.Alpha() == b.Alpha());
}
} // namespace

TextDesc::TextDesc(const TextDesc& other)
    : m_text(other.m_text.Clone()), m_level(other.m_level), m_align(other.m_align),
      m_colour(detachedColour(other.m_colour)), m_weight(other.m_weight), m_height(other.m_height),
      m_angle(other.m_angle), m_fontFile(other.m_fontFile.Clone()), m_position(other.m_position),
      m_style(other.m_style)
{
}

TextDesc& TextDesc::operator=(const TextDesc& other)
{
    if (this != &other)
    {
        // Cloned here as in the copy constructor: a plain string assignment may leave both objects
        // on one shared buffer.
        m_text = other.m_text.Clone();
        m_level = other.m_level;
        m_align = other.m_align;
        m_colour = detachedColour(other.m_colour);
        m_weight = other.m_weight;
        m_height = other.m_height;
        m_angle = other.m_angle;
        m_fontFile = other.m_fontFile.Clone();
        m_position = other.m_position;
        m_style = other.m_style;
    }
    return *this;
}

// The doubles are compared exactly, so heights 12.0 and 12.01 make two descriptors differ although
// ToString prints both as 12.0.
bool TextDesc::operator==(const TextDesc& other) const
{
    return m_text == other.m_text && m_level == other.m_level && m_align == other.m_align &&
           sameColour(m_colour, other.m_colour) && m_weight == other.m_weight && m_height == other.m_height &&
           m_angle == other.m_angle && m_fontFile == other.m_fontFile && m_position == other.m_position &&
           m_style == other.m_style;
}

wxString TextDesc::ToString() const
{
    wxString text;
    text << "Text=" << m_text;
    text << wxString::Format("\nLevel=%i", static_cast<int>(m_level));
    text << wxString::Format("\nAlign=%i", m_align);
    text << "\nColor="
         << (m_colour.IsOk() ? m_colour.GetAsString(wxC2S_NAME | wxC2S_CSS_SYNTAX) : wxString());
    text << wxString::Format("\nWeight=%.1f", m_weight);
    text << wxString::Format("\nHeight=%.1f", m_height);
    text << wxString::Format("\nAngle=%.2f", m_angle);
    text << "\nFontfile=" << m_fontFile;
    // The casts cut towards zero: 10.9 is printed as 10 and -0.5 as 0.
    text << wxString::Format("\nPosition:x=%i,y=%i", static_cast<int>(m_position.x),
                             static_cast<int>(m_position.y));
    text << wxString::Format("\nStyle=%i", m_style);
    return text;
}

// The widget is copied as a bare pointer, so both descriptors refer to the same object and neither
// keeps it alive.
StatusTextDesc::StatusTextDesc(const StatusTextDesc& other)
    : m_textDesc(other.m_textDesc), m_id(other.m_id), m_width(other.m_width),
      m_background(detachedColour(other.m_background)), m_iconFile(other.m_iconFile.Clone()),
      m_style(other.m_style), m_widget(other.m_widget), m_widgetX(other.m_widgetX), m_widgetY(other.m_widgetY)
{
}

StatusTextDesc& StatusTextDesc::operator=(const StatusTextDesc& other)
{
    if (this != &other)
    {
        m_textDesc = other.m_textDesc;
        m_id = other.m_id;
        m_width = other.m_width;
        m_background = detachedColour(other.m_background);
        m_iconFile = other.m_iconFile.Clone();
        m_style = other.m_style;
        m_widget = other.m_widget;
        m_widgetX = other.m_widgetX;
        m_widgetY = other.m_widgetY;
    }
    return *this;
}

// Widgets are compared by address, not by what they show.
bool StatusTextDesc::operator==(const StatusTextDesc& other) const
{
    return m_textDesc == other.m_textDesc && m_id == other.m_id && m_width == other.m_width &&
           sameColour(m_background, other.m_background) && m_iconFile == other.m_iconFile &&
           m_style == other.m_style && m_widget == other.m_widget && m_widgetX == other.m_widgetX &&
           m_widgetY == other.m_widgetY;
}

// m_iconFile keeps the requested name even when the placeholder is shown. Loading a PNG needs
// wxImage's PNG handler to be registered before the first descriptor is built.
StateListViewItemTypeDesc::StateListViewItemTypeDesc(const wxString& iconFile, const wxColour& colour,
                                                     const wxString& name, const TextDesc& textDesc)
    : m_iconFile(iconFile), m_colour(colour), m_textDesc(textDesc), m_name(name)
{
    if (wxFileName::FileExists(iconFile))
        m_image.LoadFile(iconFile, wxBITMAP_TYPE_PNG);
    else
        m_image = wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER, wxSize(16, 16)).ConvertToImage();
}

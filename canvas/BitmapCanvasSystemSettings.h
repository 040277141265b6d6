// The process-wide look profiles that every bitmap-canvas widget falls back to for a look key it holds no
// value of its own for: colours, line widths, radii, padding and the font.
#pragma once

#include "common/Geometry.h"
#include "common/wxVariantHash.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/hashmap.h>
#include <wx/string.h>

// Look keys; a widget may hold its own value under any of them.
enum BitmapCanvasSystemKeys
{
    BCS_BACKGROUND_COLOR = 2000,
    BCS_MID_GREY_COLOR = 2001,
    BCS_FOREGROUND_COLOR = 2002,
    BCS_BORDER_COLOR = 2003,
    BCS_BORDER_WIDTH = 2004,
    BCS_CORNER_RADIUS = 2005,
    BCS_FOCUS_BORDER_COLOR = 2006,
    BCS_LINK_COLOR = 2007,
    BCS_PADDING = 2008,
    BCS_FONT_FILE = 2009,
    BCS_FONT_HEIGHT = 2010,
    BCS_FONT_WEIGHT = 2011,
    BCS_TEXT_COLOR = 2012,
    BCS_LIGHT_GREY_COLOR = 2013,
    BCS_TEXT_HIGHLIGHT_COLOR = 2014,
    BCS_LIGHT_COLOR = 2015,
    BCS_TEXT_SHADOW_COLOR = 2016,
    BCS_ACCENT_COLOR = 2017,
    BCS_MARK_COLOR = 2018,
};

// Colours travel in variants as the framework's own colour variant ("wxColour").
namespace bcVariant {
wxVariant FromColour(const wxColour& colour);
// wxNullColour for a variant that holds no colour.
wxColour ToColour(const wxVariant& variant);
// The variant's own conversions; a value they cannot convert gives the type's default instead of an
// assertion, since a look value of the wrong type must not stop a widget from drawing.
bool ToBool(const wxVariant& variant);
long ToLong(const wxVariant& variant);
double ToDouble(const wxVariant& variant);
wxString ToString(const wxVariant& variant);
} // namespace bcVariant

class BitmapCanvasSystemSettings
{
public:
    BitmapCanvasSystemSettings() = delete;

    // Selects the profile (-1: profile 1) and writes the default look values into it.
    static void Init(int profileId);
    // Makes the profile current without filling it.
    static void SetProfileId(int profileId);

    // Each answers from the current profile; an absent profile or key gives the type's fallback.
    static wxString GetString(int key);
    static wxPoint GetPoint(int key);
    static wxRealPoint GetRealPoint(int key);
    static wxRealSize GetRealSize(int key);
    static wxSize GetSize(int key);
    static wxColour GetColor(int key);
    static double GetDouble(int key);
    static long GetLong(int key);
    static bool GetBool(int key);

    static int m_currProfile;
    static Int2wxVariantIntHash m_properties;
};

/*
 * Holds look values by profile number and key in one static map, and converts them between
 * variants and typed values. Init selects a profile and fills in the defaults; each getter goes
 * through lookUp, which reads the current profile only, and then through a bcVariant or
 * wxVariantHelper conversion. Because the current profile is static, switching it changes the
 * answer of every later read.
 */
#include "canvas/BitmapCanvasSystemSettings.h"

#include "common/wxVariantHelper.h"

int BitmapCanvasSystemSettings::m_currProfile = 1;
Int2wxVariantIntHash BitmapCanvasSystemSettings::m_properties;

namespace bcVariant {

wxVariant FromColour(const wxColour& colour)
{
    wxVariant variant;
    variant << colour;
    return variant;
}

wxColour ToColour(const wxVariant& variant)
{
    // The extraction below expects exactly this variant type, so anything else is answered before
    // reaching it.
    if (variant.IsNull() || variant.GetType() != "wxColour")
        return wxNullColour;
    wxColour colour;
    colour << variant;
    return colour;
}

bool ToBool(const wxVariant& variant)
{
    bool value = false;
    // The null test comes first, and Convert reports failure through its result, so text such as
    // "abc" read as a number ends in the default. The two conversions below work alike.
    return !variant.IsNull() && variant.Convert(&value) ? value : false;
}

long ToLong(const wxVariant& variant)
{
    long value = 0;
    return !variant.IsNull() && variant.Convert(&value) ? value : 0;
}

double ToDouble(const wxVariant& variant)
{
    double value = 0.0;
    return !variant.IsNull() && variant.Convert(&value) ? value : 0.0;
}

wxString ToString(const wxVariant& variant)
{
    return variant.IsNull() ? wxString() : variant.MakeString();
}

} // namespace bcVariant

namespace {

// The current profile's value of the key, or null when the profile or the key is absent; never inserts.
const wxVariant* lookUp(int key)
{
    const auto profile =
        BitmapCanvasSystemSettings::m_properties.find(BitmapCanvasSystemSettings::m_currProfile);
    if (profile == BitmapCanvasSystemSettings::m_properties.end())
        return nullptr;
    const auto value = profile->second.find(key);
    if (value == profile->second.end())
        return nullptr;
    // Points into the map itself, so callers read it at once and do not keep it.
    return &value->second;
}

} // namespace

void BitmapCanvasSystemSettings::Init(int profileId)
{
    m_currProfile = profileId == -1 ? 1 : profileId;
    // Creates the profile on first use. In an existing one the keys below are overwritten, while
    // values under other keys stay.
    wxVariantIntHash& p = m_properties[m_currProfile];
    using bcVariant::FromColour;
    p[BCS_BACKGROUND_COLOR] = FromColour(wxColour(255, 255, 255, 255));
    p[BCS_MID_GREY_COLOR] = FromColour(wxColour(140, 140, 140, 255));
    p[BCS_LIGHT_GREY_COLOR] = FromColour(wxColour(190, 190, 190, 255));
    p[BCS_FOREGROUND_COLOR] = FromColour(wxColour(0, 0, 0, 255));
    p[BCS_LINK_COLOR] = FromColour(wxColour(0, 102, 153, 255));
    p[BCS_BORDER_COLOR] = FromColour(wxColour(0, 0, 0, 255));
    p[BCS_FOCUS_BORDER_COLOR] = FromColour(wxColour(255, 255, 255, 255));
    p[BCS_BORDER_WIDTH] = wxVariant(1.0);
    p[BCS_CORNER_RADIUS] = wxVariant(2.0);
    p[BCS_PADDING] = wxVariant(2.0);
    p[BCS_FONT_FILE] = wxVariant(wxString("arial.ttf"));
    p[BCS_FONT_HEIGHT] = wxVariant(12.0);
    p[BCS_FONT_WEIGHT] = wxVariant(0.0);
    p[BCS_TEXT_COLOR] = FromColour(wxColour(0, 0, 0, 255));
    p[BCS_TEXT_HIGHLIGHT_COLOR] = FromColour(wxColour(255, 255, 255, 255));
    p[BCS_LIGHT_COLOR] = FromColour(wxColour(255, 255, 255, 255));
    p[BCS_ACCENT_COLOR] = FromColour(wxColour(171, 8, 8, 255));
    p[BCS_TEXT_SHADOW_COLOR] = FromColour(wxColour(0, 0, 0, 180));
    // Has to follow the accent colour, which it reads back from the map. It is a copy: changing
    // the accent later leaves this one as it was.
    p[BCS_MARK_COLOR] = FromColour(bcVariant::ToColour(p[BCS_ACCENT_COLOR]));
}

void BitmapCanvasSystemSettings::SetProfileId(int profileId)
{
    // Takes the number as it is, without the -1 rule of Init. Until the profile is filled, the
    // getters answer with their fallbacks.
    m_currProfile = profileId;
}

wxString BitmapCanvasSystemSettings::GetString(int key)
{
    const wxVariant* v = lookUp(key);
    return v ? bcVariant::ToString(*v) : wxString();
}

wxPoint BitmapCanvasSystemSettings::GetPoint(int key)
{
    const wxVariant* v = lookUp(key);
    return v ? wxPoint(wxVariantHelper::GetPointEx(*v)) : wxDefaultPosition;
}

wxRealPoint BitmapCanvasSystemSettings::GetRealPoint(int key)
{
    const wxVariant* v = lookUp(key);
    if (!v)
        return wxRealPoint(0.0, 0.0);
    const wxRealPointEx p = wxVariantHelper::GetRealPointEx(*v);
    return wxRealPoint(p.x, p.y);
}

wxRealSize BitmapCanvasSystemSettings::GetRealSize(int key)
{
    const wxVariant* v = lookUp(key);
    return v ? wxVariantHelper::GetRealSize(*v) : wxDefaultRealSize;
}

wxSize BitmapCanvasSystemSettings::GetSize(int key)
{
    const wxVariant* v = lookUp(key);
    return v ? wxSize(wxVariantHelper::GetSizeEx(*v)) : wxDefaultSize;
}

wxColour BitmapCanvasSystemSettings::GetColor(int key)
{
    const wxVariant* v = lookUp(key);
    return v ? bcVariant::ToColour(*v) : wxNullColour;
}

double BitmapCanvasSystemSettings::GetDouble(int key)
{
    const wxVariant* v = lookUp(key);
    // Absent and unusable differ: a missing key gives -1.0, a value that does not convert gives
    // 0.0. GetLong makes the same difference with -1 and 0.
    return v ? bcVariant::ToDouble(*v) : -1.0;
}

long BitmapCanvasSystemSettings::GetLong(int key)
{
    const wxVariant* v = lookUp(key);
    return v ? bcVariant::ToLong(*v) : -1;
}

bool BitmapCanvasSystemSettings::GetBool(int key)
{
    const wxVariant* v = lookUp(key);
    return v ? bcVariant::ToBool(*v) : false;
}

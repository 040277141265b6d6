#include "drawing/DrawVariantHooks.h"

#include "common/wxVariantHash.h"
#include "common/wxVariantHelper.h"
#include "drawing/DrawHelper.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/variant.h>

namespace {
wxColour colourOf(const wxVariant& variant)
{
    wxColour colour;
    colour << variant;
    return colour;
}

// A copy built from the channels shares no reference count with the original.
wxVariant copyColour(const wxVariant& variant)
{
    const wxColour colour = colourOf(variant);
    wxVariant copy;
    copy << (colour.IsOk() ? wxColour(colour.Red(), colour.Green(), colour.Blue(), colour.Alpha())
                           : wxColour());
    return copy;
}

// A sub-bitmap of the whole area owns its own pixels (and mask).
wxVariant copyBitmap(const wxVariant& variant)
{
    wxBitmap bitmap;
    bitmap << variant;
    wxVariant copy;
    if (bitmap.IsOk())
        copy << bitmap.GetSubBitmap(wxRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()));
    else
        copy << wxBitmap();
    return copy;
}

// The text descriptor databases store and look records up by: HTML form when opaque, else rgba().
wxString colourText(const wxVariant& variant)
{
    return DrawHelper::GetColorAsString(colourOf(variant), wxC2S_HTML_SYNTAX);
}
} // namespace

void DrawVariantHooks::Install()
{
    RegisterVariantDeepCopier("wxColour", copyColour);
    RegisterVariantDeepCopier("wxBitmap", copyBitmap);
    wxVariantHelper::RegisterTextRenderer("wxColour", colourText);
}

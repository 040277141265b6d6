// Geometry values in and out of variants with safe defaults, and the text of a variant that descriptor
// databases store (MakeString). Colours and bitmaps are window-library types: their functions live with
// the drawing layer, which registers the colour text here.
#pragma once

#include "common/Geometry.h"

#include <wx/string.h>
#include <wx/variant.h>

class wxVariantHelper
{
public:
    // Renders a variant of one type as text.
    using TextRenderer = wxString (*)(const wxVariant& variant);

    // Each returns a copy of the held value when the type name matches exactly, else its default.
    static wxRealPointEx GetRealPointEx(const wxVariant& variant);
    static wxSizeEx GetSizeEx(const wxVariant& variant);
    static wxRealSize GetRealSize(const wxVariant& variant);
    static wxRealRect GetRealRect(const wxVariant& variant);
    static wxPointEx GetPointEx(const wxVariant& variant);

    static void SetRealPointEx(wxVariant& variant, const wxRealPointEx& value);
    static void SetSizeEx(wxVariant& variant, const wxSizeEx& value);
    static void SetRealRect(wxVariant& variant, const wxRealRect& value);
    static void SetRealSize(wxVariant& variant, const wxRealSize& value);
    static void SetPointEx(wxVariant& variant, const wxPointEx& value);

    static wxVariant ToVariant(const wxPointEx& value);
    static wxVariant ToVariant(const wxRealRect& value);
    static wxVariant ToVariant(const wxRealSize& value);
    static wxVariant ToVariant(const wxSizeEx& value);
    static wxVariant ToVariant(const wxRealPointEx& value);

    // The value as text; the texts are stored in databases and looked up again, so they never change
    // and never depend on the user's locale.
    static wxString MakeString(const wxVariant& variant);

    // The text of a colour: "#RRGGBB" when opaque, "rgba(r,g,b,a)" otherwise.
    static wxString ColourAsString(unsigned char red, unsigned char green, unsigned char blue,
                                   unsigned char alpha);

    // Lets the drawing layer render "wxColour" variants (through ColourAsString); null removes it.
    static void RegisterTextRenderer(const wxString& type, TextRenderer renderer);
};

/*
 * Moves geometry values in and out of variants and turns variants into text. The getters go
 * through takeIf, which checks the type before it extracts anything; the setters and ToVariant
 * store values with the `<<` operators. MakeString formats some geometry types itself, asks a
 * process-wide, mutex-guarded registry of renderers about other types, and falls back on
 * wxVariant's own text.
 */
#include "common/wxVariantHelper.h"

#include <map>
#include <mutex>

namespace {
struct RendererRegistry
{
    std::mutex mutex;
    std::map<wxString, wxVariantHelper::TextRenderer> renderers;
};

RendererRegistry& rendererRegistry()
{
    static RendererRegistry registry;
    return registry;
}

// The lock is released before the caller runs the renderer, so a renderer may itself call
// MakeString or register another.
wxVariantHelper::TextRenderer findRenderer(const wxString& type)
{
    RendererRegistry& registry = rendererRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto it = registry.renderers.find(type);
    return it == registry.renderers.end() ? nullptr : it->second;
}

// Nothing is converted: a variant holding a wxSizeEx gives GetRealSize its fallback, not a
// converted size. The test comes before `<<`, so a null or differently typed variant never reaches
// the extraction.
template <class T> T takeIf(const wxVariant& variant, const T& fallback)
{
    if (variant.IsNull() || variant.GetType() != wxCLASSINFO(T)->GetClassName())
        return fallback;
    T value;
    value << variant;
    return value;
}

template <class T> wxVariant make(const T& value)
{
    wxVariant variant;
    variant << value;
    return variant;
}

// FromCDouble writes a decimal point in any locale, where ordinary number formatting could write a
// comma. The two digits are fixed too: 1.5 becomes "1.50".
wxString fixed2(double value)
{
    return wxString::FromCDouble(value, 2);
}
} // namespace

wxRealPointEx wxVariantHelper::GetRealPointEx(const wxVariant& variant)
{
    return takeIf(variant, wxRealPointEx(-1.0, -1.0));
}

// The framework's default size and position, (-1, -1); its own constants live in the window library.
wxSizeEx wxVariantHelper::GetSizeEx(const wxVariant& variant)
{
    return takeIf(variant, wxSizeEx(-1, -1));
}

wxRealSize wxVariantHelper::GetRealSize(const wxVariant& variant)
{
    return takeIf(variant, wxDefaultRealSize);
}

wxRealRect wxVariantHelper::GetRealRect(const wxVariant& variant)
{
    return takeIf(variant, wxDefaultRealRect);
}

wxPointEx wxVariantHelper::GetPointEx(const wxVariant& variant)
{
    return takeIf(variant, wxPointEx(-1, -1));
}

void wxVariantHelper::SetRealPointEx(wxVariant& variant, const wxRealPointEx& value)
{
    variant << value;
}

void wxVariantHelper::SetSizeEx(wxVariant& variant, const wxSizeEx& value)
{
    variant << value;
}

void wxVariantHelper::SetRealRect(wxVariant& variant, const wxRealRect& value)
{
    variant << value;
}

void wxVariantHelper::SetRealSize(wxVariant& variant, const wxRealSize& value)
{
    variant << value;
}

void wxVariantHelper::SetPointEx(wxVariant& variant, const wxPointEx& value)
{
    variant << value;
}

wxVariant wxVariantHelper::ToVariant(const wxPointEx& value)
{
    return make(value);
}

wxVariant wxVariantHelper::ToVariant(const wxRealRect& value)
{
    return make(value);
}

wxVariant wxVariantHelper::ToVariant(const wxRealSize& value)
{
    return make(value);
}

wxVariant wxVariantHelper::ToVariant(const wxSizeEx& value)
{
    return make(value);
}

wxVariant wxVariantHelper::ToVariant(const wxRealPointEx& value)
{
    return make(value);
}

wxString wxVariantHelper::MakeString(const wxVariant& variant)
{
    if (variant.IsNull())
        return variant.MakeString();
    const wxString type = variant.GetType();
    if (type == "wxColour")
    {
        if (TextRenderer renderer = findRenderer(type))
            return renderer(variant);
        return variant.MakeString();
    }
    if (type == "wxPointEx")
    {
        const wxPointEx point = GetPointEx(variant);
        return wxString::Format("x=%i,y=%i", point.x, point.y);
    }
    if (type == "wxRealRect")
    {
        const wxRealRect rect = GetRealRect(variant);
        // A rectangle 1, 2, 3, 4.5 reads "x=1.00, y=2.00, w=3.00, h=4.50". The space after each
        // comma is missing from the other geometry texts, and since stored texts are looked up
        // again, that difference has to stay.
        return "x=" + fixed2(rect.x) + ", y=" + fixed2(rect.y) + ", w=" + fixed2(rect.width) +
               ", h=" + fixed2(rect.height);
    }
    if (type == "wxRealSize")
    {
        const wxRealSize size = GetRealSize(variant);
        return "w=" + fixed2(size.width) + ",h=" + fixed2(size.height);
    }
    if (type == "wxSizeEx")
    {
        const wxSizeEx size = GetSizeEx(variant);
        return wxString::Format("w=%i,h=%i", size.x, size.y);
    }
    // wxRealPointEx has no branch above, so it comes here with the remaining types.
    if (TextRenderer renderer = findRenderer(type))
        return renderer(variant);
    return variant.MakeString();
}

wxString wxVariantHelper::ColourAsString(unsigned char red, unsigned char green, unsigned char blue,
                                         unsigned char alpha)
{
    // 255, 128, 0 with alpha 255 gives "#FF8000"; with alpha 128 it gives "rgba(255,128,0,128)".
    // Alpha is written on the 0 to 255 scale, not as a fraction.
    if (alpha == 255)
        return wxString::Format("#%02X%02X%02X", red, green, blue);
    return wxString::Format("rgba(%i,%i,%i,%i)", red, green, blue, alpha);
}

// A renderer for a type that MakeString formats itself, such as "wxPointEx", is stored but not
// consulted, because that branch returns first.
void wxVariantHelper::RegisterTextRenderer(const wxString& type, TextRenderer renderer)
{
    RendererRegistry& registry = rendererRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (renderer == nullptr)
        registry.renderers.erase(type);
    else
        registry.renderers[type] = renderer;
}

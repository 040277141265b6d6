/*
 * Recolours, masks and layers wxImage pixels in memory, and looks up bitmap types by name.
 * CreateDisabledImage combines the image operations: it reduces a picture to one colour, lightens
 * a copy as a shadow and merges both onto a transparent canvas. Merging works on separate colour
 * and alpha buffers, so the target must have alpha before the first layer is blended. The type
 * table is static and is filled by the first lookup.
 */
#include "drawing/wxImageHelper.h"

#include "drawing/ColorTypes.h"

#include <wx/arrimpl.cpp>
#include <wx/listimpl.cpp>

#include <cstddef>
#include <cstring>

// The macro generates code that copies and deletes elements, so it needs their complete type and
// must follow both the header and arrimpl.cpp.
WX_DEFINE_OBJARRAY(wxImagePositionArray);
WX_DEFINE_LIST(wxBitmapList);

String2IntHash wxBitmapTypeHelper::m_hash;

namespace {
// Pixel positions run past 65,535 bytes in any image over 21,845 pixels, so they are counted in size_t.
std::size_t pixelCount(const wxImage& image)
{
    // Both factors are widened before multiplying; 50,000 by 50,000 would overflow a 32-bit int.
    return static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight());
}

// Blends one layer onto the target at the given offset, clipping whatever falls outside. The
// target must already have an alpha buffer, which MergeImages ensures; an invalid layer is
// skipped.
void mergeLayer(wxImage& target, const wxImage& layer, const wxPoint& position)
{
    if (!layer.IsOk())
        return;
    const int targetWidth = target.GetWidth();
    const int targetHeight = target.GetHeight();
    const int width = layer.GetWidth();
    const int height = layer.GetHeight();
    const unsigned char* source = layer.GetData();
    const unsigned char* sourceAlpha = layer.HasAlpha() ? layer.GetAlpha() : nullptr;
    unsigned char* dest = target.GetData();
    unsigned char* destAlpha = target.GetAlpha();
    for (int y = 0; y < height; ++y)
    {
        const long ty = static_cast<long>(y) + position.y;
        if (ty < 0)
            continue;
        // Rows only move downwards, so once one is past the bottom the rest are too. A row above
        // the top is merely skipped, since later ones may still be inside. Columns work the same
        // way.
        if (ty >= targetHeight)
            break;
        for (int x = 0; x < width; ++x)
        {
            const long tx = static_cast<long>(x) + position.x;
            if (tx < 0)
                continue;
            if (tx >= targetWidth)
                break;
            // Alpha has one byte per pixel and colour three, so the same index is used directly
            // for alpha and times 3 for colour.
            const std::size_t from = static_cast<std::size_t>(y) * width + x;
            const std::size_t to = static_cast<std::size_t>(ty) * targetWidth + tx;
            const unsigned char* s = source + from * 3;
            unsigned char* d = dest + to * 3;
            if (sourceAlpha == nullptr)
            {
                std::memcpy(d, s, 3);
                destAlpha[to] = 255;
                continue;
            }
            // A fully transparent pixel changes nothing, and skipping it also keeps ao above zero
            // for the division below.
            if (sourceAlpha[from] == 0)
                continue;
            const double as = sourceAlpha[from] / 255.0;
            const double at = destAlpha[to] / 255.0;
            // Source-over blending with colours that are not premultiplied, hence the division by
            // the combined opacity. Alpha 51 (0.2) with colour 100 over an opaque 200 gives about
            // 0.2 * 100 + 0.8 * 200 = 180. Over a transparent target, ao equals as and the source
            // colour comes through.
            const double ao = as + (1.0 - as) * at;
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<unsigned char>((as * s[c] + (1.0 - as) * at * d[c]) / ao);
            destAlpha[to] = static_cast<unsigned char>(255.0 * ao);
        }
    }
}
} // namespace

// Changes the pixels in place, by way of HSL and back. Other wxImage objects sharing this data
// change with it, so callers that need the original must pass a copy.
bool wxImageHelper::ShiftLuminance(wxImage& image, double delta)
{
    if (!image.IsOk() || image.GetData() == nullptr)
        return false;
    unsigned char* data = image.GetData();
    const unsigned char* alpha = image.HasAlpha() ? image.GetAlpha() : nullptr;
    const std::size_t count = pixelCount(image);
    wxHSLColor hsl;
    wxColour rgb;
    for (std::size_t i = 0; i < count; ++i)
    {
        // Invisible pixels are left alone, which saves the conversion.
        if (alpha != nullptr && alpha[i] == 0)
            continue;
        unsigned char* p = data + i * 3;
        hsl.FromRGB(p[0], p[1], p[2], 255);
        hsl.OffsetLum(delta);
        hsl.ToRGB(rgb);
        p[0] = rgb.Red();
        p[1] = rgb.Green();
        p[2] = rgb.Blue();
    }
    return true;
}

// Keeps the image's alpha but replaces its colours: pixels at or above the threshold get the given
// colour and the others stay black. With a threshold of 128, alpha 200 takes the colour, while
// alpha 100 stays black at alpha 100. An image without alpha is returned unchanged.
wxImage wxImageHelper::AlphaMask(const wxImage& image, const wxColour& colour, unsigned char threshold)
{
    if (!image.IsOk())
        return wxNullImage;
    if (!image.HasAlpha())
        return image;
    wxImage mask(image.GetWidth(), image.GetHeight(), true);
    // Allocates the alpha buffer without setting its values; the loop below writes every one.
    mask.SetAlpha();
    const unsigned char* sourceAlpha = image.GetAlpha();
    unsigned char* data = mask.GetData();
    unsigned char* alpha = mask.GetAlpha();
    const unsigned char rgb[3] = {colour.Red(), colour.Green(), colour.Blue()};
    const std::size_t count = pixelCount(image);
    for (std::size_t i = 0; i < count; ++i)
    {
        alpha[i] = sourceAlpha[i];
        if (sourceAlpha[i] >= threshold)
            std::memcpy(data + i * 3, rgb, 3);
    }
    return mask;
}

// Applies the layers in array order, so later ones lie on top.
bool wxImageHelper::MergeImages(wxImage& target, const wxImagePositionArray& layers)
{
    if (!target.IsOk())
        return false;
    // mergeLayer reads and writes the target's alpha, so a target without it gets an alpha buffer
    // first.
    if (!target.HasAlpha())
        target.InitAlpha();
    for (size_t i = 0; i < layers.GetCount(); ++i)
        mergeLayer(target, layers[i].image, layers[i].position);
    return true;
}

bool wxImageHelper::MergeImage(wxImage& target, const wxImage& image, const wxPoint& position)
{
    wxImagePositionArray layers;
    layers.Add(wxImagePosition(image, position));
    return MergeImages(target, layers);
}

wxImage wxImageHelper::CreateDisabledImage(const wxImage& image, const wxColour& colour,
                                           unsigned char threshold)
{
    if (!image.IsOk())
        return image;
    // One pixel larger each way to make room for the shifted shadow: a 16 by 16 image gives 17 by
    // 17.
    wxImage canvas(image.GetWidth() + 1, image.GetHeight() + 1, true);
    canvas.SetAlpha();
    // The new alpha buffer is uninitialised; zeroing it makes the canvas transparent, so uncovered
    // pixels stay invisible.
    std::memset(canvas.GetAlpha(), 0, pixelCount(canvas));
    const wxImage mask = AlphaMask(image, colour, threshold);
    // Assigning a wxImage would share its pixels, and lightening the shadow would then lighten the
    // mask too, or even the caller's image when that has no alpha.
    wxImage shadow = mask.Copy();
    ShiftLuminance(shadow, 0.35);
    wxImagePositionArray layers;
    // The shadow goes in first, one pixel right and down, so the mask covers it except along the
    // lower and right edges.
    layers.Add(wxImagePosition(shadow, wxPoint(1, 1)));
    layers.Add(wxImagePosition(mask, wxPoint(0, 0)));
    MergeImages(canvas, layers);
    return canvas;
}

void wxBitmapTypeHelper::Init()
{
    static const struct
    {
        const char* name;
        wxBitmapType type;
    } types[] = {
        {"wxBITMAP_TYPE_INVALID", wxBITMAP_TYPE_INVALID},
        {"wxBITMAP_TYPE_BMP", wxBITMAP_TYPE_BMP},
        {"wxBITMAP_TYPE_BMP_RESOURCE", wxBITMAP_TYPE_BMP_RESOURCE},
        {"wxBITMAP_TYPE_ICO", wxBITMAP_TYPE_ICO},
        {"wxBITMAP_TYPE_ICO_RESOURCE", wxBITMAP_TYPE_ICO_RESOURCE},
        {"wxBITMAP_TYPE_CUR", wxBITMAP_TYPE_CUR},
        {"wxBITMAP_TYPE_CUR_RESOURCE", wxBITMAP_TYPE_CUR_RESOURCE},
        {"wxBITMAP_TYPE_XBM", wxBITMAP_TYPE_XBM},
        {"wxBITMAP_TYPE_XBM_DATA", wxBITMAP_TYPE_XBM_DATA},
        {"wxBITMAP_TYPE_XPM", wxBITMAP_TYPE_XPM},
        {"wxBITMAP_TYPE_XPM_DATA", wxBITMAP_TYPE_XPM_DATA},
        {"wxBITMAP_TYPE_TIF", wxBITMAP_TYPE_TIF},
        {"wxBITMAP_TYPE_TIF_RESOURCE", wxBITMAP_TYPE_TIF_RESOURCE},
        {"wxBITMAP_TYPE_GIF", wxBITMAP_TYPE_GIF},
        {"wxBITMAP_TYPE_GIF_RESOURCE", wxBITMAP_TYPE_GIF_RESOURCE},
        {"wxBITMAP_TYPE_PNG", wxBITMAP_TYPE_PNG},
        {"wxBITMAP_TYPE_PNG_RESOURCE", wxBITMAP_TYPE_PNG_RESOURCE},
        {"wxBITMAP_TYPE_JPEG", wxBITMAP_TYPE_JPEG},
        {"wxBITMAP_TYPE_JPEG_RESOURCE", wxBITMAP_TYPE_JPEG_RESOURCE},
        {"wxBITMAP_TYPE_PNM", wxBITMAP_TYPE_PNM},
        {"wxBITMAP_TYPE_PNM_RESOURCE", wxBITMAP_TYPE_PNM_RESOURCE},
        {"wxBITMAP_TYPE_PCX", wxBITMAP_TYPE_PCX},
        {"wxBITMAP_TYPE_PCX_RESOURCE", wxBITMAP_TYPE_PCX_RESOURCE},
        {"wxBITMAP_TYPE_PICT", wxBITMAP_TYPE_PICT},
        {"wxBITMAP_TYPE_PICT_RESOURCE", wxBITMAP_TYPE_PICT_RESOURCE},
        {"wxBITMAP_TYPE_ICON", wxBITMAP_TYPE_ICON},
        {"wxBITMAP_TYPE_ICON_RESOURCE", wxBITMAP_TYPE_ICON_RESOURCE},
        {"wxBITMAP_TYPE_ANI", wxBITMAP_TYPE_ANI},
        {"wxBITMAP_TYPE_IFF", wxBITMAP_TYPE_IFF},
        {"wxBITMAP_TYPE_TGA", wxBITMAP_TYPE_TGA},
        {"wxBITMAP_TYPE_MACCURSOR", wxBITMAP_TYPE_MACCURSOR},
        {"wxBITMAP_TYPE_MACCURSOR_RESOURCE", wxBITMAP_TYPE_MACCURSOR_RESOURCE},
        {"wxBITMAP_TYPE_ANY", wxBITMAP_TYPE_ANY},
    };
    // Assigning by key makes a repeated Init harmless: it overwrites entries with the same values.
    for (const auto& entry : types)
        m_hash[entry.name] = static_cast<int>(entry.type);
}

wxBitmapType wxBitmapTypeHelper::getType(const wxString& name)
{
    if (m_hash.size() <= 1)
        Init();
    // Using find keeps unknown names out of the table. They return wxBITMAP_TYPE_INVALID, which
    // the name "wxBITMAP_TYPE_INVALID" itself also gives, so the result alone does not tell the
    // two apart.
    const auto it = m_hash.find(name);
    return it == m_hash.end() ? wxBITMAP_TYPE_INVALID : static_cast<wxBitmapType>(it->second);
}

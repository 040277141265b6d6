/*
 * Keeps one column's images by name and composes them onto a shared layer. MergeToImage() clips
 * each image to the target and passes the remaining pixels to BlendPixelOver(). The map's sorted
 * names set the order, so where images overlap, the later name lies on top.
 */
#include "loghistory/graph/GraphDataDescriptor.h"

#include <algorithm>

GraphDataDescriptor::GraphDataDescriptor(std::unique_ptr<DoubleHash> values, int recordIndex_, int width_,
                                         int x_)
    : x(x_), recordIndex(recordIndex_), width(width_), m_values(std::move(values))
{
}

void GraphDataDescriptor::AddImage(const wxString& name, std::unique_ptr<wxImage> image, int row)
{
    Piece& piece = m_images[name];
    piece.image = std::move(image);
    piece.row = row;
}

// The image stays owned here; the pointer ends when AddImage() replaces that name.
const wxImage* GraphDataDescriptor::GetImage(const wxString& name) const
{
    const auto it = m_images.find(name);
    return it == m_images.end() ? nullptr : it->second.image.get();
}

// An unknown name gives 0, which is also a valid row; GetImage() tells the two apart.
int GraphDataDescriptor::GetRow(const wxString& name) const
{
    const auto it = m_images.find(name);
    return it == m_images.end() ? 0 : it->second.row;
}

void BlendPixelOver(unsigned char* dstRgb, unsigned char* dstAlpha, const unsigned char* srcRgb,
                    unsigned char srcAlpha)
{
    // Besides saving work, this keeps ao above zero for the division below.
    if (srcAlpha == 0)
        return;
    const double as = srcAlpha / 255.0;
    const double ad = *dstAlpha / 255.0;
    const double ao = as + ad * (1.0 - as);
    // Colours are stored without alpha multiplied in, hence the division by ao. A source of 200 at
    // alpha 128 over an opaque 100 gives 150.2, cut to 150.
    for (int c = 0; c < 3; ++c)
        dstRgb[c] = static_cast<unsigned char>((srcRgb[c] * as + dstRgb[c] * ad * (1.0 - as)) / ao);
    *dstAlpha = static_cast<unsigned char>(ao * 255.0);
}

bool GraphDataDescriptor::MergeToImage(wxImage& target) const
{
    if (!target.IsOk() || !target.HasAlpha())
        return false;
    const int tw = target.GetWidth();
    const int th = target.GetHeight();
    unsigned char* trgb = target.GetData();
    unsigned char* talpha = target.GetAlpha();
    for (const auto& [name, piece] : m_images)
    {
        const wxImage* img = piece.image.get();
        if (!img || !img->IsOk())
            continue;
        const int iw = img->GetWidth();
        const int ih = img->GetHeight();
        const unsigned char* srgb = img->GetData();
        const unsigned char* salpha = img->HasAlpha() ? img->GetAlpha() : nullptr;
        // The bounds are in image rows: an image 10 high at row -3 on a target 20 high keeps rows
        // 3 to 9, which land on 0 to 6. An image wholly outside gives an empty range, so the loops
        // need no further checks.
        const int y0 = std::max(0, -piece.row);
        const int y1 = std::min(ih, th - piece.row);
        const int x0 = std::max(0, -x);
        const int x1 = std::min(iw, tw - x);
        for (int sy = y0; sy < y1; ++sy)
        {
            const int ty = piece.row + sy;
            for (int sx = x0; sx < x1; ++sx)
            {
                const size_t s = static_cast<size_t>(sy) * iw + sx;
                const size_t t = static_cast<size_t>(ty) * tw + (x + sx);
                // An image without alpha counts as opaque.
                BlendPixelOver(trgb + 3 * t, talpha + t, srgb + 3 * s, salpha ? salpha[s] : 255);
            }
        }
    }
    return true;
}

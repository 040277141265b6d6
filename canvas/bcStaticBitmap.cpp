/*
 * Keeps its own copy of an image and draws it on a transparent canvas at the place the style bits
 * choose. The constructor settles size and image before it draws; SetLabel swaps the image and
 * asks for a redraw.
 */
#include "canvas/bcStaticBitmap.h"

#include "drawing/wxAgg2.h"

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(bcStaticBitmap, BitmapCanvasWidgetBase);

bcStaticBitmap::bcStaticBitmap() = default;

bcStaticBitmap::bcStaticBitmap(BitmapCanvasParentBase* parent, int id, const wxImage& image,
                               const wxPoint& pos, const wxSize& size, long style)
    : BitmapCanvasWidgetBase(parent, id, pos, size, -1, style)
{
    if (size == wxDefaultSize)
    {
        // An invalid image gives a size of 0 x 0, for which DrawWidget returns early.
        const bool ok = image.IsOk();
        SetProperty(BCW_SIZE, wxRealSize(ok ? image.GetWidth() : 0, ok ? image.GetHeight() : 0), false);
    }
    if (image.IsOk())
        m_shown = image.Copy();
    DrawWidget();
}

bcStaticBitmap::~bcStaticBitmap()
{
    m_shown.Destroy();
}

void bcStaticBitmap::SetLabel(const wxImage& image)
{
    // wxImage shares its pixels on plain assignment; Copy keeps later changes to the caller's
    // image out of the widget.
    m_shown = image.IsOk() ? image.Copy() : wxImage();
    Refresh(true);
}

void bcStaticBitmap::DrawWidget()
{
    const wxRealSize size = GetSize();
    // Below one pixel there is nothing to show; the widget keeps what it showed last.
    if (!(size.width >= 1 && size.height >= 1))
        return;
    const int width = int(std::ceil(size.width));
    const int height = int(std::ceil(size.height));
    wxAgg2 canvas(unsigned(width), unsigned(height), wxColour(0, 0, 0, 0));
    if (!canvas.IsCreated())
        return;

    if (m_shown.IsOk() && m_shown.GetWidth() > 0 && m_shown.GetHeight() > 0)
    {
        const long style = GetStyle();
        wxPoint at(0, 0);
        // Integer halving: a leftover odd pixel goes to the right or bottom side.
        if (style & BCSB_RIGHT)
            at.x = width - m_shown.GetWidth();
        // An image larger than the widget gets a negative offset and loses both edges: width 16
        // and image 20 give -2.
        if (style & BCSB_HCENTER)
            at.x = (width - m_shown.GetWidth()) / 2;
        if (style & BCSB_BOTTOM)
            at.y = height - m_shown.GetHeight();
        if (style & BCSB_VCENTER)
            at.y = (height - m_shown.GetHeight()) / 2;
        canvas.drawImage(&m_shown, at);
    }
    render(canvas);
}

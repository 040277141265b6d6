// One image on a bitmap-canvas host, placed inside the widget's rectangle by the style bits: icons of
// message boxes, status fields and step lists, and the pictures of the start screens. It takes no input.
#pragma once

#include "canvas/BitmapCanvasWidgetBase.h"

#include <wx/image.h>

enum bcStaticBitmapStyles
{
    BCSB_RIGHT = 0x200,
    BCSB_HCENTER = 0x800, // wins over BCSB_RIGHT
    BCSB_BOTTOM = 0x400,
    BCSB_VCENTER = 0x100, // wins over BCSB_BOTTOM
};

class bcStaticBitmap : public BitmapCanvasWidgetBase
{
public:
    /// Unattached and empty, for creation by class name; Create leaves it so.
    bcStaticBitmap();
    /// The default size is the image's own size.
    bcStaticBitmap(BitmapCanvasParentBase* parent, int id, const wxImage& image,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = 0);
    ~bcStaticBitmap() override;

    void DrawWidget() override;
    void Create(BitmapCanvasParentBase*, wxVariantIntHash&) override {}
    bool Focusable() override { return false; }

    /// Shows a copy of the image; the widget keeps its size.
    void SetLabel(const wxImage& image);
    const wxImage& GetLabel() const { return m_shown; }

private:
    wxImage m_shown;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(bcStaticBitmap);
};

/*
 * Loads a page's background picture, fits it to the carrier and hands out the pieces lying under
 * child windows. Settings come from a variant bag; the painter decodes the file into m_decoded,
 * RefreshImage turns that into m_fitted, and CalcPosition records the offset at which it lies.
 * GetSubBitmap cuts from m_fitted with that recorded offset, so CalcPosition has to run before
 * slices are taken. The children mix-in finds its painter through the window's parent and asks it
 * for the slice under its own rectangle.
 */
#include "widgets/BackgroundImage.h"
#include "common/DirHelper.h"

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/window.h>

#include <cmath>

std::map<long, wxString> BackgroundImageSettings::m_posTypes;

namespace {
// Bags come from the group store's table rows as well as from ToHash, so a number may arrive as text;
// text is read strictly and locale-independently, and anything else keeps the default.
const wxVariant* bagEntry(const wxVariantHash& bag, const wxString& key)
{
    // A missing key and a null value are treated alike. The pointer refers into the bag, so it
    // must not outlive it.
    auto it = bag.find(key);
    return it == bag.end() || it->second.IsNull() ? nullptr : &it->second;
}

long bagLong(const wxVariantHash& bag, const wxString& key, long fallback)
{
    const wxVariant* v = bagEntry(bag, key);
    if (!v)
        return fallback;
    if (v->GetType() == "long")
        return v->GetLong();
    // Left unset on purpose of order: it is read only after ToCLong has succeeded.
    long value;
    if (v->GetType() == "string" && v->GetString().Strip(wxString::both).ToCLong(&value))
        return value;
    return fallback;
}

bool bagBool(const wxVariantHash& bag, const wxString& key, bool fallback)
{
    const wxVariant* v = bagEntry(bag, key);
    if (!v)
        return fallback;
    if (v->GetType() == "bool")
        return v->GetBool();
    if (v->GetType() == "long")
        return v->GetLong() != 0;
    if (v->GetType() == "string")
    {
        // Trimming and lowering let " TRUE " read as true, while a word such as "yes" falls
        // through to the fallback.
        const wxString text = v->GetString().Strip(wxString::both).Lower();
        if (text == "1" || text == "true")
            return true;
        if (text == "0" || text == "false")
            return false;
    }
    return fallback;
}

wxString bagString(const wxVariantHash& bag, const wxString& key)
{
    const wxVariant* v = bagEntry(bag, key);
    return v && v->GetType() == "string" ? v->GetString() : wxString();
}
} // namespace

BackgroundImageSettings::BackgroundImageSettings(const wxString& fileName, long posType, long align)
    : m_fileName(fileName), m_posType(posType), m_align(align)
{
}

// The position number is not checked here: an unknown one such as 9 is kept, and RefreshImage then
// fits no picture for it.
BackgroundImageSettings::BackgroundImageSettings(const wxVariantHash& bag)
    : m_fileName(bagString(bag, "filename")), m_posType(bagLong(bag, "position", Original)),
      m_align(bagLong(bag, "align", 0)), m_enabled(bagBool(bag, "enabled", true))
{
    const wxString color = bagString(bag, "color");
    if (!color.empty())
    {
        // Parsed into a local first, so text that is no colour leaves m_color null and GetColor
        // answers with the caller's fallback.
        wxColour parsed;
        if (parsed.Set(color))
            m_color = parsed;
    }
}

wxVariantHash BackgroundImageSettings::ToHash() const
{
    wxVariantHash bag;
    bag["filename"] = m_fileName;
    bag["position"] = m_posType;
    bag["align"] = m_align;
    bag["enabled"] = m_enabled;
    bag["color"] = m_color.IsOk() ? m_color.GetAsString(wxC2S_NAME | wxC2S_CSS_SYNTAX) : wxString();
    return bag;
}

bool BackgroundImageSettings::isOk() const
{
    return m_enabled && wxFileName::FileExists(m_fileName);
}

void BackgroundImageSettings::Init()
{
    // The table is filled once, on the first lookup; the lookups below call Init themselves, so
    // callers need not.
    if (!m_posTypes.empty())
        return;
    m_posTypes[Suit] = "Suit";
    m_posTypes[Fill] = "Fill";
    m_posTypes[Mosaic] = "Mosaic";
    m_posTypes[Stretch] = "Stretch";
    m_posTypes[Original] = "Original";
}

long BackgroundImageSettings::PosStringToType(const wxString& name)
{
    Init();
    for (const auto& entry : m_posTypes)
        if (entry.second == name)
            return entry.first;
    return -1;
}

wxString BackgroundImageSettings::PosTypeToString(long type)
{
    Init();
    auto it = m_posTypes.find(type);
    return it == m_posTypes.end() ? wxString("unknown") : it->second;
}

wxArrayString BackgroundImageSettings::GetPosTypeStrings()
{
    Init();
    wxArrayString names;
    // The map is ordered by number and the numbers run from 0 to 4, so a name's index in the array
    // equals its position type.
    for (const auto& entry : m_posTypes)
        names.Add(entry.second);
    return names;
}

void BackgroundImagePainterBase::UpdateBGImageSettings(const BackgroundImageSettings& settings)
{
    // m_decoded stays, so a change of position type or alignment alone refits the picture without
    // decoding the file again. Both derived pictures must go together, or GetBitmap would keep
    // returning the old one.
    m_settings = settings;
    m_fitted = wxImage();
    m_bitmap = wxBitmap();
}

void BackgroundImagePainterBase::RefreshImage(const wxSize& size)
{
    if (!m_settings.isOk())
        return;
    wxFileName name(m_settings.m_fileName);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE,
                   DirHelper::GetPath(DH_PROGRAM, true));
    const wxString path = name.GetFullPath();
    const wxDateTime modified = name.GetModificationTime();
    const wxULongLong bytes = name.GetSize();
    // Validity is tested before the times are compared, so the comparison meets two valid times
    // only. A file whose time cannot be read is decoded on every call.
    if (!m_decoded.IsOk() || path != m_decodedPath || !modified.IsValid() || !m_decodedTime.IsValid() ||
        modified != m_decodedTime || bytes != m_decodedSize)
    {
        // Dropped before loading, so after a failure the next call tries the file again instead of
        // taking the old picture for the new file.
        m_decoded = wxImage();
        // An undecodable file only leaves the page without a picture.
        wxLogNull quiet;
        wxImage loaded;
        if (!loaded.LoadFile(path, wxBITMAP_TYPE_ANY) || !loaded.IsOk())
            return;
        m_decoded = loaded;
        m_decodedPath = path;
        m_decodedTime = modified;
        m_decodedSize = bytes;
    }
    const wxImage& image = m_decoded;
    // The fitted picture stays an image: slices for the items are cut from it, and the screen bitmap is
    // made only when the carrier paints (cutting from a bitmap made just now costs the toolkit a copy of
    // the whole page per slice).
    auto setFitted = [this](const wxImage& fitted) {
        m_fitted = fitted;
        // GetBitmap rebuilds the screen bitmap only when it is empty, so it has to be cleared
        // whenever the fitted image changes.
        m_bitmap = wxBitmap();
    };
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const long double ratio = static_cast<long double>(w) / h;
    const int W = size.GetWidth();
    const int H = size.GetHeight();

    // Scaling or creating a bitmap of no pixels is refused by the framework: such an area gets nothing.
    auto scaled = [&](long double width, long double height) {
        const long sw = static_cast<long>(std::trunc(width));
        const long sh = static_cast<long>(std::trunc(height));
        if (sw < 1 || sh < 1)
            return;
        setFitted(image.Scale(static_cast<int>(sw), static_cast<int>(sh), wxIMAGE_QUALITY_NORMAL));
    };

    switch (m_settings.m_posType)
    {
    // Fits the width and keeps the proportions: a 200 × 100 picture in an area 300 wide becomes
    // 300 × 150, whatever the area's height.
    case BackgroundImageSettings::Suit:
        scaled(W, W / ratio);
        break;
    // Fits the height and keeps the proportions: the same 200 × 100 picture in an area 300 high
    // becomes 600 × 300, and may be wider or narrower than the area.
    case BackgroundImageSettings::Fill:
        scaled(ratio * H, H);
        break;
    case BackgroundImageSettings::Mosaic: {
        if (W < 1 || H < 1)
            return;
        // Rounded up so that the tiles reach the far edge: W = 250 and w = 100 give (250 + 99) /
        // 100 = 3 columns. The third starts at 200, and Paste cuts off what lies beyond the edge.
        const int columns = (W + w - 1) / w;
        const int rows = (H + h - 1) / h;
        wxImage tiled(W, H);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                tiled.Paste(image, c * w, r * h);
        setFitted(tiled);
        break;
    }
    case BackgroundImageSettings::Stretch:
        scaled(W, H);
        break;
    case BackgroundImageSettings::Original:
        setFitted(image);
        break;
    default:
        break;
    }
}

wxPoint BackgroundImagePainterBase::CalcPosition(const wxSize& dcSize, const wxSize& virtualSize,
                                                 const wxPoint& scroll)
{
    // On each axis the larger of device and virtual size counts: a device of 800 × 600 with a
    // virtual size of 800 × 1500 gives 800 × 1500.
    wxSize area = dcSize;
    if (virtualSize != wxDefaultSize)
        area = wxSize(std::max(dcSize.x, virtualSize.x), std::max(dcSize.y, virtualSize.y));
    // Fits only when no picture is held; one fitted to an earlier area is used again, so a resize
    // needs its own call of RefreshImage.
    if (!m_fitted.IsOk())
        RefreshImage(area);
    if (!m_fitted.IsOk())
        return wxDefaultPosition;

    // The centre bit is tested before right or bottom and wins when both are set. In an area 800
    // wide, a picture of 200 is centred at 300 and right-aligned at 600; one of 1000 is centred at
    // -100.
    const long align = m_settings.m_align;
    int x = 0;
    if (align & wxALIGN_CENTER_HORIZONTAL)
        x = (area.x - m_fitted.GetWidth()) / 2;
    else if (align & wxALIGN_RIGHT)
        x = area.x - m_fitted.GetWidth();
    int y = 0;
    if (align & wxALIGN_CENTER_VERTICAL)
        y = (area.y - m_fitted.GetHeight()) / 2;
    else if (align & wxALIGN_BOTTOM)
        y = area.y - m_fitted.GetHeight();
    if (scroll != wxDefaultPosition)
    {
        x -= scroll.x;
        y -= scroll.y;
    }
    // Kept for GetSubBitmap, which must cut with the same scrolled offset at which the picture is
    // drawn.
    m_imageX = x;
    m_imageY = y;
    return wxPoint(x, y);
}

void BackgroundImagePainterBase::DoDrawImage(wxDC& dc, const wxSize& virtualSize, const wxPoint& scroll)
{
    // Has to come before the test below, because it may be the call that builds m_fitted.
    const wxPoint at = CalcPosition(dc.GetSize(), virtualSize, scroll);
    // The picture decides, not the offset: an image scrolled to (-1, -1) is still drawn.
    if (m_fitted.IsOk())
        dc.DrawBitmap(GetBitmap(), at.x, at.y, false);
}

wxBitmapPos BackgroundImagePainterBase::GetSubBitmap(const wxRect& rect) const
{
    // Without a fitted picture the rectangle is empty and intersects nothing, so the empty slice
    // is returned.
    const wxSize bitmapSize = m_fitted.IsOk() ? m_fitted.GetSize() : wxSize(0, 0);
    const wxRect image(m_imageX, m_imageY, bitmapSize.x, bitmapSize.y);
    if (!rect.Intersects(image))
        return wxBitmapPos();
    wxRect r = rect;
    // From here r is in picture coordinates. With the picture at (100, 50) and a child at (80, 60)
    // sized 200 × 100, r starts at (-20, 10); the cut below makes dx = 20, r.x = 0 and the width
    // 180, so the child draws its slice 20 pixels in.
    r.Offset(-m_imageX, -m_imageY);
    int dx = 0;
    int dy = 0;
    if (r.x < 0)
    {
        dx = -r.x;
        r.width -= dx;
        r.x = 0;
    }
    if (r.y < 0)
    {
        dy = -r.y;
        r.height -= dy;
        r.y = 0;
    }
    // Trims the overhang on the far side: a right edge of 549 against the picture's 499 takes 50
    // off the width. GetSubImage needs a rectangle lying wholly inside the image.
    if (rect.GetRight() > image.GetRight())
        r.width -= rect.GetRight() - image.GetRight();
    if (rect.GetBottom() > image.GetBottom())
        r.height -= rect.GetBottom() - image.GetBottom();
    if (r.width < 1 || r.height < 1)
        return wxBitmapPos();
    return wxBitmapPos(wxBitmap(m_fitted.GetSubImage(r)), dx, dy);
}

const wxBitmap& BackgroundImagePainterBase::GetBitmap() const
{
    // Converted on first use and cached, which is why m_bitmap is mutable. Without a fitted
    // picture the result is an invalid bitmap.
    if (!m_bitmap.IsOk() && m_fitted.IsOk())
        m_bitmap = wxBitmap(m_fitted);
    return m_bitmap;
}

wxColour BackgroundImagePainterBase::GetColor(const wxColour& fallback) const
{
    return m_settings.m_color.IsOk() ? m_settings.m_color : fallback;
}

void BackgroundImageChildrenBase::BackgroundImageChildrenInit(wxWindow* window)
{
    m_bgWindow = window;
    wxWindow* parent = window ? window->GetParent() : nullptr;
    // Replaces the painter given to the constructor, with null when the parent is no painter. The
    // cast goes sideways from the window to the mix-in, so it works only on a carrier class
    // deriving from both.
    m_painter = parent ? dynamic_cast<BackgroundImagePainterBase*>(parent) : nullptr;
}

bool BackgroundImageChildrenBase::IsBgImageOk() const
{
    // The painter's IsOk looks for the file on disk, so this runs a file check each time a slice
    // is asked for.
    return m_painter && m_bgWindow && m_painter->IsOk();
}

wxBitmapPos BackgroundImageChildrenBase::GetBackgroundImageSlice() const
{
    if (!IsBgImageOk())
        return wxBitmapPos();
    // The window's position is relative to its parent, the same coordinates in which the painter
    // keeps the picture's offset.
    return m_painter->GetSubBitmap(wxRect(m_bgWindow->GetPosition(), m_bgWindow->GetSize()));
}

void BackgroundImageChildrenBase::DrawBackgroundImage(wxDC& dc) const
{
    const wxBitmapPos slice = GetBackgroundImageSlice();
    if (slice.IsOk())
        dc.DrawBitmap(slice, slice.m_x, slice.m_y, false);
}

wxColour BackgroundImageChildrenBase::GetBgColor(const wxColour& fallback) const
{
    return m_painter ? m_painter->GetColor(fallback) : *wxBLACK;
}

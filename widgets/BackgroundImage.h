// Page backgrounds: the stored settings of a background picture, the carrier's painter mix-in that fits
// and draws it, and the dashboard item's mix-in that takes the slice of it lying under the item.
#pragma once

#include "common/wxVariantHash.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <map>

class wxDC;
class wxWindow;

class BackgroundImageSettings
{
public:
    enum
    {
        Suit = 0,
        Fill = 1,
        Mosaic = 2,
        Stretch = 3,
        Original = 4
    };

    BackgroundImageSettings() = default;
    BackgroundImageSettings(const wxString& fileName, long posType, long align);
    /// Each field from its key ("filename", "position", "align", "enabled", "color"); a missing key or a
    /// value of the wrong kind gives the default.
    explicit BackgroundImageSettings(const wxVariantHash& bag);
    virtual ~BackgroundImageSettings() = default;

    wxVariantHash ToHash() const;
    /// Enabled and the named file exists (the name tested as stored).
    bool isOk() const;

    /// The number of a position name (exact case), or -1.
    static long PosStringToType(const wxString& name);
    /// The name of a position number, or "unknown".
    static wxString PosTypeToString(long type);
    /// The five names in ascending number order.
    static wxArrayString GetPosTypeStrings();
    static void Init();

    wxString m_fileName;
    long m_posType = Original;
    /// Alignment bits: 0x0100 centre horizontally, 0x0200 right, 0x0400 bottom, 0x0800 centre vertically.
    long m_align = 0;
    bool m_enabled = true;
    /// The page colour; unset (the null colour) means the caller's own.
    wxColour m_color;

    static std::map<long, wxString> m_posTypes;
};

/// A bitmap with the offset at which the receiver draws it.
class wxBitmapPos : public wxBitmap
{
public:
    wxBitmapPos() = default;
    wxBitmapPos(const wxBitmap& bitmap, int x, int y) : wxBitmap(bitmap), m_x(x), m_y(y) {}
    ~wxBitmapPos() override = default;

    int m_x = 0;
    int m_y = 0;
};

/// Mix-in of a carrier window.
class BackgroundImagePainterBase
{
public:
    BackgroundImagePainterBase() = default;
    virtual ~BackgroundImagePainterBase() = default;

    /// Takes the settings and drops the fitted bitmap; the next CalcPosition builds it anew.
    void UpdateBGImageSettings(const BackgroundImageSettings& settings);
    bool IsOk() const { return m_settings.isOk(); }
    /// Builds the fitted bitmap for an area of `size`; unusable settings, an image that does not load or
    /// a fitted size below one pixel leave the bitmap as it was.
    void RefreshImage(const wxSize& size);
    /// The image offset for device size `dcSize`, virtual size `virtualSize` and scroll position `scroll`
    /// (each may be the default to leave it out); (-1, -1) when there is no bitmap.
    wxPoint CalcPosition(const wxSize& dcSize, const wxSize& virtualSize, const wxPoint& scroll);
    void DoDrawImage(wxDC& dc, const wxSize& virtualSize, const wxPoint& scroll);
    /// The part of the bitmap under `rect` (carrier coordinates) with its offset in the child.
    wxBitmapPos GetSubBitmap(const wxRect& rect) const;
    /// The settings colour when set, else `fallback`.
    wxColour GetColor(const wxColour& fallback) const;

    const BackgroundImageSettings& GetSettings() const { return m_settings; }
    /// The fitted picture as a screen bitmap, made on first use.
    const wxBitmap& GetBitmap() const;

protected:
    BackgroundImageSettings m_settings;
    /// The picture fitted to the carrier; slices are cut from it.
    wxImage m_fitted;
    mutable wxBitmap m_bitmap;
    int m_imageX = 0;
    int m_imageY = 0;

private:
    /// The decoded picture, kept so that a resize refits it without reading and decoding the file again;
    /// a changed name, time or size of the file reads it anew.
    wxImage m_decoded;
    wxString m_decodedPath;
    wxDateTime m_decodedTime;
    wxULongLong m_decodedSize;
};

/// Mix-in of a dashboard item.
class BackgroundImageChildrenBase
{
public:
    explicit BackgroundImageChildrenBase(BackgroundImagePainterBase* painter) : m_painter(painter) {}
    virtual ~BackgroundImageChildrenBase() = default;

    /// Stores the item's window and takes its parent as painter when the parent is one.
    void BackgroundImageChildrenInit(wxWindow* window);
    bool IsBgImageOk() const;
    /// The slice of the background under the item; the empty slice without a usable background.
    wxBitmapPos GetBackgroundImageSlice() const;
    void DrawBackgroundImage(wxDC& dc) const;
    /// The painter's colour for `fallback`; black without a painter.
    wxColour GetBgColor(const wxColour& fallback) const;

protected:
    wxWindow* m_bgWindow = nullptr;
    BackgroundImagePainterBase* m_painter;
};

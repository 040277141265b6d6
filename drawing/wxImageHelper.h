// Pixel helpers on images with an optional alpha channel (luminance shift, one-colour silhouettes,
// straight-alpha compositing of layers, the greyed look of disabled buttons), the layer list they take,
// the list of bitmaps and the bitmap type names of the description files.
#pragma once

#include "common/Containers.h"

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dynarray.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/list.h>
#include <wx/string.h>

/// An image whose top-left pixel lands at `position` on the target.
class wxImagePosition
{
public:
    wxImagePosition() = default;
    wxImagePosition(const wxImage& image, const wxPoint& position) : image(image), position(position) {}
    virtual ~wxImagePosition() = default;

    wxImage image;
    wxPoint position;
};

WX_DECLARE_OBJARRAY(wxImagePosition, wxImagePositionArray);

/// Deletes the bitmaps it holds once DeleteContents(true) is set.
WX_DECLARE_LIST(wxBitmap, wxBitmapList);

class wxImageHelper
{
public:
    wxImageHelper() = delete;

    /// Shifts the HSL luminance of every pixel that is not fully transparent; false for an image
    /// without pixels.
    static bool ShiftLuminance(wxImage& image, double delta);
    /// The image's alpha as a flat silhouette: `colour` where alpha reaches `threshold`, black below.
    /// An image without alpha comes back as it is.
    static wxImage AlphaMask(const wxImage& image, const wxColour& colour, unsigned char threshold);
    /// Composites the layers in order (later ones on top) with the straight-alpha "over" operator;
    /// the target gains an alpha channel. False only for an invalid target.
    static bool MergeImages(wxImage& target, const wxImagePositionArray& layers);
    static bool MergeImage(wxImage& target, const wxImage& image, const wxPoint& position);
    /// The silhouette in `colour` with a lighter copy one pixel right and down behind it, on a canvas
    /// one pixel wider and higher than the image.
    static wxImage CreateDisabledImage(const wxImage& image, const wxColour& colour, unsigned char threshold);
};

/// The framework's bitmap type names, as the description files write them, to bitmap types.
class wxBitmapTypeHelper
{
public:
    wxBitmapTypeHelper() = delete;

    static void Init();
    /// Case-sensitive; a name not in the table gives wxBITMAP_TYPE_INVALID and is not added.
    static wxBitmapType getType(const wxString& name);

    static String2IntHash m_hash;
};

// The pictures of the open dialog, served by art id ("FO_...") from the PNG files of the icons folder and
// scaled to the size each caller asks for; the folder box that draws a picture and an indented text.
#pragma once
#include "common/ui/wxBitmapRefArray.h"

#include <wx/artprov.h>
#include <wx/odcombo.h>

#include <map>

class FileOpenArtProvider : public wxArtProvider
{
public:
    FileOpenArtProvider();
    /// The picture file behind an art id; empty for ids that are not the dialog's.
    static wxString FileOf(const wxString& id);

protected:
    wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient& client, const wxSize& size) override;

private:
    std::map<wxString, wxBitmap> m_pictures;
};

/// The art client every picture of the open dialog is asked with.
extern const char* const FO_ART_CLIENT;

class OwnBitmapComboBox : public wxOwnerDrawnComboBox
{
public:
    using wxOwnerDrawnComboBox::wxOwnerDrawnComboBox;

    /// One picture per item, in item order.
    wxBitmapRefArray m_bitmaps;
    /// Items indented by 8 pixels times their position in this list.
    wxArrayInt m_indentItems;

    /// The x offset of an item's text in the drop-down list (also used by the tests).
    int ItemIndent(int item, bool closedField) const;

    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override { return 20; }
    wxCoord OnMeasureItemWidth(size_t item) const override { return -1; }
};

#include "filebrowser/ui/FileOpenArtProvider.h"

#include "common/DirHelper.h"

#include <wx/dc.h>
#include <wx/image.h>

const char* const FO_ART_CLIENT = "wxART_OTHER_C";

namespace {
const struct
{
    const char* id;
    const char* file;
} kPictures[] = {
    {"FO_FOLDER_ICON", "icon_folder.png"},   {"FO_GO_UP_ICON", "icon_parent_folder.png"},
    {"FO_QUOR_FILE", "default.png"},         {"FO_QUOR_CFG", "icon_nfile.png"},
    {"FO_ICON_UP", "icon_up.png"},           {"FO_ICON_DOWN", "icon_down.png"},
    {"FO_ICON_ANALYZE", "icon_analyze.png"}, {"FO_ICON_SEARCH", "icon_search.png"},
    {"FO_ICON_MAGNIFY", "icon-search.png"},  {"FO_ICON_GPS", "icon_compass.png"},
    {"FO_ICON_SAT", "icon_sat2.png"},        {"FO_RENAME_FILE", "calendar_32.png"},
    {"FO_ICON_CLEAN", "icon_broom.png"},
};
} // namespace

FileOpenArtProvider::FileOpenArtProvider()
{
    wxInitAllImageHandlers();
    const wxString folder = DirHelper::GetPath(DH_ICONS, true);
    for (const auto& picture : kPictures)
    {
        wxBitmap bitmap;
        const wxString file = folder + picture.file;
        if (wxFileExists(file))
            bitmap.LoadFile(file, wxBITMAP_TYPE_PNG);
        m_pictures[picture.id] = bitmap;
    }
}

wxString FileOpenArtProvider::FileOf(const wxString& id)
{
    for (const auto& picture : kPictures)
        if (id == picture.id)
            return picture.file;
    return wxString();
}

wxBitmap FileOpenArtProvider::CreateBitmap(const wxArtID& id, const wxArtClient&, const wxSize& size)
{
    const auto found = m_pictures.find(id);
    if (found == m_pictures.end() || !found->second.IsOk())
        return wxNullBitmap;
    const wxBitmap& picture = found->second;
    if (size == wxDefaultSize || (picture.GetWidth() == size.x && picture.GetHeight() == size.y))
        return picture;
    return wxBitmap(picture.ConvertToImage().Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
}

int OwnBitmapComboBox::ItemIndent(int item, bool closedField) const
{
    if (closedField)
        return 0;
    const int position = m_indentItems.Index(item);
    return position == wxNOT_FOUND ? 0 : 8 * position;
}

void OwnBitmapComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    if (item == wxNOT_FOUND)
        return;
    const int indent = ItemIndent(item, (flags & wxODCB_PAINTING_CONTROL) != 0);
    if (item < static_cast<int>(m_bitmaps.GetCount()) && m_bitmaps[item].IsOk())
        dc.DrawBitmap(m_bitmaps[item], rect.x + indent + 2, rect.y, true);
    dc.DrawText(GetString(item), rect.x + indent + 20,
                rect.y + (rect.height / 2 - dc.GetCharHeight()) / 2 + 2);
}

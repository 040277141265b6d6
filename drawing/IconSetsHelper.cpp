/*
 * Finds toolbar icons by joining the folder name of a set, the pixel size and the file name of an
 * icon into the path of a PNG file. Two static tables supply the names, and GetIconPath answers
 * with an empty text when a number is not in them or the file is absent. The image and bitmap
 * getters turn that empty text into placeholder art. Init has to run first: with empty tables each
 * lookup ends in the placeholder and SetDefaultSet refuses every set.
 */
#include "drawing/IconSetsHelper.h"

#include "common/DirHelper.h"

#include <wx/artprov.h>
#include <wx/filename.h>

Int2StringHash IconSetsHelper::m_setsDirname;
Int2StringHash IconSetsHelper::m_iconsFilename;
IconSetsType IconSetsHelper::m_defaultIconSet = ICONSET_GRAVEN_BLACK;

namespace {
wxBitmap missingArt(IconSetSize size)
{
    return wxArtProvider::GetBitmap(wxART_MISSING_IMAGE, wxART_OTHER, wxSize(size, size));
}
} // namespace

void IconSetsHelper::Init()
{
    m_setsDirname[ICONSET_GRAVEN_BLACK] = "graven-black";
    m_setsDirname[ICONSET_GRAVEN_GREY] = "graven-grey";
    m_setsDirname[ICONSET_RAISED_WHITE] = "raised-white";

    m_iconsFilename[ICONSET_ICON_REFRESH] = "refresh";
    m_iconsFilename[ICONSET_ICON_LEFT] = "left";
    m_iconsFilename[ICONSET_ICON_RIGHT] = "right";
    m_iconsFilename[ICONSET_ICON_HOME] = "home";
    m_iconsFilename[ICONSET_ICON_SEARCH] = "search";
    m_iconsFilename[ICONSET_ICON_FOLDER] = "folder";
    m_iconsFilename[ICONSET_ICON_X] = "x";
    m_iconsFilename[ICONSET_ICON_RECYCLE_EMPTY] = "recycle-empty";

    // Running Init again drops a set chosen through SetDefaultSet, so that choice has to come
    // after it.
    m_defaultIconSet = ICONSET_GRAVEN_BLACK;
}

bool IconSetsHelper::SetDefaultSet(IconSetsType set)
{
    if (m_setsDirname.find(set) == m_setsDirname.end())
        return false;
    m_defaultIconSet = set;
    return true;
}

wxString IconSetsHelper::GetIconPath(IconSetsType set, IconSetIconName name, IconSetSize size)
{
    // Looked up with find, because operator[] would insert an empty entry for an unknown number,
    // and SetDefaultSet would then accept that number as a set.
    const auto folder = m_setsDirname.find(set);
    const auto file = m_iconsFilename.find(name);
    if (folder == m_setsDirname.end() || file == m_iconsFilename.end())
        return wxString();
    const wxString separ = DirHelper::Separ();
    // Set 0, icon 3 and size 16 give "sets/graven-black/16/home.png" below the icons folder.
    const wxString path = DirHelper::GetPath(DH_ICONS, true) + "sets" + separ + folder->second + separ +
                          wxString::Format("%i", static_cast<int>(size)) + separ + file->second + ".png";
    return wxFileName::FileExists(path) ? path : wxString();
}

wxImage IconSetsHelper::GetImage(IconSetsType set, IconSetIconName name, IconSetSize size)
{
    const wxString path = GetIconPath(set, name, size);
    if (path.empty())
        return missingArt(size).ConvertToImage();
    return wxImage(path, wxBITMAP_TYPE_PNG);
}

wxBitmap IconSetsHelper::GetBitmap(IconSetsType set, IconSetIconName name, IconSetSize size)
{
    const wxString path = GetIconPath(set, name, size);
    if (path.empty())
        return missingArt(size);
    return wxBitmap(path, wxBITMAP_TYPE_PNG);
}

wxImage IconSetsHelper::GetImage(IconSetIconName name, IconSetSize size)
{
    return GetImage(m_defaultIconSet, name, size);
}

wxBitmap IconSetsHelper::GetBitmap(IconSetIconName name, IconSetSize size)
{
    return GetBitmap(m_defaultIconSet, name, size);
}

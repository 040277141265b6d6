// Toolbar icons shared by dialogs and tool panels, in interchangeable sets: the same icon names in several
// looks and sizes, each set in its own folder under the icons folder ("sets/<set>/<size>/<name>.png").
#pragma once

#include "common/Containers.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

// Set, icon and size numbers come from settings files too: a number outside its list is checked where it
// is used, and is a value of its type.
enum IconSetsType : int
{
    ICONSET_GRAVEN_BLACK = 0,
    ICONSET_GRAVEN_GREY = 1,
    ICONSET_RAISED_WHITE = 2
};

enum IconSetIconName : int
{
    ICONSET_ICON_REFRESH = 0,
    ICONSET_ICON_LEFT = 1,
    ICONSET_ICON_RIGHT = 2,
    ICONSET_ICON_HOME = 3,
    ICONSET_ICON_SEARCH = 4,
    ICONSET_ICON_FOLDER = 5,
    ICONSET_ICON_X = 6,
    ICONSET_ICON_RECYCLE_EMPTY = 7
};

/// Width and height in pixels, which is also the name of the size folder.
enum IconSetSize : int
{
    ICONSET_SIZE_16 = 16
};

class IconSetsHelper
{
public:
    IconSetsHelper() = delete;

    /// Fills the set and icon tables; the default set becomes 0.
    static void Init();
    /// False, keeping the default, for a set not in the table.
    static bool SetDefaultSet(IconSetsType set);

    /// Empty when the set or icon is unknown or the file does not exist.
    static wxString GetIconPath(IconSetsType set, IconSetIconName name, IconSetSize size);
    /// The icon file, read on every call; the missing-image art at size x size when there is none.
    static wxImage GetImage(IconSetsType set, IconSetIconName name, IconSetSize size);
    static wxBitmap GetBitmap(IconSetsType set, IconSetIconName name, IconSetSize size);
    static wxImage GetImage(IconSetIconName name, IconSetSize size);
    static wxBitmap GetBitmap(IconSetIconName name, IconSetSize size);

    static Int2StringHash m_setsDirname;
    static Int2StringHash m_iconsFilename;
    static IconSetsType m_defaultIconSet;
};

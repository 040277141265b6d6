#include "common/ui/wxBitmapRefArray.h"

#include <wx/arrimpl.cpp>

WX_DEFINE_OBJARRAY(wxBitmapRefArray);

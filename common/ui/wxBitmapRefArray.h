// wxBitmapRefArray: a list of bitmaps that owns copies of them (combo boxes and radio boxes keep their
// item pictures in one).
#pragma once
#include <wx/bitmap.h>
#include <wx/dynarray.h>

WX_DECLARE_OBJARRAY(wxBitmap, wxBitmapRefArray);

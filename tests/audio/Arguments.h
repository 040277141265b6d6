// The seven argument texts of a WAV file, as the dialog passes them (the first is empty).
#pragma once
#include <wx/arrstr.h>

#include <initializer_list>

inline wxArrayString wavArguments(std::initializer_list<const char*> words)
{
    wxArrayString list;
    list.Add("");
    for (const char* w : words)
        list.Add(w);
    return list;
}

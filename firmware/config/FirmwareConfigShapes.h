// The shapes of a description's symbols that the configuration loader and its judge both go by: a
// header value of one byte, a table of 16- or 32-bit values, the axes a map is fitted by.
#pragma once

#include "data/symbols/Symbol.h"
#include "firmware/config/FirmwareConfigLoader.h"

#include <wx/arrstr.h>
#include <wx/string.h>

namespace configshapes {
inline bool isPlainScalar(const Symbol& symbol)
{
    return symbol.m_expr.empty() && symbol.m_bitLo == -1 && symbol.m_order == 0;
}

// A table of 16- or 32-bit values: the file holds several bytes per column, so neither its size nor its
// cells compare with the byte tables the fitting resamples.
inline bool isWide(const Symbol& symbol)
{
    return symbol.m_order != 0 && symbol.elementSize() > 1;
}

// The first of the candidate names that `exists` accepts; empty when none does.
template <class Exists> wxString firstAxisName(const wxString& map, bool x, Exists exists)
{
    wxArrayString candidates;
    candidates.Add(map + (x ? "_r" : "_k"));
    if (x && (map == "y" || map == "b"))
        candidates.Add("n_r");
    if (!x && map == "y")
        candidates.Add("n_k");
    if (FirmwareConfigLoader::hasRpmKpaHeader(map))
        candidates.Add(x ? "r" : "k");
    for (const wxString& name : candidates)
        if (exists(name))
            return name;
    return wxString();
}
} // namespace configshapes

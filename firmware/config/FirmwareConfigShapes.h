// The shapes of a description's symbols that the configuration loader and its judge both go by: a
// header value of one byte, a table of 16- or 32-bit values, the axes a map is fitted by, the bits a value
// takes.
#pragma once

#include "data/symbols/Symbol.h"
#include "firmware/config/FirmwareConfigLoader.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <algorithm>
#include <limits>
#include <map>
#include <utility>
#include <vector>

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

// The names a map's axis is looked up by along its columns (x) or its rows, in order: its own, then the
// common ones it may borrow.
inline wxArrayString axisCandidates(const wxString& map, bool x)
{
    wxArrayString candidates;
    candidates.Add(map + (x ? "_r" : "_k"));
    if (x && (map == "y" || map == "b"))
        candidates.Add("n_r");
    if (!x && map == "y")
        candidates.Add("n_k");
    if (FirmwareConfigLoader::hasRpmKpaHeader(map))
        candidates.Add(x ? "r" : "k");
    return candidates;
}

// The first of the candidate names that `exists` accepts; empty when none does.
template <class Exists> wxString firstAxisName(const wxString& map, bool x, Exists exists)
{
    for (const wxString& name : axisCandidates(map, x))
        if (exists(name))
            return name;
    return wxString();
}

// The axis a map of `cells` columns (x) or rows is fitted by: the first candidate with a bin for each of
// them (`bins` counts a name's bins, -1 for one the file has not). A curve resampled from a longer axis
// would take cells the file never gave, and bins written for a map of another width would place its
// cells by another map's bins. A map's own axis is never passed over for a borrowed one: of another
// size, it leaves the map without an axis. Empty when none fits.
template <class Bins> wxString fittingAxisName(const wxString& map, bool x, long cells, Bins bins)
{
    const wxString own = map + (x ? "_r" : "_k");
    for (const wxString& name : axisCandidates(map, x))
    {
        const long count = bins(name);
        if (count >= 0 && count == cells)
            return name;
        if (count >= 0 && name == own)
            return wxString();
    }
    return wxString();
}
/// The bits `symbol` takes in the configuration's pages, (page, offset) to the bits of that byte: a bit
/// field its field's bits, any other value every bit of its bytes. Empty for a symbol of no bytes (an
/// expression, no offset).
inline std::map<std::pair<int, int>, unsigned char> valueBits(const Symbol& symbol)
{
    std::map<std::pair<int, int>, unsigned char> bits;
    if (symbol.m_offset < 0 || !symbol.m_expr.empty())
        return bits;
    if (symbol.m_bitLo != -1)
    {
        // The field's bits are those its largest value sets, wherever its type lays them.
        std::vector<unsigned char> own(size_t(symbol.m_offset) + size_t(std::max(1, symbol.m_sizeOf)), 0);
        if (symbol.writeValue(std::numeric_limits<double>::max(), own.data(), own.size()))
            for (size_t at = size_t(symbol.m_offset); at < own.size(); ++at)
                if (own[at] != 0)
                    bits[{symbol.m_pageNo, int(at)}] |= own[at];
        return bits;
    }
    for (long i = 0; i < symbol.pageBytes(); ++i)
        bits[{symbol.m_pageNo, symbol.m_offset + static_cast<int>(i)}] = 0xFF;
    return bits;
}
} // namespace configshapes

// What the configuration image and the MSQ writer need of the ECU description's page layout: which
// pages and offsets a table or configuration block packet fills, and the ordered list of pages.
#pragma once
#include <wx/dynarray.h>

class PageLayoutIF
{
public:
    virtual ~PageLayoutIF() = default;
    /// Image pages a described item lies on: type 5 by table id, types 13 and 14 by block id.
    virtual wxArrayInt getPages(int type, int id) const = 0;
    /// Start offset of the item in its page, -1 when there is none.
    virtual int getOffset(int type, int id) const = 0;
    /// Page number at a position of the list of non-EEPROM pages, -1 outside it.
    virtual int getPageNumber(int index) const = 0;
    /// Number of described pages of a kind: 0 memory pages, 1 EEPROM pages, 2 all pages.
    virtual int getPageCount(int kind) const = 0;
};

// Shared pieces of the configuration tests: a page layout with fixed answers, a symbol table that owns
// its symbols, and builders of ECU page packets.
#pragma once
#include "comm/packets/VEZAPacket.h"
#include "data/PageLayout.h"
#include "data/symbols/Symbol.h"

#include <wx/app.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class FakeLayout : public PageLayoutIF
{
public:
    wxArrayInt getPages(int type, int id) const override
    {
        wxArrayInt out;
        auto it = pages.find({type, id});
        if (it != pages.end())
            for (int page : it->second)
                out.Add(page);
        return out;
    }
    int getOffset(int type, int id) const override
    {
        auto it = offsets.find({type, id});
        return it == offsets.end() ? -1 : it->second;
    }
    int getPageNumber(int index) const override
    {
        return index >= 0 && index < static_cast<int>(pageList.size()) ? pageList[index] : -1;
    }
    int getPageCount(int kind) const override { return static_cast<int>(pageList.size()); }

    std::map<std::pair<int, int>, std::vector<int>> pages;
    std::map<std::pair<int, int>, int> offsets;
    std::vector<int> pageList;
};

/// Symbols by name; the table points into the owned symbols.
class Symbols
{
public:
    Symbol& scalar(const wxString& name, int page, int offset, int size = 1, bool isSigned = false)
    {
        Symbol& s = add(name);
        s.setBasic(name, "", true, page, offset);
        s.setType(isSigned, size, false);
        return s;
    }
    Symbol& array(const wxString& name, int page, int offset, int cols, int rows)
    {
        Symbol& s = add(name);
        s.setBasic(name, "", true, page, offset);
        s.setArray(true, rows == 1 ? 1 : 2, cols, rows);
        return s;
    }
    Symbol& bits(const wxString& name, int page, int offset, int lo, int hi, int size = 1)
    {
        Symbol& s = scalar(name, page, offset, size);
        s.setBit(lo, hi, 0, wxArrayString());
        return s;
    }
    Symbol& computed(const wxString& name, const wxString& expr)
    {
        Symbol& s = add(name);
        s.setExpr(name, expr);
        return s;
    }

    SymbolTable table;

private:
    Symbol& add(const wxString& name)
    {
        m_owned.push_back(std::make_unique<Symbol>());
        m_owned.back()->setName(name);
        table[name] = m_owned.back().get();
        return *m_owned.back();
    }
    std::vector<std::unique_ptr<Symbol>> m_owned;
};

inline VEZAPacket makePacket(int type, const std::vector<unsigned char>& payload)
{
    return VEZAPacket(0, static_cast<unsigned char>(type), static_cast<unsigned char>(payload.size()),
                      payload.empty() ? nullptr : payload.data(), 0);
}

/// Delivers every event posted so far (the managers' refreshes).
inline void deliverPendingEvents()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        for (int i = 0; i < 100 && app->HasPendingEvents(); ++i)
            app->ProcessPendingEvents();
}

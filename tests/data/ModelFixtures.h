// Shared pieces of the configuration tests: a symbol table that owns its symbols, builders of ECU page
// packets and the delivery of posted refreshes.
#pragma once
#include "comm/packets/VEZAPacket.h"
#include "data/symbols/Symbol.h"

#include <wx/app.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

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

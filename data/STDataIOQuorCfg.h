// The writer of the configuration text format (".quorcfg"): header, header scalars, the configuration
// tables with their axes, the EEPROM area, and page lines for the bytes of every other item of the
// description's pages, all as hexadecimal bytes of a configuration image.
#pragma once
#include "data/symbols/Symbol.h"

#include <wx/stream.h>

#include <map>
#include <vector>
#include <wx/string.h>

class STDataModelBase;
class SymbolMgr;

class STDataIOQuorCfg
{
public:
    /// The model is read only and not owned.
    explicit STDataIOQuorCfg(STDataModelBase* model) : m_model(model) {}
    virtual ~STDataIOQuorCfg() = default;

    /// Writes the file in one piece beside the target and renames it over; false (old file kept, the
    /// reason logged and in getError()) when any step fails.
    bool saveTo(const wxString& header, const SymbolArray& scalars, SymbolMgr* symbols,
                const wxString& fileName, bool rawLambda);
    const wxString& getError() const { return m_error; }
    /// False when a line could not be converted or was not written completely; the other lines are
    /// still written.
    bool saveTo(const wxString& header, const SymbolArray& scalars, SymbolMgr* symbols, wxOutputStream& out,
                bool rawLambda);

    /// Writes the text in the given encoding; true when every byte was written.
    static bool writeStringToStream(const wxString& text, wxOutputStream& out, const wxMBConv& conv);
    /// The byte written for a lambda table byte when the table is not kept raw.
    static unsigned char convertLambda(unsigned char value);
    /// The key of a page line: the bytes of page `page` from `offset` on, for items no named line holds.
    static wxString pageLineName(int page, int offset);
    /// The most bytes one page line holds.
    static constexpr int PageLineBytes = 16;

private:
    wxString scalarName(const wxString& name) const;
    wxString rowText(const Symbol& symbol, int row, bool lambda) const;
    void appendLines(wxArrayString& lines, const wxString& header, const SymbolArray& scalars,
                     SymbolMgr* symbols);
    /// The page lines of every byte of the description's constants that `covered` does not mark.
    void appendPageLines(wxArrayString& lines, SymbolMgr& symbols,
                         const std::map<int, std::vector<bool>>& covered);

    STDataModelBase* m_model;
    bool m_rawLambda = false;
    wxString m_error;
};

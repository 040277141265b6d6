// The writer of the configuration text format (".quorcfg"): header, header scalars, the configuration
// tables with their axes, and the EEPROM area, all as hexadecimal bytes of a configuration image.
#pragma once
#include "data/symbols/Symbol.h"

#include <wx/stream.h>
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

private:
    wxString scalarName(const wxString& name) const;
    wxString rowText(const Symbol& symbol, int row, bool lambda) const;
    void appendLines(wxArrayString& lines, const wxString& header, const SymbolArray& scalars,
                     SymbolMgr* symbols);

    STDataModelBase* m_model;
    bool m_rawLambda = false;
    wxString m_error;
};

// Six analog inputs of the ECU carry a sensor whose kind and unit system the user picks; the choice lives
// in two configuration values per channel. This service maps such a channel's realtime symbol to the
// gauge descriptor named after that choice, and writes a picked descriptor back into the ECU.
#pragma once

#include <wx/arrstr.h>
#include <wx/object.h>
#include <wx/string.h>

class Symbol;
class STDataMgrBase;

/// Registered in the process-wide context under "IPredefinedSymbolHelper"; every answer is a no.
class IPredefinedSymbolHelper : public wxObject
{
public:
    ~IPredefinedSymbolHelper() override = default;

    virtual bool isPredefinedSymbol(const wxString& symbol) { return false; }
    virtual wxString getDescriptorName(const wxString& symbol) { return wxString(); }
    virtual bool saveDescriptorName(const wxString& symbol, const wxString& descriptor) { return false; }

    wxDECLARE_DYNAMIC_CLASS(IPredefinedSymbolHelper);
};

class PredefinedSymbolHelper : public IPredefinedSymbolHelper
{
public:
    PredefinedSymbolHelper();

    /// True for the whole name mcp3208_ch<channel>_pre of channels 0, 1, 2, 5, 6 and 7.
    bool isPredefinedSymbol(const wxString& symbol) override;
    /// Sensor kind name, a blank and unit system name, read from the channel's two configuration
    /// values; empty unless both values are there and name an entry.
    wxString getDescriptorName(const wxString& symbol) override;
    /// Writes the kind and unit indexes of "<kind> <unit>" to the channel's values and burns them:
    /// write, write, burn. False (nothing written) for a name or channel that does not fit.
    bool saveDescriptorName(const wxString& symbol, const wxString& descriptor) override;

    /// "adc<channel>_type" and "adc<channel>_ms" of a predefined symbol; empty otherwise.
    wxString getDescSymbolName(const wxString& symbol);
    wxString getDescUnitSymbolName(const wxString& symbol);
    /// The symbol in the process-wide ECU description, or null.
    Symbol* getSymbol(const wxString& name);
    /// Empty outside the lists.
    wxString getDescriptorNameByIdx(int index);
    wxString getDescriptorUnitIdx(int index);

    wxArrayString m_descriptorNames;
    wxArrayString m_unitNames;

private:
    wxString channelOf(const wxString& symbol) const;
    static STDataMgrBase* dataMgr();
    /// The stored value truncated toward zero; -1 when it is no usable number.
    static int readIndex(STDataMgrBase& mgr, const Symbol& symbol);

    wxDECLARE_DYNAMIC_CLASS(PredefinedSymbolHelper);
};

// The read-only output database "outputchannels.s3db" of the configuration folder: the output functions
// a configuration assigns, the output types the ECU knows and the ignition output map.
#pragma once

#include <wx/string.h>

#include <vector>

/// The configuration symbol that holds one output function's code, and the name shown for it.
class dbsymbol
{
public:
    wxString name;
    wxString fullname;
    wxString dualsymbol;
};

/// One output symbol whose value is taken from another symbol when that one exists.
extern const wxString strAudiHallScope;
extern const wxString strIsAudiHallScopeFlag;

/// Static access to one shared read-only connection, opened on first use.
class OutputChannelSQL
{
public:
    OutputChannelSQL() = delete;

    static const wxString FileName;

    /// The output records in ascending "s_order"; with `activeOnly` only those whose "s_order" is above
    /// -1. A database error ends the list early (empty at worst).
    static std::vector<dbsymbol> getSymbols(bool activeOnly);
    /// False above 255; true for type 15 (disabled); else whether the low four bits are a known type.
    static bool isValidType(int code);
    /// The type and channel of the ignition map row for `value` in single or dual mode; false when there
    /// is none or the database cannot be read.
    static bool getIgnitionMapping(bool dual, unsigned char value, unsigned char& type,
                                   unsigned char& channel);
    /// Closes the connection and forgets the known types, so the next use opens the file afresh.
    static void close();
};

// The reader of the output channel database "outputchannels.s3db": output types, their pins, the output
// symbols, the injector group pins and the ignition output maps, behind one process-wide read-only
// connection.
#pragma once
#include <wx/dynarray.h>
#include <wx/object.h>
#include <wx/string.h>

#include <bitset>
#include <memory>
#include <vector>

class wxSQLite3Database;

/// Texts every choice list of outputs shares.
extern const wxString str_invalid_value;
extern const wxString str_disabled_value;
extern const wxString str_conflict_value;

/// What one output code drives: bits 0-3 the type id (15 disabled, 14 the AIM output), bits 4-6 the channel.
class OutputType : public wxObject
{
public:
    OutputType() = default;
    OutputType(const OutputType&) = default;
    OutputType& operator=(const OutputType&) = default;
    ~OutputType() override = default;

    int m_code = 0;
    wxString m_pin;
    wxString m_current;
    int m_connectorType = 0;
    wxString m_name;
    wxString m_title;
    wxString m_type;
};

/// One row of table `symbols`: a configuration symbol holding an output code.
class dbsymbol : public wxObject
{
public:
    ~dbsymbol() override = default;
    wxString m_name;
    wxString m_fullname;
    /// The symbol holding this output's dual setting; empty when it has none.
    wxString m_dualsymbol;
};

using dbsymbolArray = std::vector<std::unique_ptr<dbsymbol>>;

/// One output symbol whose value is taken from another symbol when that one exists.
extern const wxString strAudiHallScope;
extern const wxString strIsAudiHallScopeFlag;

/// Static-only reader. The file is shipped with the program and never changed by it: it is opened read-only,
/// and every query catches its SQLite errors (logged once per message) and answers as if no row matched.
class OutputChannelSQL
{
public:
    OutputChannelSQL() = default;
    virtual ~OutputChannelSQL() = default;

    static const wxString s_dbFilename;

    /// Opens the file of the configuration folder once; false while it is missing or unreadable (reported
    /// once per path, retried on the next call).
    static bool openDB();
    /// Closes the connection and forgets the loaded types, so the next call opens the file again.
    static void closeDB();
    static bool isOpen();
    /// Builds a database file from SQL text (the seed script that ships with the program); the file
    /// appears complete or not at all. False with the reason logged on any failure.
    static bool buildFromSql(const wxString& dbPath, const wxString& sqlText);

    /// The rows of `symbols` in ascending s_order; with the flag only those with s_order above -1.
    static dbsymbolArray getSymbols(bool listedOnly);
    /// The record of a code, or null when its type id has no row; type 15 is the disabled record.
    static std::unique_ptr<OutputType> getOutputType(unsigned char code);
    /// The pin of the code's type and channel (bit 7 ignored); empty when no row matches.
    static wxString getPin(unsigned char code);
    static bool isAIMOut(int code) { return (code & 15) == 14; }
    static void getValidTypes();
    /// True for a code 0-255 whose type id is 15 or has a row in `output_channels`.
    static bool isValidType(int code);
    /// The code of every row of `output_channels`, in the database's order.
    static std::vector<int> getChannels();
    /// The injector group pins by bit, each entry followed by "|".
    static wxString getInjGroupPins();
    /// The type and channel of an ignition output value; false (out-arguments untouched) without a row.
    static bool getIgnitionMapping(bool dual, unsigned char h2x, unsigned char& type, unsigned char& channel);
    /// The codes of the ignition outputs of a mode; in dual mode pairs (channel, channel below).
    static std::vector<int> getIgnitionOutputs(bool dual);
    /// The ignition output value of a channel and type, -1 without a row.
    static int getIgnh2x(int channel, int type, bool dual);

private:
    static wxSQLite3Database& db();
    static void reportOnce(const wxString& text);
    static bool isTypeIdInRange(int typeId, const wxString& table);

    static std::bitset<16> m_validtypes;
    static bool s_hasDualColumn;
};

// Small value types shared across the program: the SD-card log descriptor, the sensor patch file,
// where a web server is, extra message-dialog buttons, and the data-log columns with their CSV line.
#pragma once

#include "common/Containers.h"
#include "common/wxVariantHash.h"

#include <wx/dynarray.h>
#include <wx/filename.h>
#include <wx/object.h>
#include <wx/string.h>

// One log found on the ECU's SD card.
struct MMCFilesDesc
{
    // Samples a summary takes when the card search left the count open.
    static constexpr unsigned int DefaultSummarySamples = 100;

    // Blocks from start to end, both included; at least 1.
    unsigned int blockCount() const;
    // The number of samples a summary divides the block range into: the stored count, or the default
    // when it is 0, never more than there are blocks and never 0.
    unsigned int effectiveSummarySamples() const;
    // Blocks per summary sample; at least 1.
    unsigned int summaryStep() const;

    int m_spare = -1;
    unsigned int m_timeLength = 0;
    bool m_isTriggerLog = false;
    // The version of the log's firmware; 0.0.0 as the card searches fill it. (The firmware identity's
    // own version class lives above this folder; this is its plain triple.)
    struct Version
    {
        int m_major = 0;
        int m_minor = 0;
        int m_patch = 0;
    } m_fwVersion;
    unsigned char m_dataType = 0;
    unsigned int m_startIdx = 0;
    unsigned int m_endIdx = 0;
    unsigned int m_stopIdx = 0;
    wxVariantHash m_properties;
    int m_dataSize = 0;
    unsigned int m_readBlockCount = 0;
    // Version of the writing ECU in the card's coded form; -1 when unknown.
    int m_fwWord = -1;
    int m_serial = -1;
};

// Owned copies; Index compares addresses, not contents.
WX_DECLARE_OBJARRAY(MMCFilesDesc, MMCFilesDescA);

// One temperature-sensor patch file, described by its name ("cltfactor_2252_256_Celsius",
// "airXfactorptc_aref260_425_Celsius").
struct PatchDesc
{
    // Reads kind, references and unit from a file name without folder and extension; false (and
    // nothing changed) for fewer than three "_"-separated fields.
    bool ParseFileNameStr(const wxString& name);
    // Parses an existing file's name and records its extension and its path inside `folder`.
    bool ParseFile(wxFileName file, const wxString& folder);

    // Same aref, rref, kind and unit; extension, path and flags take no part.
    bool operator==(const PatchDesc& other) const;
    bool operator!=(const PatchDesc& other) const { return !(*this == other); }

    bool m_celsius = false;
    wxString m_rref;
    wxString m_aref;
    wxString m_kind;
    wxString m_extension;
    wxString m_path;
    bool m_valid = false;
    bool m_airFactor = false;
};

// Where and how to reach a web server.
class URLDesc : public wxObject
{
public:
    URLDesc(const wxString& host = wxString(), const wxString& userName = wxString(),
            const wxString& password = wxString(), bool useProxy = false,
            const wxString& proxyHost = wxString(), const wxString& proxyUserName = wxString(),
            const wxString& proxyPassword = wxString(), int proxyPort = -1);

    // One line for the log: "Host=..." and the other settings; passwords show as "***", never in clear.
    wxString ToString(bool allFields) const;

    // Field by field, so that a variant holding a changed descriptor compares unequal.
    bool operator==(const URLDesc& other) const;
    bool operator!=(const URLDesc& other) const { return !(*this == other); }

    wxString m_host;
    wxString m_userName;
    wxString m_password;
    bool m_useProxy;
    wxString m_proxyHost;
    wxString m_proxyUserName;
    wxString m_proxyPassword;
    int m_proxyPort;
    /// The proxy port setting's text when it reads as no number an int holds ("99999999999", "80x"):
    /// a transfer through the proxy stops with it named. Empty when m_proxyPort says the port.
    wxString m_proxyPortUnread;

private:
    wxDECLARE_DYNAMIC_CLASS(URLDesc);
};

QUOR_VARIANT_TYPE(URLDesc)
WX_DECLARE_OBJARRAY(URLDesc, URLDescObjArray);

// One extra message-dialog button: key 0 its window id (long), key 1 its label.
class MsgDlgExtraButtons : public wxVariantIntHash
{
public:
    MsgDlgExtraButtons(long id = wxID_ANY, const wxString& label = wxString());
    MsgDlgExtraButtons(const MsgDlgExtraButtons& other);
    MsgDlgExtraButtons& operator=(const MsgDlgExtraButtons& other);

    long GetButtonId() const;
    wxString GetLabel() const;
};

WX_DECLARE_OBJARRAY(MsgDlgExtraButtons, MsgDlgExtraButtonsObjArray);

// One column of the CSV data log: symbol name, column title, value type ("int" or other) and format.
struct DataLogEntry
{
    DataLogEntry(const wxString& name, const wxString& label, const wxString& type, const wxString& format)
        : m_name(name), m_label(label), m_type(type), m_format(format)
    {
    }

    wxString m_name;
    wxString m_label;
    wxString m_type;
    wxString m_format;
};

// Not owning: the parsed ECU description owns the entries.
WX_DEFINE_ARRAY_PTR(DataLogEntry*, DataLogEntryArray);

class CSVConverter
{
public:
    virtual ~CSVConverter() = default;

    // One data-log line for the current values, each field followed by a tab; a missing value gives
    // "---". A format that does not fit its value (it comes from the ECU description file) is replaced
    // by "%d" or "%g" rather than handed to printf.
    static wxString getLine(const DataLogEntryArray& entries, const DoubleHash& values);

    // Whether `format` holds exactly one conversion, and that one fits an int (`isInt`) or a double.
    static bool isSafeFormat(const wxString& format, bool isInt);
};

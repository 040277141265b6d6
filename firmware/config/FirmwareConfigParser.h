// FirmwareConfigParser: reads configuration text (".quorcfg": "#" header lines, name=hex scalar lines with
// an optional ":mask", name[row]=hex row lines of tables and their axes) into a FirmwareConfigData.
#pragma once

#include "firmware/config/ConfigReadError.h"
#include "parsers/ParserBase.h"

class FirmwareConfigData;

class FirmwareConfigParser : public ParserBase
{
public:
    /// parse() result when the file was read but lines of it were refused (see getErrors()).
    static constexpr int ERROR_BAD_LINES = -3;

    /// `data` is filled, never owned; it must outlive the parser.
    explicit FirmwareConfigParser(FirmwareConfigData* data);
    ~FirmwareConfigParser() override = default;

    /// Reads the file: 0, -1 for an empty name, -2 when it cannot be read, ERROR_BAD_LINES when lines
    /// held malformed numbers (their values read as 0; a caller must not use such a file).
    int parse(const wxString& path, bool parseAll) override;
    /// parse() for each file into the same data; false when any of them failed.
    bool parseFiles(const wxArrayString& files);
    /// Reads the "#" lines at the start of a file and the first line after them; a file it cannot read is
    /// reported in getErrors() (one over the reader's size limit as such).
    void parseHeaderOnly(const wxString& file);
    /// The key before its first "[".
    static wxString getSymbolName(const wxString& key);

    void parseLine() override;
    void parseHeader();
    void parseConfigLine(const wxString& key, const wxString& value);
    void parseTableLine();
    /// A line of bytes of page `page` from the offset in the key on.
    void parsePageLine(const wxString& key, int page, const wxString& value);

    /// What the reads since construction or clearErrors() found wrong.
    const ConfigReadErrors& getErrors() const { return m_errors; }
    void clearErrors() { m_errors.clear(); }

private:
    void report(ConfigReadError::Kind kind, const wxString& text);

    FirmwareConfigData* m_data;
    ConfigReadErrors m_errors;
    size_t m_errorsBeforeFile = 0;
};

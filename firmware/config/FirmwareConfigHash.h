// Key=value comparison of two configuration text files, without the ECU description, of the lines as the
// configuration parser reads them (blanks next to "=" and runs of blanks between cells part nothing):
// FirmwareConfigHashParser reads a file into a text-to-text map, FirmwareConfigHashChecker lists the keys
// whose values differ and the keys only one file has.
#pragma once

#include "common/Containers.h"
#include "firmware/config/ConfigReadError.h"
#include "parsers/ParserBase.h"

class FirmwareConfigHashParser : public ParserBase
{
public:
    /// `hash` is filled, never owned. A later line of a key replaces the earlier value.
    explicit FirmwareConfigHashParser(StringHash& hash);
    ~FirmwareConfigHashParser() override = default;

    /// Reads the file: 0, -1 for an empty name, -2 when it cannot be read (also noted in getErrors()).
    int parse(const wxString& path, bool parseAll) override;
    void parseLine() override;

    /// Unreadable files, and lines with an empty key or value (kept in the map as warning entries).
    const ConfigReadErrors& getErrors() const { return m_errors; }

private:
    StringHash* m_hash;
    ConfigReadErrors m_errors;
};

class FirmwareConfigHashChecker
{
public:
    /// "NOT FOUND! key" and "DIFFERENT VALUE! key,first,second" lines; empty when both hold the same.
    static wxArrayString Check(const StringHash& first, const StringHash& second);
};

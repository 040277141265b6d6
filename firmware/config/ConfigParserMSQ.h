// ConfigParserMSQ: reads the main fuel map of an MSQ tune file — the constant "veTable" as table "j", and the
// constants "rpmBinsVE" and "mapBinsVE" as its rpm axis "j_r" (in hundreds) and load axis "j_k" — into a
// FirmwareConfigData, and keeps the values of every numeric constant of the file under its name, so that
// values wider than a byte reach the configuration whole. It reads lines, not XML: a constant's start and
// end tags stand on lines of their own with the values between them, or one line holds all three.
#pragma once

#include "firmware/config/ConfigReadError.h"
#include "firmware/config/FirmwareConfigData.h"
#include "parsers/ParserBase.h"

#include <wx/arrstr.h>

class ConfigParserMSQ : public ParserBase
{
public:
    /// parse() result when the file was read but is not a usable map (see getErrors()).
    static constexpr int ERROR_BAD_MAP = -3;
    static const char* const MAP_NAME;
    static const char* const RPM_AXIS_NAME;
    static const char* const LOAD_AXIS_NAME;

    /// The most values one constant may hold: more than a configuration page has bytes.
    static constexpr size_t MAX_CONSTANT_VALUES = 1024;

    /// `data` is filled, never owned. With `highBoost` the load values are halved.
    ConfigParserMSQ(FirmwareConfigData* data, bool highBoost);

    /// The destination keeps its fuel map in 16- or 32-bit values: map values are not held to a byte (the
    /// map reaches the configuration by its name, at its own width).
    void setWideMap(bool wide) { m_wideMap = wide; }
    ~ConfigParserMSQ() override = default;

    /// Reads the file: 0, -1 for an empty name, -2 when it cannot be read, ERROR_BAD_MAP when a value is
    /// malformed or out of range, or the map or one of its axes is missing or cut short.
    int parse(const wxString& path, bool parseAll) override;
    void parseLine() override;

    bool isStartOfConstant() const;
    bool isEndOfConstant() const;
    /// The text between the two double quotes after the first "name=" of the line.
    wxString getTableName() const;
    /// Rpm to hundreds of rpm.
    wxString convertX(const wxString& text);
    /// Load, halved for high boost.
    wxString convertY(const wxString& text);
    void parseTableData();
    void parseAxis(const wxString& name);

    const ConfigReadErrors& getErrors() const { return m_errors; }

private:
    enum State
    {
        LOOKING = 0,
        IN_MAP = 1,
        IN_RPM_AXIS = 2,
        IN_LOAD_AXIS = 3,
        DONE = 4
    };

    void report(ConfigReadError::Kind kind, const wxString& text);
    /// The axis value divided by `divisor`; reports and gives "0" for one that is no number or no byte.
    wxString convertAxis(const wxString& text, long divisor, const char* what);
    void startConstant();
    void endConstant();
    /// Adds the numbers of `text` to the constant being kept; a constant with any other text is not kept.
    void keepValues(const wxString& text);

    FirmwareConfigData* m_data;
    bool m_highBoost;
    int m_state = LOOKING;
    bool m_inConstant = false;
    unsigned m_row = 0;
    wxArrayString m_axisValues;
    bool m_haveMap = false;
    bool m_haveRpmAxis = false;
    bool m_haveLoadAxis = false;
    bool m_wideMap = false;
    /// The constant whose values are being kept; empty when none is.
    wxString m_keptName;
    MsqConstant m_kept;
    bool m_keptNumeric = false;
    ConfigReadErrors m_errors;
};

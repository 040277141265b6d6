// ConfigParserMSQ: reads the main fuel map of an MSQ tune file — the constant "veTable" as table "j", and the
// constants "rpmBinsVE" and "mapBinsVE" as its rpm axis "j_r" (in hundreds) and load axis "j_k" — into a
// FirmwareConfigData. Nothing else of the file is read. The map's numbers are kept whole besides their bytes,
// and the loader judges them against the width of the destination's map. It reads lines, not XML: a
// constant's start and end tags stand on lines of their own, the values between them.
#pragma once

#include "firmware/config/ConfigReadError.h"
#include "parsers/ParserBase.h"

#include <wx/arrstr.h>

class FirmwareConfigData;

class ConfigParserMSQ : public ParserBase
{
public:
    /// parse() result when the file was read but is not a usable map (see getErrors()).
    static constexpr int ERROR_BAD_MAP = -3;
    static const char* const MAP_NAME;
    static const char* const RPM_AXIS_NAME;
    static const char* const LOAD_AXIS_NAME;

    /// `data` is filled, never owned. With `highBoost` the load values are halved.
    ConfigParserMSQ(FirmwareConfigData* data, bool highBoost);
    ~ConfigParserMSQ() override = default;

    /// Reads the file: 0, -1 for an empty name, -2 when it cannot be read, ERROR_BAD_MAP when a value is
    /// malformed or an axis value out of range, or the map or one of its axes is missing, cut short or
    /// given twice (the later one named with the line of the earlier).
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

    FirmwareConfigData* m_data;
    bool m_highBoost;
    int m_state = LOOKING;
    bool m_inConstant = false;
    unsigned m_row = 0;
    wxArrayString m_axisValues;
    bool m_haveMap = false;
    bool m_haveRpmAxis = false;
    bool m_haveLoadAxis = false;
    /// The line each part of the map starts on, to name it when the file gives the part again.
    int m_mapLine = 0;
    int m_rpmAxisLine = 0;
    int m_loadAxisLine = 0;
    ConfigReadErrors m_errors;
};

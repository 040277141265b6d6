// The drive description file: a ";"-separated list of a frequency-inverter drive's parameters in groups,
// each with its number, Modbus address, text, unit, limits, read-only mark and decimal places.
#pragma once

#include "parsers/ParserBase.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

struct VFDParameter
{
    /// "param_" + group part + "_" + number part of the id, as written.
    wxString name;
    uint32_t number = 0;
    uint32_t group = 0;
    uint16_t address = 0;
    wxString description;
    wxString unit;
    double minimum = 0;
    double maximum = 0;
    bool readOnly = false;
    uint32_t decimals = 0;
};

struct VFDParameterGroup
{
    int32_t id = 0;
    wxString description;
    std::vector<VFDParameter> parameters;
};

class VFDConfigParser : public ParserBase
{
public:
    /// Fields a line needs; the ones after are not read.
    static constexpr int FieldCount = 13;
    /// A page holds 256 registers: a parameter's register is its group × 256 + its number.
    static constexpr uint32_t MaxNumber = 255;

    explicit VFDConfigParser(std::vector<VFDParameterGroup>& groups) : m_groups(groups) {}
    ~VFDConfigParser() override = default;

    void parseLine() override;
    /// A new file starts without a group.
    void init() override { m_noGroupYet = true; }

    bool parseGroupDesc(const wxString& field);
    void parseParamDesc(const wxArrayString& fields);

private:
    std::vector<VFDParameterGroup>& m_groups;
    bool m_noGroupYet = true;
};

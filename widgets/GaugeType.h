// The gauge type numbers of stored gauge records, their names (as stored in the gauges table and in
// gauge-set files) and the defaults a new gauge of each type takes.
#pragma once

#include "common/Containers.h"

#include <wx/hashmap.h>
#include <wx/string.h>
#include <wx/variant.h>

WX_DECLARE_HASH_MAP(int, wxVariant, wxIntegerHash, wxIntegerEqual, Int2wxVariantHash);
WX_DECLARE_STRING_HASH_MAP(Int2wxVariantHash, Int2wxVariantHashStringHash);

class GaugeType
{
public:
    GaugeType() = delete;

    enum
    {
        QuorGauge = 0,
        Digital = 1,
        Text = 2,
        Graph = 3,
        Flag = 4,
        ArcBar = 5,
        Table = 6,
        MultiGraph = 7,
        Differ = 8,
        Table3D = 9,
        ExpressionGrid = 10,
        Compass = 11,
        GpsRoute = 12,
        ColumnsGauge = 13,
        UserConfigGauge = 14,
        CustomValue = 15,
        Curve = 16,
        GraphHWA = 50,
        Table3DHWA = 51,
        SuperTable = 52,
        SuperTable3D = 53
    };

    /// Enters the number-name pairs (each an assignment; nothing is removed).
    static void Init();
    /// Builds the defaults of the keys "sideratio", "symbol", "descriptor" and "size"; a second call
    /// replaces each key's map whole.
    static void InitDefaults();

    /// The type name of a number; empty for a number that is no gauge type.
    static wxString toString(int type);
    /// The number of a type name (exact case, whole text); -1 for an unknown name.
    static int getType(const wxString& name);
    static int fromString(const wxString& name) { return getType(name); }

    /// The key's value for the type, else the key's value for all types (-1); null for an unknown key.
    static wxVariant GetDefault(const wxString& key, int type);
    static wxVariant GetDefault(const wxString& key, const wxString& typeName);

    static Int2StringHash m_gaugeTypes;
    static Int2wxVariantHashStringHash m_defaults;

private:
    /// Both tables are full before the first lookup, whoever asks first: stored names must never read
    /// as unknown types only because start-up has not reached Init yet.
    static void EnsureInit();
};

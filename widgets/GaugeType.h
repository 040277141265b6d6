// The gauge type numbers of stored gauge records and their names.
#pragma once

#include <wx/string.h>

class GaugeType
{
public:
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

    /// The type name of a number; empty for a number that is no gauge type.
    static wxString toString(int type);
    /// The number of a type name (exact case); -1 for an unknown name.
    static int fromString(const wxString& name);
};

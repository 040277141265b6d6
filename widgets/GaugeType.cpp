#include "widgets/GaugeType.h"

namespace {
struct GaugeTypeName
{
    int type;
    const char* name;
};

const GaugeTypeName s_gaugeTypeNames[] = {
    {0, "QuorGauge"},       {1, "Digital"},  {2, "Text"},       {3, "Graph"},         {4, "Flag"},
    {5, "ArcBar"},          {6, "table"},    {7, "MultiGraph"}, {8, "Differ"},        {9, "table3d"},
    {10, "ExpressionGrid"}, {11, "Compass"}, {12, "GPS route"}, {13, "ColumnsGauge"}, {14, "UserConfigGauge"},
    {15, "CustomValue"},    {16, "Curve"},   {50, "GraphHWA"},  {51, "table3dhwa"},   {52, "SuperTable"},
    {53, "SuperTable3D"}};
} // namespace

wxString GaugeType::toString(int type)
{
    for (const auto& entry : s_gaugeTypeNames)
        if (entry.type == type)
            return entry.name;
    return wxString();
}

int GaugeType::fromString(const wxString& name)
{
    for (const auto& entry : s_gaugeTypeNames)
        if (name == entry.name)
            return entry.type;
    return -1;
}

/*
 * Translates gauge type numbers to stored names and back, and looks up the defaults a gauge type
 * takes. Two static tables hold the data: number to name, and key to a map from type to value.
 * Each lookup calls EnsureInit first, so the tables are filled on first use even if nobody called
 * Init or InitDefaults. In the defaults, type -1 stands for all types, and it is also what getType
 * returns for an unknown name.
 */
#include "widgets/GaugeType.h"

#include "common/Geometry.h"

Int2StringHash GaugeType::m_gaugeTypes;
Int2wxVariantHashStringHash GaugeType::m_defaults;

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

bool s_typesDone = false;
bool s_defaultsDone = false;

// The size goes in through the stream operator as a wxSizeEx, so that is the type to take it out
// as.
wxVariant sizeVariant(int width, int height)
{
    wxVariant value;
    value << wxSizeEx(width, height);
    return value;
}
} // namespace

void GaugeType::Init()
{
    for (const auto& entry : s_gaugeTypeNames)
        m_gaugeTypes[entry.type] = entry.name;
    s_typesDone = true;
}

void GaugeType::InitDefaults()
{
    Int2wxVariantHash sideRatio;
    sideRatio[Differ] = wxVariant(0.25);
    sideRatio[Flag] = wxVariant(0.25);
    // The fallback for types without an entry of their own: Differ gets 0.25, Digital gets 1.0.
    sideRatio[-1] = wxVariant(1.0);
    m_defaults["sideratio"] = sideRatio;

    Int2wxVariantHash symbol;
    symbol[Differ] = wxVariant("lambda");
    symbol[ExpressionGrid] = wxVariant("BoostTarget");
    symbol[Compass] = wxVariant("course");
    symbol[GpsRoute] = wxVariant("latitudeDec");
    symbol[Flag] = wxVariant("isRunning");
    symbol[-1] = wxVariant("rpm");
    m_defaults["symbol"] = symbol;

    Int2wxVariantHash descriptor;
    descriptor[MultiGraph] = wxVariant("1");
    descriptor[ColumnsGauge] = wxVariant("1");
    descriptor[Differ] = wxVariant("1");
    descriptor[-1] = wxVariant("defaultdesc");
    m_defaults["descriptor"] = descriptor;

    Int2wxVariantHash size;
    size[MultiGraph] = sizeVariant(700, 550);
    size[ArcBar] = sizeVariant(300, 100);
    size[ColumnsGauge] = sizeVariant(50, 400);
    size[-1] = sizeVariant(200, 200);
    m_defaults["size"] = size;
    s_defaultsDone = true;
}

void GaugeType::EnsureInit()
{
    if (!s_typesDone)
        Init();
    if (!s_defaultsDone)
        InitDefaults();
}

wxString GaugeType::toString(int type)
{
    EnsureInit();
    auto found = m_gaugeTypes.find(type);
    return found == m_gaugeTypes.end() ? wxString() : found->second;
}

int GaugeType::getType(const wxString& name)
{
    EnsureInit();
    for (const auto& entry : m_gaugeTypes)
        if (entry.second == name)
            return entry.first;
    // Zero could not signal failure, since it is the number of "QuorGauge".
    return -1;
}

wxVariant GaugeType::GetDefault(const wxString& key, int type)
{
    EnsureInit();
    auto byKey = m_defaults.find(key);
    if (byKey == m_defaults.end())
        return wxVariant();
    Int2wxVariantHash& values = byKey->second;
    auto byType = values.find(type);
    if (byType != values.end())
        return byType->second;
    // InitDefaults gives each key a -1 entry; a new key needs one too, or operator[] would insert
    // a null variant here. With "size", type 7 yields 700 by 550, while type 3 lands here and
    // yields 200 by 200.
    return values[-1];
}

wxVariant GaugeType::GetDefault(const wxString& key, const wxString& typeName)
{
    return GetDefault(key, getType(typeName));
}

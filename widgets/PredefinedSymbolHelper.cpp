#include "widgets/PredefinedSymbolHelper.h"
#include "common/QuorContext.h"
#include "data/STDataMgr.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

#include <cmath>
#include <limits>

wxIMPLEMENT_DYNAMIC_CLASS(IPredefinedSymbolHelper, wxObject);
wxIMPLEMENT_DYNAMIC_CLASS(PredefinedSymbolHelper, IPredefinedSymbolHelper);

PredefinedSymbolHelper::PredefinedSymbolHelper()
{
    const char* const kinds[] = {"WBO2",
                                 "Fuel Pressure",
                                 "Oil Pressure",
                                 "Exhaust pressure",
                                 "Turbo Outlet Pressure",
                                 "Pan vacuum",
                                 "Transmission pressure",
                                 "Air temp",
                                 "Oil temp",
                                 "Trans temp",
                                 "Water temp",
                                 "Rear end temp",
                                 "IC Water temp",
                                 "Volt",
                                 "14",
                                 "15"};
    for (const char* kind : kinds)
        m_descriptorNames.Add(kind);
    m_unitNames.Add("Metric");
    m_unitNames.Add("Imperial");
}

wxString PredefinedSymbolHelper::channelOf(const wxString& symbol) const
{
    // The whole name and only the six channels: "mcp3208_ch," or a name merely containing the pattern
    // would point at configuration values that are not a channel's.
    static const wxString prefix = "mcp3208_ch";
    static const wxString suffix = "_pre";
    if (symbol.length() != prefix.length() + 1 + suffix.length() || !symbol.StartsWith(prefix) ||
        !symbol.EndsWith(suffix))
        return wxString();
    const wxString channel = symbol.Mid(prefix.length(), 1);
    return wxString("012567").Find(channel) == wxNOT_FOUND ? wxString() : channel;
}

bool PredefinedSymbolHelper::isPredefinedSymbol(const wxString& symbol)
{
    return !channelOf(symbol).empty();
}

wxString PredefinedSymbolHelper::getDescSymbolName(const wxString& symbol)
{
    const wxString channel = channelOf(symbol);
    return channel.empty() ? wxString() : "adc" + channel + "_type";
}

wxString PredefinedSymbolHelper::getDescUnitSymbolName(const wxString& symbol)
{
    const wxString channel = channelOf(symbol);
    return channel.empty() ? wxString() : "adc" + channel + "_ms";
}

Symbol* PredefinedSymbolHelper::getSymbol(const wxString& name)
{
    MTConfigData* data = MTConfigHelper::getMTConfigData();
    return data && !name.empty() ? data->getSymbol(name) : nullptr;
}

wxString PredefinedSymbolHelper::getDescriptorNameByIdx(int index)
{
    return index >= 0 && static_cast<size_t>(index) < m_descriptorNames.size() ? m_descriptorNames[index]
                                                                               : wxString();
}

wxString PredefinedSymbolHelper::getDescriptorUnitIdx(int index)
{
    return index >= 0 && static_cast<size_t>(index) < m_unitNames.size() ? m_unitNames[index] : wxString();
}

STDataMgrBase* PredefinedSymbolHelper::dataMgr()
{
    return QuorContextHelper::getObjectAs<STDataMgrBase>("STDataMgrBase");
}

int PredefinedSymbolHelper::readIndex(STDataMgrBase& mgr, const Symbol& symbol)
{
    const double value = mgr.getDataFromViewerModel(symbol, 0, 0);
    if (!std::isfinite(value) || value <= -1.0 || value >= std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(value);
}

wxString PredefinedSymbolHelper::getDescriptorName(const wxString& symbol)
{
    Symbol* kindSymbol = getSymbol(getDescSymbolName(symbol));
    Symbol* unitSymbol = getSymbol(getDescUnitSymbolName(symbol));
    STDataMgrBase* mgr = dataMgr();
    if (!kindSymbol || !unitSymbol || !mgr)
        return wxString();
    const wxString kind = getDescriptorNameByIdx(readIndex(*mgr, *kindSymbol));
    const wxString unit = getDescriptorUnitIdx(readIndex(*mgr, *unitSymbol));
    // The group store takes any non-empty answer as a descriptor name, so half a name is no answer.
    if (kind.empty() || unit.empty())
        return wxString();
    return kind + " " + unit;
}

bool PredefinedSymbolHelper::saveDescriptorName(const wxString& symbol, const wxString& descriptor)
{
    Symbol* kindSymbol = getSymbol(getDescSymbolName(symbol));
    if (!kindSymbol)
        return false;
    const int blank = descriptor.Find(' ', true);
    const wxString kindName = blank == wxNOT_FOUND ? wxString() : descriptor.Left(blank);
    const int kindIndex = m_descriptorNames.Index(kindName, true);
    if (kindName.empty() || kindIndex == wxNOT_FOUND)
        return false;
    Symbol* unitSymbol = getSymbol(getDescUnitSymbolName(symbol));
    if (!unitSymbol)
        return false;
    const wxString unitName = blank == wxNOT_FOUND ? descriptor : descriptor.Mid(blank + 1);
    const int unitIndex = m_unitNames.Index(unitName, true);
    if (unitIndex == wxNOT_FOUND)
        return false;
    STDataMgrBase* mgr = dataMgr();
    if (!mgr)
        return false;
    // Given while the link reads the ECU, the write and burn wait for the read, named by the value.
    STDataMgrBase::Writer writer(mgr, "The predefined value of " + symbol + " > Burn");
    mgr->setModelData(*kindSymbol, 0, 0, kindIndex);
    mgr->requestWrite(*kindSymbol, 0, 0);
    mgr->setModelData(*unitSymbol, 0, 0, unitIndex);
    mgr->requestWrite(*unitSymbol, 0, 0);
    mgr->requestBurn();
    mgr->updateRegisteredViewers();
    return true;
}

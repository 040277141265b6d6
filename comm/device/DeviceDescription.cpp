#include "comm/device/DeviceDescription.h"

#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

VEZADescriptor* DeviceDescription::parse(const FirmwareInfo& info)
{
    // The windows read the process-wide description while they run: only their thread replaces it.
    if (MTConfigData* data = MTConfigHelper::getMTConfigData())
        data->getSymbolMgr().owner().check("DeviceDescription::parse");
    // The ECU's description shows what a log or a file of the same firmware shows: the session's parameters
    // (the user's CELSIUS) choose its units, so a file written offline reads back online into the same bytes.
    MTConfigHelper::parseMTConfigData(info, nullptr, true, MTConfigLoadOptions::Session());
    MTConfigData* data = MTConfigHelper::getMTConfigData();
    return data ? &data->getVEZADescriptor() : nullptr;
}

VEZADescriptor* DeviceDescription::current()
{
    MTConfigData* data = MTConfigHelper::getMTConfigData();
    return data ? &data->getVEZADescriptor() : nullptr;
}

int DeviceDescription::maxUsedRealtimeOffset()
{
    MTConfigData* data = MTConfigHelper::getMTConfigData();
    return data ? data->maxUsedRealtimeOffset : -1;
}

int DeviceDescription::usedPageSize(int page)
{
    MTConfigData* data = MTConfigHelper::getMTConfigData();
    if (!data)
        return -1;
    const auto it = data->m_maxUsedPageOffsets.find(page);
    return it == data->m_maxUsedPageOffsets.end() ? -1 : it->second + 1;
}

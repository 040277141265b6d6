#include "config/ProjectConfigHelper.h"

#include "common/Logger.h"
#include "config/ConfigHelper2.h"

void ProjectConfigHelper::getProjectParams(BoolHash* params)
{
    getProjectParams(params, "/sessions/params/");
}

void ProjectConfigHelper::getProjectParams(BoolHash* params, const wxString& group)
{
    if (!params)
        return;
    StringHash stored;
    ConfigHelper2::getEntryHash(group, stored);
    for (const auto& entry : stored)
    {
        (*params)[entry.first] = entry.second != "0";
        Logger::logf(LOG_MESSAGE, "Helper::getProjectParams() %s = %d", entry.first,
                     int((*params)[entry.first]));
    }
}

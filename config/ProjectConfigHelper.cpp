#include "config/ProjectConfigHelper.h"

#include "config/ConfigHelper2.h"

void ProjectConfigHelper::getProjectParams(BoolHash* params)
{
    if (!params)
        return;
    StringHash stored;
    ConfigHelper2::getEntryHash("/sessions/params/", stored);
    for (const auto& entry : stored)
        (*params)[entry.first] = entry.second != "0";
}

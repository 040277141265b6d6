#include "config/ProjectHelper.h"

#include "common/Logger.h"

#include <atomic>

namespace {
std::atomic<bool> s_projectsReady{false};
}

void ProjectHelper::Init()
{
    if (s_projectsReady.exchange(true))
        return;
    Logger::log(LOG_MESSAGE, "ProjectHelper::Init(): no recent projects");
}

bool ProjectHelper::IsInitialized()
{
    return s_projectsReady;
}

// ProjectConfigHelper: the settings of the current project that other modules read, such as the firmware
// parameters the project forces.
#pragma once

#include "common/Containers.h"

class ProjectConfigHelper
{
public:
    ProjectConfigHelper() = delete;

    /// Sets every parameter stored under "/sessions/params/": true unless its stored text is "0".
    /// Entries of `params` not stored there stay as they are.
    static void getProjectParams(BoolHash* params);
    /// The same for the entries of another settings group.
    static void getProjectParams(BoolHash* params, const wxString& group);
};

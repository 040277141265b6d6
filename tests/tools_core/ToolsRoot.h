// The folders and settings file of the small tools' tests: a temp root that is the configuration and the
// working folder, with a fresh settings registry over an optional "v7azu.cfg".
#pragma once

#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "tests/support/TempDir.h"

#include <string>

struct ToolsRoot
{
    explicit ToolsRoot(const std::string& settings = "")
    {
        if (!settings.empty())
            temp.write("v7azu.cfg", settings);
        DirHelper::SetPath(DH_CONFIG, temp.path());
        DirHelper::SetPath(DH_WORKDIR, temp.path());
        ConfigHelper2::init();
    }
    TempDir temp;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope configs;
};

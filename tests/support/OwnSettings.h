// The program's settings in a folder of the test's own for the test's lifetime, with an empty configuration
// file: what reads its settings afresh (the SD card's and the GPS receiver's rates) reads the defaults.
#pragma once

#include "common/DirHelper.h"
#include "config/ConfigHelper2.h"
#include "tests/support/TempDir.h"

/// Points the configuration folder at a temporary one holding an empty "v7azu.cfg"; restores it after.
struct OwnSettings
{
    OwnSettings()
    {
        DirHelper::SetPath(DH_CONFIG, dir.path());
        ConfigHelper2::init();
        dir.write("v7azu.cfg", "");
    }
    TempDir dir;
    DirHelper::Scope dirs;
    ConfigHelper2::Scope configs;
};

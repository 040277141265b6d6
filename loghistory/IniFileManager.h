// IniFileManager: the log history's calculator of record values through the compiled firmware description
// of the log's firmware (compiled/IniFileManager.h); while it has none, the history computes the values
// from the interpreted description.
#pragma once
#include "compiled/IniFileManager.h"

class IniFileManager : public inifiles::IniFileManager
{
public:
    using inifiles::IniFileManager::IniFileManager;
};

// The compiled descriptions the manager knows, by firmware version. The only file besides the generated
// sources that includes a generated class.
#include "compiled/IniFileManager.h"

#include "IniFile_1_2_23.h"

namespace inifiles {

template <class T> IniFileBase* IniFileManager::create()
{
    return new T(mLogBuffer, mConfigModel, static_cast<unsigned>(mFirmwareVersion.getPatch()), mDefines);
}

void IniFileManager::mapIniFilesToFirmwareVersions()
{
    const FirmwareVersion v1_2_23(1, 2, 23);
    mIniFiles[v1_2_23] = &IniFileManager::create<IniFile_1_2_23>;
    mFirmwareVersions.push_back(v1_2_23);
}

} // namespace inifiles

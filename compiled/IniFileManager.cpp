/*
 * Binds one compiled firmware description at a time and forwards calculation and lookup calls to
 * it. The version table is filled once in the constructor; either update() then drops the bound
 * description, records the firmware version and flags, and has createIniFile() build the next one.
 * Until an update() finds a match, the forwarding calls return zeros or an empty list, or leave
 * the values untouched.
 */
#include "compiled/IniFileManager.h"

#include "common/Logger.h"
#include "common/QuorContext.h"
#include "compiled/IniFileBase.h"
#include "config/ProjectConfigHelper.h"
#include "config/QDPreferences.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"

namespace inifiles {

IniFileManager::IniFileManager(QUORLogBuffer* log, const STDataModelSerial* model)
    : mLogBuffer(log), mConfigModel(model)
{
    mapIniFilesToFirmwareVersions();
}

IniFileManager::~IniFileManager() = default;

void IniFileManager::update(QUORLogBuffer* log, const STDataModelSerial* model)
{
    mLogBuffer = log;
    mConfigModel = model;
    mIniFile.reset();
    mIsEnabled = mIsAvailable = false;
    mIsEnabled = QDPreferences::GetValueLong("/general/compiled_inifiles_enabled", wxVariant(1L)) != 0;
    auto* info = dynamic_cast<FirmwareInfo*>(QuorContextHelper::getObject("FirmwareInfo"));
    if (info)
    {
        mFirmwareVersion = info->getFirmwareVersion();
        mDefines = info->getDetectedParams();
        ProjectConfigHelper::getProjectParams(&mDefines);
        // The description's own flags go in last, so they win over a detected or project flag of
        // the same name.
        if (MTConfigData* description = MTConfigHelper::getMTConfigData())
            for (const auto& flag : description->getParams())
                mDefines[flag.first] = flag.second;
        // The factory passes the patch number of mFirmwareVersion and mDefines to the new object,
        // so both must be set before this call.
        mIniFile.reset(createIniFile(mFirmwareVersion));
    }
    // A description still missing some of the firmware's items would show those as zeros: the history
    // keeps its interpreted way until every item is compiled.
    mIsAvailable = mIniFile && mIniFile->isComplete();
    if (mIniFile && !mIsAvailable)
        Logger::log(LOG_MESSAGE, "IniFileManager: the compiled description of " +
                                     mFirmwareVersion.toString() +
                                     " is not complete yet; logs are computed from the ini file");
    logFlags();
}

void IniFileManager::update(const FirmwareVersion& version, const BoolHash& defines)
{
    mIniFile.reset();
    mIsEnabled = true;
    mIsAvailable = false;
    mDefines = defines;
    mFirmwareVersion = version;
    mIniFile.reset(createIniFile(version));
    // Unlike in the log history's update(), a matching description counts as available here even
    // when it is incomplete.
    mIsAvailable = mIniFile != nullptr;
    logFlags();
}

void IniFileManager::logFlags() const
{
    Logger::log(LOG_MESSAGE, wxString::Format("mIsEnabled = %d, mIsAvailable = %d", mIsEnabled ? 1 : 0,
                                              mIsAvailable ? 1 : 0));
}

void IniFileManager::calculate(unsigned rtidx, DoubleHash& values)
{
    if (mIniFile)
        mIniFile->calculate(rtidx, values);
}

double IniFileManager::call(const wxString& name)
{
    return mIniFile ? mIniFile->call(name) : 0.0;
}

QuorMatrix<double> IniFileManager::callArrayFunction(const wxString& name)
{
    return mIniFile ? mIniFile->callArrayFunction(name) : QuorMatrix<double>(0.0);
}

std::vector<Int2IntHash> IniFileManager::getDefinesTestCases() const
{
    return mIniFile ? mIniFile->getDefinesTestCases() : std::vector<Int2IntHash>();
}

IniFileBase* IniFileManager::createIniFile(const FirmwareVersion& version)
{
    const FirmwareVersion exact = getExactFirmwareVersion(version);
    if (exact == noVersion())
        return nullptr;
    // getExactFirmwareVersion() gives either a key of mIniFiles or the marker, so at() finds its
    // entry. The caller owns the new object; both update() calls put it in mIniFile.
    return (this->*mIniFiles.at(exact))();
}

FirmwareVersion IniFileManager::getExactFirmwareVersion(const FirmwareVersion& version) const
{
    if (mIniFiles.count(version))
        return version;
    const FirmwareVersion nearest = getNearestFirmwareVersion(version);
    return mIniFiles.count(nearest) ? nearest : noVersion();
}

// Picks the highest known version that is older than or equal to the requested one and shares its
// major and minor numbers. With only 1.2.23 known, 1.2.30 gets 1.2.23, while 1.2.10 and 1.3.0 get
// the marker.
FirmwareVersion IniFileManager::getNearestFirmwareVersion(const FirmwareVersion& version) const
{
    FirmwareVersion best = noVersion();
    for (const FirmwareVersion& known : mFirmwareVersions)
    {
        if (known == version)
            return known;
        if (known < version && known.getMajor() == version.getMajor() &&
            known.getMinor() == version.getMinor() && known > best)
            best = known;
    }
    return best;
}

} // namespace inifiles

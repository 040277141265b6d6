// IniFileManager: picks the compiled firmware description for a log's firmware version and define set,
// and computes record values through it for the log history and the comparison harness.
#pragma once

#include "common/Containers.h"
#include "common/QuorMatrix.h"
#include "firmware/id/FirmwareVersion.h"

#include <map>
#include <memory>
#include <vector>

class QUORLogBuffer;
class STDataModelSerial;

namespace inifiles {

class IniFileBase;

class IniFileManager
{
public:
    explicit IniFileManager(QUORLogBuffer* log = nullptr, const STDataModelSerial* model = nullptr);
    virtual ~IniFileManager();
    IniFileManager(const IniFileManager&) = delete;
    IniFileManager& operator=(const IniFileManager&) = delete;

    /// The log history's entry: the firmware, project and description in force choose the description.
    void update(QUORLogBuffer* log, const STDataModelSerial* model);
    /// The harness's entry: an explicit version and define set; the preference is not consulted.
    void update(const FirmwareVersion& version, const BoolHash& defines);

    bool isEnabledAndAvailable() const { return mIsEnabled && mIsAvailable; }
    /// Computes the named values of record `rtidx`; nothing without a description.
    void calculate(unsigned rtidx, DoubleHash& values);
    /// The named value of the bound description; 0.0 without one. Its failures pass to the caller.
    double call(const wxString& name);
    QuorMatrix<double> callArrayFunction(const wxString& name);
    std::vector<Int2IntHash> getDefinesTestCases() const;

    IniFileBase* createIniFile(const FirmwareVersion& version);
    FirmwareVersion getExactFirmwareVersion(const FirmwareVersion& version) const;
    FirmwareVersion getNearestFirmwareVersion(const FirmwareVersion& version) const;

    /// The current description (owned by the manager), or null.
    IniFileBase* getIniFile() const { return mIniFile.get(); }
    const FirmwareVersion& getFirmwareVersion() const { return mFirmwareVersion; }
    const BoolHash& getDefines() const { return mDefines; }

    /// The marker of no version.
    static FirmwareVersion noVersion() { return FirmwareVersion(-1, -1, -1); }

private:
    using Factory = IniFileBase* (IniFileManager::*)();
    void mapIniFilesToFirmwareVersions();
    template <class T> IniFileBase* create();
    void logFlags() const;

    std::map<FirmwareVersion, Factory> mIniFiles;
    std::vector<FirmwareVersion> mFirmwareVersions;
    std::unique_ptr<IniFileBase> mIniFile;
    bool mIsEnabled = false;
    bool mIsAvailable = false;
    QUORLogBuffer* mLogBuffer;
    const STDataModelSerial* mConfigModel;
    FirmwareVersion mFirmwareVersion;
    BoolHash mDefines;
};

} // namespace inifiles

// QuorCfgHelper: saves the configuration held in memory (the edited copy the user sees) as a
// configuration text file (".quorcfg") in the working folder, named from the serial number with date and
// time.
#pragma once

#include "common/wxVariantHash.h"

class FirmwareInfo;
class STDataMgrBase;

class QuorCfgHelper
{
public:
    enum Result
    {
        NO_FIRMWARE_INFO = 0, ///< no firmware identity is known
        NOT_SUPPORTED = 1,    ///< neither a k7 firmware of the 1.x line nor a Zelta display
        NO_HEADER = 2,        ///< the firmware's C header is not installed
        SAVED = 3,            ///< "file" holds the path written
        WRITE_FAILED = 4      ///< the file could not be written; nothing was left behind
    };

    QuorCfgHelper() = delete;

    /// "result" (one of Result) and, with SAVED, "file".
    static wxVariantHash SaveFromMemory(FirmwareInfo* info, STDataMgrBase* dataMgr);
};

#include "projects/QuorCfgHelper.h"

#include "common/Logger.h"
#include "data/ConfigFileSaver.h"
#include "data/STDataMgr.h"
#include "firmware/id/FirmwareInfo.h"

wxVariantHash QuorCfgHelper::SaveFromMemory(FirmwareInfo* info, STDataMgrBase* dataMgr)
{
    // The result codes are the saver's own, number for number.
    static_assert(NO_FIRMWARE_INFO == static_cast<int>(ConfigFileSaver::NO_IDENTITY) &&
                      NOT_SUPPORTED == static_cast<int>(ConfigFileSaver::NOT_SUPPORTED) &&
                      NO_HEADER == static_cast<int>(ConfigFileSaver::NO_HEADER) &&
                      SAVED == static_cast<int>(ConfigFileSaver::SAVED) &&
                      WRITE_FAILED == static_cast<int>(ConfigFileSaver::WRITE_FAILED),
                  "QuorCfgHelper and ConfigFileSaver results differ");
    wxVariantHash out;
    long result = NO_FIRMWARE_INFO;
    if (info)
    {
        wxString file;
        // The copy the user sees and edits, edits not yet written to the ECU included.
        result = ConfigFileSaver::SaveFromMemory(*info, dataMgr ? dataMgr->m_model : nullptr, file);
        if (result == SAVED)
            out["file"] = file;
        else if (result == WRITE_FAILED)
            Logger::log(LOG_MESSAGE, "configuration save from memory failed");
    }
    out["result"] = result;
    return out;
}

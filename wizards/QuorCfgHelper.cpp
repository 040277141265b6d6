#include "wizards/QuorCfgHelper.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "data/RawLogHelper.h"
#include "data/STDataIOQuorCfg.h"
#include "data/STDataMgr.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "parsers/ParseHeader.h"

#include <wx/filename.h>

#include <algorithm>
#include <vector>

namespace {
/// The configuration of `model` with the firmware's header scalars, written in one atomic step.
bool quorCfgWrite(const wxString& path, const FirmwareInfo& info, STDataModelBase* model)
{
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    if (!model || !description)
        return false;
    SymbolTable table;
    ParseHeader reader(table);
    reader.parse(info.getHeaderFile(), true);
    // One order for every save, whatever the table's hashing does.
    std::vector<wxString> names;
    for (const auto& entry : table)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    SymbolArray scalars;
    for (const wxString& name : names)
        scalars.Add(table[name]);
    STDataIOQuorCfg writer(model);
    const bool ok = writer.saveTo(RawLogHelper::getQuorCfgHeader(info), scalars, &description->getSymbolMgr(),
                                  path, description->isRawLambdaUsed());
    for (auto& entry : table)
        delete entry.second;
    return ok;
}
} // namespace

wxVariantHash QuorCfgHelper::SaveFromMemory(FirmwareInfo* info, STDataMgrBase* dataMgr)
{
    wxVariantHash out;
    long result = SAVED;
    if (!info || info->isEmpty())
        result = NO_FIRMWARE_INFO;
    else if (!info->isValid())
        result = NOT_SUPPORTED;
    else if (info->getHeaderFile().empty() || !wxFileName::FileExists(info->getHeaderFile()))
        result = NO_HEADER;
    else
    {
        wxString serial = info->getSerialNumber();
        serial.Trim(true).Trim(false);
        if (serial.empty())
            serial = "UNKNOWN";
        // A serial number never names another folder.
        serial.Replace("/", "_");
        serial.Replace("\\", "_");
        const wxString path = DirHelper::CreateNewFileName(serial + ".quorcfg",
                                                           DirHelper::GetPath(DH_WORKDIR, true), true, true);
        if (quorCfgWrite(path, *info, dataMgr ? dataMgr->m_deviceModel : nullptr))
            out["file"] = path;
        else
        {
            Logger::log(LOG_MESSAGE, "configuration save from memory failed: " + path);
            result = WRITE_FAILED;
        }
    }
    out["result"] = result;
    return out;
}

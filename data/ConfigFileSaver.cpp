#include "data/ConfigFileSaver.h"

#include "common/DirHelper.h"
#include "common/Logger.h"
#include "data/RawLogHelper.h"
#include "data/STDataIOQuorCfg.h"
#include "data/symbols/SymbolMgr.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"
#include "parsers/MTConfigHelper.h"
#include "parsers/ParseHeader.h"

#include <wx/filename.h>

#include <vector>

ConfigFileSaver::Result ConfigFileSaver::SaveFromMemory(const FirmwareInfo& info, STDataModelBase* model,
                                                        wxString& file, wxString* error)
{
    if (info.isEmpty())
        return NO_IDENTITY;
    if (!info.isValid())
        return NOT_SUPPORTED;
    if (info.getHeaderFile().empty() || !wxFileName::FileExists(info.getHeaderFile()))
        return NO_HEADER;
    const wxString path = DefaultName(info, wxString());
    if (!WriteTo(path, info, model, error))
        return WRITE_FAILED;
    file = path;
    return SAVED;
}

wxString ConfigFileSaver::BaseName(const FirmwareInfo& info, const wxString& setSuffix)
{
    wxString serial = info.getSerialNumber();
    serial.Trim(true).Trim(false);
    if (serial.empty())
        serial = "UNKNOWN";
    // A serial number never names another folder.
    serial.Replace("/", "_");
    serial.Replace("\\", "_");
    return serial + setSuffix + ".quorcfg";
}

wxString ConfigFileSaver::DefaultName(const FirmwareInfo& info, const wxString& setSuffix)
{
    return DirHelper::CreateNewFileName(BaseName(info, setSuffix), DirHelper::GetPath(DH_WORKDIR, true), true,
                                        true);
}

bool ConfigFileSaver::WriteTo(const wxString& path, const FirmwareInfo& info, STDataModelBase* model,
                              wxString* error)
{
    MTConfigData* description = MTConfigHelper::getMTConfigData();
    if (!model || !description)
    {
        if (error)
            *error = "no configuration is loaded";
        return false;
    }
    SymbolTable table;
    ParseHeader reader(table);
    // The values are listed as the firmware's header declares them. Without the header nothing says where
    // a named value sits, so the file holds none: the page lines then carry every byte of the pages by
    // place, for the firmware the identity lines name, and the table lines follow the description.
    SymbolArray scalars;
    const wxString headerFile = info.getHeaderFile();
    if (!headerFile.empty() && wxFileName::FileExists(headerFile))
    {
        reader.parse(headerFile, true);
        for (const wxString& name : reader.declared())
            scalars.Add(table[name]);
    }
    const wxString header = RawLogHelper::getQuorCfgHeader(info);
    Logger::log(LOG_MESSAGE, "-----MainFrame::OnSaveQuorCfg() header: " + header);
    STDataIOQuorCfg writer(model);
    const bool ok =
        writer.saveTo(header, scalars, &description->getSymbolMgr(), path, description->isRawLambdaUsed());
    for (auto& entry : table)
        delete entry.second;
    if (!ok && error)
        *error = writer.getError();
    return ok;
}

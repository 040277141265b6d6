// Header texts of block logs and configuration files.
#include "data/RawLogHelper.h"
#include "comm/packets/VEZAFileLogger.h"
#include "common/Version.h"
#include "firmware/id/FirmwareInfo.h"

const wxString RawLogHelper::CREATOR = "Creator";
const wxString RawLogHelper::BLOCK_SIZE = "BlockSize";
const wxString RawLogHelper::DATA_LENGTH = "DataLength";
const wxString RawLogHelper::COMPILATION_TIME = "CompilationTime";
const wxString RawLogHelper::VERSION = "Version";
const wxString RawLogHelper::LOG_VERSION = "LogVersion";
const wxString RawLogHelper::SERIAL_NUMBER = "SerialNumber";
const wxString RawLogHelper::SERIAL_NUMBER_RAW = "SerialNumber Raw";
const wxString RawLogHelper::GPS_DATA_LENGTH = "GPSDataLength";
const wxString RawLogHelper::GPS_DATA_FORMAT = "GPSDataFormat";
const wxString RawLogHelper::SIGNATURE = "Signature";
const wxString RawLogHelper::OPTIONS = "Options";
const wxString RawLogHelper::COMPILE_OPTIONS = "CompileOptions";

wxString RawLogHelper::getCreator()
{
    return wxString(QuorVersion::Name) + " " + QuorVersion::Text;
}

wxString RawLogHelper::getQuorlogHeader(const FirmwareInfo& info, int logVersion, bool triggerLog)
{
    return getQuorlogHeader(info, logVersion, triggerLog, wxDateTime::Now());
}

wxString RawLogHelper::getQuorlogHeader(const FirmwareInfo& info, int logVersion, bool triggerLog,
                                        const wxDateTime& now)
{
    QuorlogHeaderFields fields;
    fields.creator = getCreator();
    fields.version = info.getFirmwareVersionText();
    fields.serialNumber = info.getSerialNumber();
    fields.compilationTime = info.getCompilationTime();
    fields.signature = info.getSignature();
    fields.compileOptions = info.getCompileOptions();
    return fields.toText(logVersion, triggerLog, now);
}

wxString RawLogHelper::getQuorCfgHeader(const FirmwareInfo& info)
{
    return getQuorCfgHeader(info, wxDateTime::Now());
}

wxString RawLogHelper::getQuorCfgHeader(const FirmwareInfo& info, const wxDateTime& now)
{
    auto line = [](const wxString& key, const wxString& value) { return "# " + key + ": " + value + "\n"; };
    wxString text = "# CurrentTime: " + now.Format("%Y-%m-%d") + " " + now.Format("%H:%M:%S") + "\n";
    text << line(CREATOR, getCreator());
    text << line(VERSION, info.getFirmwareVersionText());
    text << line(SERIAL_NUMBER, info.getSerialNumber());
    text << line(SERIAL_NUMBER_RAW, info.getSerialNumberRaw());
    text << line(COMPILATION_TIME, info.getCompilationTime());
    text << line(SIGNATURE, info.getSignature());
    const wxString options = info.getCompileOptions();
    if (!options.empty())
        text << line(COMPILE_OPTIONS, options);
    return text;
}

void RawLogHelper::fillFirmwareInfo(FirmwareInfo& info, const StringHash& header)
{
    auto find = [&header](const wxString& key, wxString& out) {
        const auto it = header.find(key);
        if (it == header.end())
            return false;
        out = it->second;
        return true;
    };
    wxString value;
    if (find(VERSION, value))
        info.setFirmwareVersion(value);
    if (find(SIGNATURE, value))
        info.setSignature(value);
    if (find(SERIAL_NUMBER, value))
        info.setSerialNumber(value);
    if (find(COMPILATION_TIME, value))
        info.setCompilationTime(value);
    if (find(OPTIONS, value))
        info.setFirmwareOptions(value);
    if (find(COMPILE_OPTIONS, value))
        info.setFirmwareCompileOptions(value);
}

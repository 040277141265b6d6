#include "firmware/id/FirmwareInfo.h"

#include "common/DirHelper.h"
#include "common/FileHelper.h"
#include "common/Logger.h"
#include "common/Math.h"
#include "common/TxData.h"
#include "config/DeviceConfigHelper.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(FirmwareInfo, wxObject);

namespace {

const struct
{
    int bit;
    const char* name;
} CompileOptionNames[] = {
    {0x001, "PS2KEYBOARD"},
    {0x002, "N2O_RETARD"},
    {0x004, "WARNING_BEEP"},
    {0x008, "EXPENSIVE_MISC1OUT"},
    {0x010, "EXPENSIVE_MISC2OUT"},
    {0x020, "INJECTOR_DEADTIME_SIMPLE"},
    {0x040, "INJECTOR_TRIM"},
    {0x080, "KNOCK_ALTERNATIVE"},
    {0x100, "TOYOTA_1JZ_VVTI"},
    {0x200, "A340E"},
    {0x400, "ALTERNATIVE_AE_DE_FILM"},
    {0x800, "WOODGAS_CONTROLLER"},
};

wxString upToNulTrimmed(const wxString& text)
{
    wxString out = text;
    const size_t nul = out.find(wxUniChar(0));
    if (nul != wxString::npos)
        out.erase(nul);
    out.Trim(true).Trim(false);
    return out;
}

// strtol over the whole text: true only when every character was taken.
bool readWholeLong(const wxString& text, long& value)
{
    size_t i = 0;
    const size_t n = text.length();
    while (i < n && wxIsspace(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
    {
        negative = text[i] == '-';
        ++i;
    }
    const size_t digitsStart = i;
    long long v = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9')
    {
        if (v < 1000000000000LL)
            v = v * 10 + (text[i].GetValue() - '0');
        ++i;
    }
    if (i == digitsStart || i != n)
        return false;
    value = static_cast<long>(negative ? -v : v);
    return true;
}

// The version of a companion file: the text after the last `separator` of the name without extension.
FirmwareVersion versionOfName(const wxString& name, wxUniChar separator)
{
    const wxString stem = wxFileName(name).GetName();
    const int pos = stem.Find(separator, true);
    return parseVersionText(pos == wxNOT_FOUND ? wxString() : stem.Mid(pos + 1));
}

wxString withSeparator(const wxString& folder)
{
    if (folder.empty() || folder.EndsWith("/"))
        return folder;
    return folder + "/";
}

} // namespace

FirmwareInfo::FirmwareInfo()
{
    for (const auto& option : CompileOptionNames)
        m_compileOptionNames[option.bit] = option.name;
    Logger::logf(LOG_MESSAGE, "m_fwOptions: %d", m_fwOptions);
}

void FirmwareInfo::setFirmwareVersion(const wxString& text)
{
    m_fwVersion = upToNulTrimmed(text);
}

void FirmwareInfo::setCompilationTime(const wxString& text)
{
    m_compilationTime = upToNulTrimmed(text);
}

void FirmwareInfo::setSignature(const wxString& text)
{
    m_signature = text;
    m_signature.Trim(true).Trim(false);
}

FirmwareVersion FirmwareInfo::getFirmwareVersion() const
{
    return parseVersionText(m_fwVersion);
}

void FirmwareInfo::extractFirmwareVersion(const wxString& text, FirmwareVersion& out)
{
    out = parseVersionText(text);
}

void FirmwareInfo::setSerialNumber(const wxString& text)
{
    m_serialNumberRaw = text;
    m_serialNumber = text;
    m_serialNumber.Trim(true).Trim(false);

    if (m_serialNumber.StartsWith("v"))
    {
        m_device = ECUInfo::DEVICE_K7;
        const int underscore = m_serialNumber.Find('_');
        const wxString kind = underscore == wxNOT_FOUND ? wxString() : m_serialNumber.Mid(underscore + 1);
        if (kind.StartsWith("u"))
            m_bootType = ECUInfo::BOOT_UHEX;
        else if (kind.StartsWith("v"))
            m_bootType = ECUInfo::BOOT_VHEX;
        else if (kind.StartsWith("s"))
            m_bootType = ECUInfo::BOOT_SHEX;
        else if (kind.StartsWith("l"))
            m_bootType = ECUInfo::BOOT_LHEX;
        else
            m_bootType = ECUInfo::BOOT_HEX;
    }
    else if (m_serialNumber.StartsWith("r"))
    {
        m_device = ECUInfo::DEVICE_ZELTA;
        m_bootType = getSerialNumberAsLong() < 3072 ? ECUInfo::BOOT_CHEX : ECUInfo::BOOT_CHEX2;
    }
    else
    {
        m_serialNumber = "UNKNOWN";
        m_device = ECUInfo::DEVICE_K7;
        m_bootType = m_deviceChar == '3' ? ECUInfo::BOOT_UHEX : ECUInfo::BOOT_HEX;
    }
}

void FirmwareInfo::setZeltaSerialNumber(const TxData* reply)
{
    wxString text;
    if (reply)
    {
        text = reply->toString();
        const size_t nul = text.find(wxUniChar(0));
        if (nul != wxString::npos)
            text.erase(nul);
    }
    text += "_";
    if (reply && reply->size > 11)
    {
        const unsigned int number = Math::getNumber(reply->data + 8, 4) - 0x01010100u;
        text += wxString::Format("%u", number);
    }
    setSerialNumber(text);
}

long FirmwareInfo::getSerialNumberAsLong() const
{
    const wxString lower = m_serialNumber.Lower();
    const int underscore = lower.Find('_');
    if (underscore == wxNOT_FOUND)
        return -1;
    const wxString rest = lower.Mid(underscore + 1);
    if (rest.empty())
        return -1;
    for (size_t start = 0; start < rest.length(); ++start)
    {
        long value = 0;
        if (readWholeLong(rest.Mid(start), value))
            return value;
    }
    return 0;
}

wxString FirmwareInfo::getSerialNumberRawHEX() const
{
    wxString out;
    for (wxUniChar ch : m_serialNumberRaw)
        out += wxString::Format("%02X ", ch.GetValue());
    return out;
}

void FirmwareInfo::setBootState(int state)
{
    m_bootState = state;
    m_bootType = (state == '2' || state == '3' || state == -1) ? ECUInfo::BOOT_HEX : ECUInfo::BOOT_UHEX;
}

void FirmwareInfo::setFirmwareCompileOptions(const wxString& text)
{
    if (text.empty())
        return;
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    Logger::log(LOG_MESSAGE, "FirmwareInfo::setFirmwareCompileOptions(): " + trimmed);
    m_fwOptions = static_cast<int>(Math::hex2int(trimmed));
    m_detectedParams.clear();
    fillDetectedParams();
    setHighAndLowBoost();
    Logger::logf(LOG_MESSAGE, "m_fwOptions: %d", m_fwOptions);
}

void FirmwareInfo::setFirmwareOptions(const wxString& text)
{
    m_fwOptionsText = text;
    m_detectedParams.clear();
    if (text.length() >= 26 && text.length() <= 29)
    {
        m_fwOptions = static_cast<int>((text[24].GetValue() & 0xFF) * 256 + (text[25].GetValue() & 0xFF));
        fillDetectedParams();
    }
    setHighAndLowBoost();
    Logger::logf(LOG_MESSAGE, "m_fwOptions: %d", m_fwOptions);
}

wxString FirmwareInfo::getCompileOptions() const
{
    if (m_fwOptions == -1)
        return wxString();
    return wxString::Format("%08X", static_cast<unsigned int>(m_fwOptions));
}

void FirmwareInfo::fillDetectedParams()
{
    for (const auto& entry : m_compileOptionNames)
        m_detectedParams[entry.second] = (m_fwOptions & entry.first) == entry.first;
}

void FirmwareInfo::setHighAndLowBoost()
{
    m_detectedParams["12X12"] = is12x12();
    m_detectedParams["HIGHBOOST"] = isHighBoost();
    m_detectedParams["KPAUNIT_4"] = isKpaUnit_4();
    m_detectedParams["KPACONFRES_4"] = isKpaConfRes_4();
}

void FirmwareInfo::forceParams(const BoolHash& params)
{
    for (const auto& entry : params)
        m_detectedParams[entry.first] = entry.second;
}

bool FirmwareInfo::signatureHasAny(std::initializer_list<const char*> markers) const
{
    return std::any_of(markers.begin(), markers.end(),
                       [this](const char* m) { return m_signature.Contains(m); });
}

bool FirmwareInfo::is12x12() const
{
    return signatureHasAny({"12x12", "12X12"});
}
bool FirmwareInfo::is16x14() const
{
    return signatureHasAny({"16x14", "16X14"});
}
bool FirmwareInfo::isKpaUnit_4() const
{
    return signatureHasAny({"kpa=4,1", "kpa=4,2", "kpa=4,4"});
}
bool FirmwareInfo::isHighBoost() const
{
    return signatureHasAny({"kpa=2,2", "kpa=4,2"});
}
bool FirmwareInfo::isNormalBoost() const
{
    return signatureHasAny({"kpa=2,1", "kpa=4,1"});
}
bool FirmwareInfo::isKpaConfRes_4() const
{
    return signatureHasAny({"kpa=2,4", "kpa=4,4"});
}

bool FirmwareInfo::isPs2() const
{
    const auto it = m_detectedParams.find("PS2KEYBOARD");
    return it != m_detectedParams.end() && it->second;
}

void FirmwareInfo::getProhibit(int& word)
{
    const FirmwareVersion v = getFirmwareVersion();
    word = (v.m_patch & 0x7F) | ((v.m_minor & 7) << 7) | ((v.m_major & 7) << 10);
    if (isPs2())
        word |= 0x8000;
}

bool FirmwareInfo::isEmpty() const
{
    if (m_device == ECUInfo::DEVICE_K7)
        return m_compilationTime.empty() && m_fwVersion.empty() && m_serialNumber.empty() &&
               m_signature.empty();
    if (m_device == ECUInfo::DEVICE_ZELTA)
        return m_fwVersion.empty() && m_serialNumber.empty() && m_signature.empty();
    return true;
}

bool FirmwareInfo::isValid() const
{
    if (m_device == ECUInfo::DEVICE_K7)
        return m_fwVersion.StartsWith("1");
    return m_device == ECUInfo::DEVICE_ZELTA;
}

bool FirmwareInfo::isIdentical(const FirmwareInfo& other) const
{
    return m_serialNumber == other.m_serialNumber && getFirmwareVersion() == other.getFirmwareVersion() &&
           isHighBoost() == other.isHighBoost();
}

bool FirmwareInfo::isZeltaDevelBootloader() const
{
    return m_device == ECUInfo::DEVICE_ZELTA && !m_serialNumber.StartsWith("r2.1") &&
           getSerialNumberAsLong() >= 3072;
}

wxString FirmwareInfo::getIniFileDevicePrefix(int device)
{
    switch (device)
    {
    case ECUInfo::DEVICE_ZELTA:
        return "zelta";
    case ECUInfo::DEVICE_ARM:
        return "Arm";
    case ECUInfo::DEVICE_AIM:
        return "AIM";
    case ECUInfo::DEVICE_MODBUS:
        return "modbus";
    default:
        return "k7";
    }
}

wxString FirmwareInfo::getIniFilePlatformPrefix()
{
    return "quorDesk-";
}

wxString FirmwareInfo::getIniFile() const
{
    const wxString folder = DatabaseHelper::getDataBaseDir(m_device);
    const wxString pattern = getIniFilePlatformPrefix() + getIniFileDevicePrefix(m_device) + "*.ini";
    return FirmwareInfoHelper::findNearestFile(folder, pattern, '-', getFirmwareVersion());
}

wxArrayString FirmwareInfo::getAvailableIniFiles(int device)
{
    wxArrayString files;
    const wxString folder = DirHelper::GetPath(DH_CONFIG, false);
    if (folder.empty() || !wxDir::Exists(folder))
        return files;
    FileHelper::GetAllFiles(folder, &files,
                            getIniFilePlatformPrefix() + getIniFileDevicePrefix(device) + "*.ini",
                            wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
    return files;
}

wxString FirmwareInfo::getHeaderFile() const
{
    const wxString prefix = m_device == ECUInfo::DEVICE_ZELTA ? "zelta_" : "firmware_";
    const wxString name = prefix + m_fwVersion + "/" + "global.h";
    wxString path;
    for (DirHelperTypes kind : {DH_PROJECTS, DH_FW_DESC})
    {
        path = DirHelper::GetPath(kind, true) + name;
        if (wxFileName::FileExists(path))
        {
            Logger::log(LOG_MESSAGE, "FirmwareInfo::getHeaderFile() header: " + path);
            return path;
        }
    }
    Logger::log(LOG_MESSAGE, "FirmwareInfo::getHeaderFile() header NOT FOUND: " + path);
    wxString nearest;
    if (FirmwareInfoHelper::getFirstLessHeader(nearest, getFirmwareVersion(), m_device))
    {
        Logger::log(LOG_MESSAGE, "FirmwareInfo::getHeaderFile() use nearest header: " + nearest);
        return nearest;
    }
    return wxString();
}

wxString FirmwareInfo::geDefaultConfigFile() const
{
    wxString pattern = "config_*.quorcfg";
    if (m_device == ECUInfo::DEVICE_ZELTA)
        pattern = "zelta_*.quorcfg";
    else if (m_device == ECUInfo::DEVICE_ARM)
        pattern = "arm_*.quorcfg";
    const wxString folder = DirHelper::GetPath(DH_DEFAULT_FW_CONFIGS, true);
    return FirmwareInfoHelper::findNearestFile(folder, pattern, '_', getFirmwareVersion());
}

void FirmwareInfoHelper::fillVersion(const wxString& text, FirmwareVersion& version)
{
    version = parseVersionText(text);
}

wxString FirmwareInfoHelper::findNearestFile(const wxString& folder, const wxString& pattern,
                                             wxUniChar separator, const FirmwareVersion& wanted)
{
    wxString best;
    FirmwareVersion bestVersion;
    for (const auto& [name, path] : DirHelper::ListFiles(folder, pattern))
    {
        const FirmwareVersion v = versionOfName(name, separator);
        if (v == wanted)
            return path;
        // Only a lower version of the same minor number may stand in; the major number is not compared.
        if (v < wanted && v.m_minor == wanted.m_minor && bestVersion < v)
        {
            best = path;
            bestVersion = v;
        }
    }
    return best;
}

bool FirmwareInfoHelper::getFirstLessHeader(wxString& path, const FirmwareVersion& version, int device)
{
    wxString projectsPath;
    wxString descPath;
    const FirmwareVersion projects =
        getFirstLessExistHeader(DirHelper::GetPath(DH_PROJECTS, true), version, device, projectsPath);
    const FirmwareVersion desc =
        getFirstLessExistHeader(DirHelper::GetPath(DH_FW_DESC, true), version, device, descPath);
    const FirmwareVersion none;
    if (projects == none && desc == none)
        return false;
    path = desc > projects ? descPath : projectsPath;
    return true;
}

FirmwareVersion FirmwareInfoHelper::getFirstLessExistHeader(const wxString& folder,
                                                            const FirmwareVersion& version, int device,
                                                            wxString& path)
{
    wxDir dir;
    if (folder.empty() || !wxDir::Exists(folder) || !dir.Open(folder))
    {
        Logger::log(LOG_MESSAGE, "CANNOT OPEN DIR - " + folder);
        return FirmwareVersion();
    }
    const wxString prefix = device == ECUInfo::DEVICE_ZELTA ? "zelta" : "firmware";
    wxArrayString names = FileHelper::ListNames(folder, prefix + "_*", wxDIR_DIRS);
    // Text order on purpose: firmware folders are compared as names, as they always have been.
    std::sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) { return a > b; });

    const wxString target =
        prefix + "_" + wxString::Format("%d.%d.%d", version.m_major, version.m_minor, version.m_patch);
    for (const wxString& candidate : names)
    {
        if (candidate > target)
            continue;
        const wxString header = withSeparator(folder) + candidate + "/global.h";
        if (!wxFileName::FileExists(header))
            continue;
        path = header;
        return parseVersionText(candidate.AfterFirst('_'));
    }
    return FirmwareVersion();
}

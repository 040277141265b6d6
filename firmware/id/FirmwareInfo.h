// What a device reports about its firmware (kind, version, serial number, signature, option bits,
// bootloader facts), the flags derived from it, and the choice of its companion files.
#pragma once

#include "common/Containers.h"
#include "firmware/id/ECUInfo.h"
#include "firmware/id/FirmwareVersion.h"

#include <wx/object.h>
#include <wx/string.h>

class TxData;

class FirmwareInfo : public wxObject
{
public:
    FirmwareInfo();
    FirmwareInfo(const FirmwareInfo& other) = default;
    FirmwareInfo& operator=(const FirmwareInfo& other) = default;

    int getDevice() const { return m_device; }
    void setDevice(int device) { m_device = device; }

    /// The text up to its first NUL character, trimmed at both ends.
    void setFirmwareVersion(const wxString& text);
    void setCompilationTime(const wxString& text);
    void setSignature(const wxString& text);

    const wxString& getFirmwareVersionText() const { return m_fwVersion; }
    const wxString& getCompilationTime() const { return m_compilationTime; }
    const wxString& getSignature() const { return m_signature; }
    const wxString& getSerialNumber() const { return m_serialNumber; }
    const wxString& getSerialNumberRaw() const { return m_serialNumberRaw; }
    int getFirmwareOptions() const { return m_fwOptions; }
    const wxString& getFirmwareOptionsText() const { return m_fwOptionsText; }
    int getBootType() const { return m_bootType; }
    void setBootType(int type) { m_bootType = type; }
    int getBootState() const { return m_bootState; }

    FirmwareVersion getFirmwareVersion() const;
    static void extractFirmwareVersion(const wxString& text, FirmwareVersion& out);

    /// Stores the serial number and derives the device kind and the boot type from it.
    void setSerialNumber(const wxString& text);
    /// Builds the Zelta display's serial number from its identity answer.
    void setZeltaSerialNumber(const TxData* reply);
    /// The number after the first "_" of the serial number; -1 when there is none, 0 when unreadable.
    long getSerialNumberAsLong() const;
    wxString getSerialNumberRawHEX() const;

    void setBootState(int state);
    /// Option bits from a hex text (log and configuration headers); an empty text changes nothing.
    void setFirmwareCompileOptions(const wxString& text);
    /// Option bits from the device's options answer (characters 24 and 25 of a 26..29 character text).
    void setFirmwareOptions(const wxString& text);
    /// "%08X" of the option bits, empty when they are not known.
    wxString getCompileOptions() const;

    void fillDetectedParams();
    void setHighAndLowBoost();
    void forceParams(const BoolHash& params);
    void clearDetectedParams() { m_detectedParams.clear(); }
    const BoolHash& getDetectedParams() const { return m_detectedParams; }

    bool is12x12() const;
    bool is16x14() const;
    bool isKpaUnit_4() const;
    bool isHighBoost() const;
    bool isNormalBoost() const;
    bool isKpaConfRes_4() const;
    bool isPs2() const;

    /// The packed version word written into a configuration's prohibit bytes; ECUInfo::NO_PROHIBIT_CODE
    /// stored there switches the check off.
    void getProhibit(int& word);

    bool isEmpty() const;
    bool isValid() const;
    bool isIdentical(const FirmwareInfo& other) const;
    bool isZeltaDevelBootloader() const;

    // Companion files of the firmware: description, header, default configuration.
    static wxString getIniFileDevicePrefix(int device);
    static wxString getIniFilePlatformPrefix();
    /// The full path of the firmware's description (exact version, else the nearest lower one); empty if
    /// none.
    wxString getIniFile() const;
    static wxArrayString getAvailableIniFiles(int device);
    wxString getHeaderFile() const;
    wxString geDefaultConfigFile() const;

    int m_device = ECUInfo::DEVICE_NONE;
    wxString m_compilationTime;
    wxString m_fwVersion;
    wxString m_serialNumberRaw;
    wxString m_serialNumber;
    wxString m_signature;
    int m_fwOptions = -1;
    wxString m_fwOptionsText;
    Int2StringHash m_compileOptionNames;
    BoolHash m_detectedParams;
    int m_bootType = ECUInfo::BOOT_UNKNOWN;
    int m_bootState = -1;
    unsigned char m_bootStateChar = 0;
    unsigned char m_deviceChar = 0;

private:
    bool signatureHasAny(std::initializer_list<const char*> markers) const;

    wxDECLARE_DYNAMIC_CLASS(FirmwareInfo);
};

/// Static lookups of the firmware's companion files.
class FirmwareInfoHelper
{
public:
    static void fillVersion(const wxString& text, FirmwareVersion& version);
    /// A fallback header from the projects folder or the firmware-description folder.
    static bool getFirstLessHeader(wxString& path, const FirmwareVersion& version, int device);
    /// The version of the fallback header found in one folder (path set), or 0.0.0 (path untouched).
    static FirmwareVersion getFirstLessExistHeader(const wxString& folder, const FirmwareVersion& version,
                                                   int device, wxString& path);
    /// The full path of the file matching `pattern` whose version (after the last `separator` of the name
    /// without extension) equals `wanted`, else of the highest lower one of the same minor number; the
    /// folder is seen together with its data-file overlay, whose copy wins on the same name.
    static wxString findNearestFile(const wxString& folder, const wxString& pattern, wxUniChar separator,
                                    const FirmwareVersion& wanted);
};

// Turns a log downloaded from the ECU's SD card into the program's own files in the device folder: a
// block log that replays like a live one (header, configuration pages, one realtime packet per card
// record, GPS fixes, the EEPROM image) and, for a trigger-frame log, the trigger log of its bytes.
#pragma once

#include "comm/packets/TriggerFrame.h"
#include "common/Containers.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <array>

class FirmwareInfo;
class MTConfigData;
class STDataModelBase;
class VEZAFileLogger;

class SDCardLogConverter
{
public:
    static constexpr unsigned EepromSize = 4096;
    static constexpr unsigned EepromChunks = 22;
    static constexpr unsigned EepromChunkSize = 192;

    /// None owned; `info` is the identity the headers start from, `model` and `config` give the pages
    /// (both may be null: the block log then has no pages).
    SDCardLogConverter(FirmwareInfo* info, STDataModelBase* model, MTConfigData* config);

    /// The 0-based list position of the log being converted (its files are numbered from 1).
    void setPosition(int position) { m_position = position; }
    /// When the download of the log began; the user-log line tells the time since.
    void setLogStartTime(const wxDateTime& time) { m_logStartTime = time; }

    /// Converts a trigger-frame log into a block log and a trigger log; true when both were written.
    bool SaveTFDataToFile(const unsigned char* data, unsigned int length);
    /// Converts a block-record log into a block log; true when it was written.
    bool SaveDataToFile(const unsigned char* data, unsigned int length);
    /// Writes the trigger log: a 512-byte header block, then the log's bytes unchanged.
    bool ExportTFDataToLogK7(const unsigned char* data, unsigned int length);

    /// Prepares a block log (header, file, pages) and returns its final path; the logger writes a
    /// temporary file beside it that `completeBlockLog` renames.
    wxString initVEZAFileLogger(VEZAFileLogger& logger);
    void overWriteFWInfo(FirmwareInfo& info) const;
    void fillLogHeader(const IntArray& frame);
    void fillEeprom(const IntArray& frame);
    void saveEepromToFile(VEZAFileLogger& logger);
    /// The card's GPS record as the 18 bytes of the program's GPS packet (byte 13 left for the caller).
    static void k7ToQd_gpsLog_converter(const IntArray& frame, unsigned char* out);
    static void initVEZAData(unsigned char* out);
    /// A serial number text as a file name part: characters other than letters, digits, '.', '_' and
    /// '-' become '_', so a card's text cannot lead outside the folder.
    static wxString fileNamePart(const wxString& text);

    const wxString& getBlockLogPath() const { return m_blockLogPath; }
    const wxString& getTriggerLogPath() const { return m_triggerLogPath; }
    const StringHash& getCardHeader() const { return m_cardHeader; }
    const std::array<unsigned char, EepromSize>& getEeprom() const { return m_eeprom; }

private:
    wxString newFileName(const FirmwareInfo& identity, const char* extension) const;
    bool completeBlockLog(VEZAFileLogger& logger, const wxString& path, bool prepared);
    void reportSaved(const wxString& path, bool saved);

    FirmwareInfo* m_firmwareInfo;
    STDataModelBase* m_dataModel;
    MTConfigData* m_configData;
    int m_position = 0;
    wxDateTime m_logStartTime = wxDateTime::Now();
    std::array<unsigned char, EepromSize> m_eeprom{};
    bool m_eepromFilled = false;
    StringHash m_cardHeader;
    wxString m_blockLogPath;
    wxString m_triggerLogPath;
};

// The layout of the ECU's SD card: sectors and their CRC, the index sectors that list the logs, the
// rules that turn an index into a list of logs, log lengths, firmware words, the summary of a log, and
// the process-wide cache of the last list found on a card.
#pragma once

#include "common/Descriptors.h"
#include "common/wxVariantHash.h"
#include "firmware/id/FirmwareVersion.h"

#include <vector>

/// CRC-16/XMODEM of `length` bytes, the CRC a card block travels with.
unsigned short getCRC(const unsigned char* data, unsigned int length);

/// One entry of an index sector.
struct SDIndexEntry
{
    unsigned int m_start = 0;
    int m_dataType = 1;
    int m_fwWord = -1;
    int m_serial = -1;
};

class SDCardFile
{
public:
    static constexpr unsigned int SectorSize = 512;
    /// A sector as it travels from the ECU: 512 bytes, then the CRC high and low byte.
    static constexpr unsigned int BlockSize = 514;
    static constexpr unsigned int DataAreaStart = 256;
    static constexpr unsigned int LastSector = 0x7FFFFF;
    static constexpr int DefaultRecordSize = 69;
    /// Most bytes a download gathers for one log; a longer range on a damaged index is cut here.
    static constexpr unsigned int MaxLogBytes = 256u * 1024u * 1024u;

    static bool isDataValid(const unsigned char* data, unsigned int length);
    static bool checkSectorIsEmpty(const unsigned char* data, unsigned int length);
    /// The CRC of bytes 0 .. length-3 against the two last bytes (high first); a mismatch is logged.
    static bool isCRCValid(const unsigned char* block, unsigned int length);
    static bool isQUORFilesystem(const unsigned char* sector);
    /// The header's version number split decimally: v / 10000, (v / 100) % 100, v % 100.
    static FirmwareVersion getFwVersion(const unsigned char* sector);
    static int getFWVersionAsInt(const unsigned char* sector);
    static unsigned char getInodeVersion(const unsigned char* sector);
    /// Splits a packed firmware word: patch bits 0-6, minor 7-9, major 10-12, fourth 13-15.
    static void getFWVersion_New(long word, int& major, int& minor, int& patch, int& fourth);
    /// Seconds of a block-record log: ten records a second.
    static unsigned int CalcLogTimeLength(unsigned int sectors, unsigned int recordSize);
    /// The raw length figure of a trigger-frame log, floor(7 * sectors / 10).
    static unsigned int CalcLogTimeLength(unsigned int sectors);
    /// Adds what a buffer of trigger-frame stream holds to a summary's running totals; always true.
    static bool parseTriggerFrame(const unsigned char* data, unsigned int length, wxVariantHash& totals);

    /// Appends the entries of one index sector read with `inodeVersion` (1 to 3) up to the first start of
    /// 0; false for another inode version.
    static bool readIndexEntries(const unsigned char* sector, unsigned char inodeVersion,
                                 std::vector<SDIndexEntry>& entries);
    /// Builds the list of logs from the index entries and the stop index; `recordSize` gives the length
    /// of block-record logs, `dataSize` goes into their `m_dataSize` (others get `otherDataSize`).
    static void buildFileList(const std::vector<SDIndexEntry>& entries, unsigned int stopIdx, int recordSize,
                              int dataSize, int otherDataSize, MMCFilesDescA& files);
    /// The record size a stop sector's data size byte (byte 510) stands for: 64 to 75, else 69.
    static int dataSizeOf(const unsigned char* stopSector);
    static int recordSizeFor(int dataSize);
    /// The firmware mismatch test of a search: true (and the card's version as "%d.%d.%d") when the
    /// connected firmware (1.1.87 or later) writes another header version number than the card holds.
    static bool firmwareMismatch(const unsigned char* indexSector, wxString& cardVersion);
    /// The next-log test on a data sector's sequence byte; `previous` is updated (start it at -1).
    static bool isNextLog(unsigned char sequence, int& previous);

    /// A new summary table with its starting keys.
    static wxVariantHash* newSummary(const MMCFilesDesc& file);
    /// Adds a sampled block-record sector's first record to the summary.
    static void addRecordToSummary(const unsigned char* sector, wxVariantHash& summary);
    /// Fills in the final values; `sampleKey` is "Sample count" or "SampleCount".
    static void finishSummary(wxVariantHash& summary, const wxVariantHash& totals, const MMCFilesDesc& file,
                              long samples, const wxString& sampleKey);
    /// The rows every summary has: "FW version" and "Serial #".
    static void identityRows(wxVariantHash& summary, const MMCFilesDesc& file);
    /// "%02d/%02d/%04d\n%02d:%02d:%02d" of a packed GPS date and time; empty when the year is not valid.
    static wxString gpsDateTime(unsigned int date, unsigned int time);
};

/// The quarter-step search for the last written sector of the data area, driven by the medium that
/// reads the probed sectors.
class SDStopIndexSearch
{
public:
    explicit SDStopIndexSearch(unsigned int lastEntryStart);
    /// The sector to read next.
    unsigned int probe() const { return m_probe; }
    /// Takes the probed sector's state; true when the search has ended.
    bool feed(bool empty);
    bool done() const { return m_low + 1 >= m_high; }
    unsigned int result() const { return m_probe; }

private:
    unsigned int m_low;
    unsigned int m_high = SDCardFile::LastSector;
    unsigned int m_probe;
};

/// The last list of logs found on a card, shared by the process (the GUI thread, or the worker while a
/// Man-mode operation runs; never both).
class SDStaticInfo
{
public:
    static MMCFilesDescA m_mmcdescarr;
    static bool m_dirty;
    static int m_lastRefreshTime;
    static unsigned char m_state;
    static int m_ecuserialnum;

    static void setLastRefreshTime();
    static int getLastRefreshTime() { return m_lastRefreshTime; }
    static wxString getLastRefreshTimeAsString();
    static void setState(unsigned char state);
    static void setDirty(bool dirty);
};

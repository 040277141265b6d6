/*
 * Decodes the raw sectors of a QUOR SD card into a list of logs and a summary for each log. The
 * index sector gives the entries, buildFileList() turns them with the stop index into start, end
 * and length, and SDStopIndexSearch narrows down that stop index from probes that the caller
 * reads. Summaries gather sums first, from block records or from trigger frames, and
 * finishSummary() turns them into averages and percentages. SDStaticInfo keeps the listing and its
 * refresh state in statics, so all its users share one card's state.
 */
#include "comm/device/sdcard/SDCardFile.h"

#include "comm/packets/TriggerFrameReceiver.h"
#include "common/Logger.h"
#include "common/Math.h"
#include "common/QuorContext.h"
#include "firmware/id/FirmwareInfo.h"

#include <wx/datetime.h>
#include <wx/time.h>

#include <algorithm>
#include <limits>

namespace {
// Lengths of trigger-frame logs are estimates: the ECU writes about 1.166667 times as many sectors as
// a block-record log of the same time.
constexpr double TriggerLogSectorFactor = 1.1666669845581055;
// Logs of this firmware on begin with nine sectors of identity and EEPROM records.
const FirmwareVersion FirstVersionWithLogHeader(1, 1, 96);
// The first firmware whose header version number can be compared with the packed firmware word.
const FirmwareVersion FirstVersionWithCardWord(1, 1, 87);
// Frames longer than this are not records of a card log.
constexpr int MaxCardFrameLength = 252;
// Both minimums follow from the highest byte read in parseTriggerFrame(): index 47 in the first
// kind of frame, index 16 in the second.
constexpr int RealtimeFrameMinLength = 48;
constexpr int GpsFrameMinLength = 17;

// High byte first: the bytes 0x04 0xE0 give 1248.
unsigned int word16(const unsigned char* bytes)
{
    return static_cast<unsigned int>(bytes[0] << 8 | bytes[1]);
}

// Looking up a missing key inserts a null variant; it is made 0 here, so counters need no set-up
// before addLong() or raiseLong().
long longOf(wxVariantHash& table, const wxString& key)
{
    wxVariant& value = table[key];
    if (value.IsNull())
        value = 0L;
    return value.GetLong();
}

void addLong(wxVariantHash& table, const wxString& key, long add)
{
    table[key] = longOf(table, key) + add;
}

// Keeps a running maximum. A missing key counts as 0 and is left in the table as 0 when `value` is
// not above that.
void raiseLong(wxVariantHash& table, const wxString& key, long value)
{
    if (value > longOf(table, key))
        table[key] = value;
}

// The frame holds one byte per int, hence the masks. The caller checks that `at + 1` is inside the
// frame.
unsigned int frameWord(const IntArray& frame, size_t at)
{
    return static_cast<unsigned int>((frame[at] & 0xFF) << 8 | (frame[at + 1] & 0xFF));
}
} // namespace

unsigned short getCRC(const unsigned char* data, unsigned int length)
{
    unsigned short crc = 0;
    for (unsigned int i = 0; i < length; ++i)
        crc = Math::crc16(crc, data[i]);
    return crc;
}

// Empty means filled throughout with 0x00 or with 0xFF. A sector of any other repeated byte counts
// as data, and a length of zero counts as empty.
bool SDCardFile::checkSectorIsEmpty(const unsigned char* data, unsigned int length)
{
    if (length == 0)
        return true;
    const unsigned char first = data[0];
    if (first != 0x00 && first != 0xFF)
        return false;
    return std::all_of(data, data + length, [first](unsigned char b) { return b == first; });
}

bool SDCardFile::isDataValid(const unsigned char* data, unsigned int length)
{
    return !checkSectorIsEmpty(data, length);
}

// The last two bytes hold the CRC of all the bytes before them, high byte first: in a 512-byte
// block it covers 510. Below two bytes there is no CRC to read, and `length - 2` would wrap.
bool SDCardFile::isCRCValid(const unsigned char* block, unsigned int length)
{
    if (length < 2)
        return false;
    const unsigned short computed = getCRC(block, length - 2);
    const unsigned short received = static_cast<unsigned short>(block[length - 2] << 8 | block[length - 1]);
    if (computed == received)
        return true;
    Logger::logf(0, "SDCard block invalid CRC, calculated=%04x, received=%04x", computed, received);
    return false;
}

bool SDCardFile::isQUORFilesystem(const unsigned char* sector)
{
    return sector[0] == 'Q' && sector[1] == 'U' && sector[2] == 'O' && sector[3] == 'R';
}

// The word packs the version in decimal: 10187 gives 1, 1 and 87. The words of the index entries
// are packed by bits instead and go through getFWVersion_New().
FirmwareVersion SDCardFile::getFwVersion(const unsigned char* sector)
{
    const int v = getFWVersionAsInt(sector);
    return FirmwareVersion(v / 10000, (v / 100) % 100, v % 100);
}

int SDCardFile::getFWVersionAsInt(const unsigned char* sector)
{
    return static_cast<int>(word16(sector + 4));
}

// Selects the entry layout in readIndexEntries().
unsigned char SDCardFile::getInodeVersion(const unsigned char* sector)
{
    return sector[7];
}

// Seven bits of patch, then three bits each for minor, major and the fourth number: 1248 is 1024 +
// 128 + 96, which gives 1.1.96 with a fourth number of 0.
void SDCardFile::getFWVersion_New(long word, int& major, int& minor, int& patch, int& fourth)
{
    patch = static_cast<int>(word & 0x7F);
    minor = static_cast<int>((word >> 7) & 0x7);
    major = static_cast<int>((word >> 10) & 0x7);
    fourth = static_cast<int>((word >> 13) & 0x7);
}

// A tenth of the number of records the sectors hold. The integer division counts whole records per
// sector: size 75 gives 6, so 1000 sectors give 600.
unsigned int SDCardFile::CalcLogTimeLength(unsigned int sectors, unsigned int recordSize)
{
    if (recordSize == 0)
        return 0;
    // A card's index may claim any sector count: the length saturates rather than wrapping.
    const double tenths = 0.1 * static_cast<double>(512 / recordSize) * sectors;
    // The limit is tested before the cast, because converting a double outside the target's range
    // is undefined.
    return tenths >= static_cast<double>(std::numeric_limits<unsigned int>::max())
               ? std::numeric_limits<unsigned int>::max()
               : static_cast<unsigned int>(tenths);
}

// Counts 0.7 per sector, as the other overload does for seven records per sector. The product is
// taken in 64 bits so that a large sector count cannot overflow it.
unsigned int SDCardFile::CalcLogTimeLength(unsigned int sectors)
{
    return static_cast<unsigned int>(static_cast<unsigned long long>(sectors) * 7 / 10);
}

// The date holds the year in its low 7 bits, then 4 bits of month and 5 of day: 31512 is
// 15/06/2024. The time is decimal with tens of seconds last: 12345 is 12:34:50. A year of 10 or
// less gives an empty string, which parseTriggerFrame() takes as no valid GPS time.
wxString SDCardFile::gpsDateTime(unsigned int date, unsigned int time)
{
    const unsigned int year = date & 0x7F;
    if (year <= 10)
        return wxString();
    const unsigned int month = (date >> 7) & 0xF;
    const unsigned int day = (date >> 11) & 0x1F;
    return wxString::Format("%02u/%02u/%04u\n%02u:%02u:%02u", day, month, 2000 + year, time / 1000,
                            (time / 10) % 100, (time % 10) * 10);
}

// Adds the frames found in `data` to `totals`, which carries over from call to call. The receiver
// does not: a frame begun in one call is not continued in the next. "avgrpm" and "avgmap" hold
// plain sums until finishSummary() divides them.
bool SDCardFile::parseTriggerFrame(const unsigned char* data, unsigned int length, wxVariantHash& totals)
{
    TriggerFrameFSMCRC receiver;
    long samples = 0, maxRpm = 0, maxMap = 0, rpmSum = 0, mapSum = 0, launch = 0, als = 0;
    bool gps = false;
    wxString gpsText;
    for (unsigned int i = 0; i < length; ++i)
    {
        if (!receiver.parse(data[i]))
            continue;
        const IntArray& frame = receiver.getFrame();
        const int size = static_cast<int>(frame.size());
        const int type = receiver.getType();
        // The length test comes first because byte 47 is read below. The offsets used here match
        // those of addRecordToSummary(), so both kinds of log are summed alike.
        if (type == 32 && size >= RealtimeFrameMinLength)
        {
            const long rpm = frameWord(frame, 14);
            const long map = frameWord(frame, 4) / 4;
            ++samples;
            rpmSum += rpm;
            mapSum += map;
            maxRpm = std::max(maxRpm, rpm);
            maxMap = std::max(maxMap, map);
            if (frame[47] & 0x80)
                ++als;
            if (frame[47] & 0x40)
                ++launch;
        }
        else if (type == 48 && size >= GpsFrameMinLength && size <= MaxCardFrameLength)
        {
            const wxString text = gpsDateTime(frameWord(frame, 13), frameWord(frame, 15));
            if (!text.empty())
            {
                gpsText = text;
                gps = true;
            }
        }
    }
    addLong(totals, "samples", samples);
    raiseLong(totals, "maxrpm", maxRpm);
    raiseLong(totals, "maxmap", maxMap);
    addLong(totals, "avgrpm", rpmSum);
    addLong(totals, "avgmap", mapSum);
    addLong(totals, "launchon", launch);
    addLong(totals, "alson", als);
    wxVariant& hasGps = totals["hasvalidGPS"];
    if (hasGps.IsNull())
        hasGps = false;
    // The first call that finds a valid time settles the log's date, and later calls leave it.
    // Within one call the last valid frame wins.
    if (!hasGps.GetBool() && gps)
    {
        hasGps = true;
        totals["gpsdatetime"] = gpsText;
    }
    return true;
}

// Appends to `entries` without clearing it. An unknown version returns false and leaves it
// untouched; a known one returns true even when the index is empty.
bool SDCardFile::readIndexEntries(const unsigned char* sector, unsigned char inodeVersion,
                                  std::vector<SDIndexEntry>& entries)
{
    unsigned int entrySize = 0;
    switch (inodeVersion)
    {
    case 1:
        entrySize = 3;
        break;
    case 2:
        entrySize = 4;
        break;
    case 3:
        entrySize = 8;
        break;
    default:
        return false;
    }
    // Entries follow the 8-byte sector header, and the bound keeps a partial entry at the end of
    // the sector from being read.
    for (unsigned int at = 8; at + entrySize <= SectorSize; at += entrySize)
    {
        const unsigned char* e = sector + at;
        SDIndexEntry entry;
        // A 24-bit number, high byte first, whose lowest bit is not part of the sector: the bytes
        // 00 40 00 give 0x4000 >> 1 = 8192. A start of 0 marks the end of the list.
        entry.m_start = (static_cast<unsigned int>(e[0]) << 16 | e[1] << 8 | e[2]) >> 1;
        if (entry.m_start == 0)
            break;
        if (inodeVersion >= 2)
            entry.m_dataType = e[3];
        // Only this layout carries a firmware word and a serial; entries of the others keep the
        // defaults of SDIndexEntry.
        if (inodeVersion == 3)
        {
            entry.m_fwWord = static_cast<int>(word16(e + 4));
            entry.m_serial = static_cast<int>(word16(e + 6));
        }
        entries.push_back(entry);
    }
    return true;
}

// Replaces the contents of `files`. The entries must be in ascending order of start, since each
// log's end is worked out from the entry after it.
void SDCardFile::buildFileList(const std::vector<SDIndexEntry>& entries, unsigned int stopIdx, int recordSize,
                               int dataSize, int otherDataSize, MMCFilesDescA& files)
{
    files.Clear();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const SDIndexEntry& entry = entries[i];
        MMCFilesDesc desc;
        desc.m_spare = -1;
        desc.m_startIdx = entry.m_start;
        // A log ends one sector before the next begins, the last one at the stop index: starts of
        // 8192 and 9000 make the first log 8192 to 8999, which is 808 sectors.
        desc.m_endIdx = i + 1 < entries.size() ? entries[i + 1].m_start - 1 : stopIdx;
        desc.m_stopIdx = stopIdx;
        desc.m_dataType = static_cast<unsigned char>(entry.m_dataType);
        desc.m_fwWord = entry.m_fwWord;
        desc.m_serial = entry.m_serial;
        desc.m_readBlockCount = 0;
        const unsigned int sectors = desc.m_endIdx - desc.m_startIdx + 1;
        if (entry.m_dataType == 1)
        {
            desc.m_timeLength = CalcLogTimeLength(sectors, static_cast<unsigned int>(recordSize));
            desc.m_isTriggerLog = false;
            desc.m_dataSize = dataSize;
        }
        else if (entry.m_dataType == 2)
        {
            desc.m_timeLength =
                static_cast<unsigned int>(CalcLogTimeLength(sectors) / TriggerLogSectorFactor);
            desc.m_isTriggerLog = true;
            desc.m_dataSize = otherDataSize;
            int major, minor, patch, fourth;
            getFWVersion_New(entry.m_fwWord, major, minor, patch, fourth);
            if (FirmwareVersion(major, minor, patch) >= FirstVersionWithLogHeader)
            {
                // The span is one less than the sector count, so taking off nine header sectors
                // leaves span - 8. A log of 1009 sectors has 1000 of data: 700 by
                // CalcLogTimeLength(), 599 after the factor. Logs with a span of 9 or less are
                // left out of the list.
                const unsigned int span = desc.m_endIdx - desc.m_startIdx;
                if (span <= 9)
                    continue;
                desc.m_timeLength =
                    static_cast<unsigned int>(CalcLogTimeLength(span - 8) / TriggerLogSectorFactor);
            }
        }
        else
        {
            desc.m_timeLength = 0;
            desc.m_isTriggerLog = false;
            desc.m_dataSize = otherDataSize;
        }
        // Drops logs of a single sector, and also entries whose end falls before their start, as
        // with two equal starts. The unsigned sector count has wrapped for those, so their lengths
        // mean nothing.
        if (desc.m_startIdx < desc.m_endIdx)
            files.Add(desc, 1);
    }
}

// 0 and 255 are what an empty sector holds at this byte, so they give -2 for no known size, which
// recordSizeFor() turns into the default.
int SDCardFile::dataSizeOf(const unsigned char* stopSector)
{
    const int size = stopSector[510];
    return size == 0 || size == 255 ? -2 : size;
}

// Sizes outside 64 to 75 fall back to the default, so the divisor in CalcLogTimeLength() comes
// from a narrow range.
int SDCardFile::recordSizeFor(int dataSize)
{
    return dataSize >= 64 && dataSize <= 75 ? dataSize : DefaultRecordSize;
}

// Reports false when there is no FirmwareInfo or its version is too early to compare.
// `cardVersion` is written only when the result is true.
bool SDCardFile::firmwareMismatch(const unsigned char* indexSector, wxString& cardVersion)
{
    auto* info = dynamic_cast<FirmwareInfo*>(QuorContextHelper::getObject("FirmwareInfo"));
    if (!info)
        return false;
    // Versions compare by their numbers: as text 1.1.9 would pass 1.1.87 and 1.1.100 would not.
    if (parseVersionText(info->getFirmwareVersionText()) < FirstVersionWithCardWord)
        return false;
    int word = 0;
    info->getProhibit(word);
    if (getFWVersionAsInt(indexSector) == word)
        return false;
    const FirmwareVersion card = getFwVersion(indexSector);
    cardVersion = wxString::Format("%d.%d.%d", card.getMajor(), card.getMinor(), card.getPatch());
    return true;
}

// A log goes on while the sequence byte repeats or rises by one, with 0 following 255. A negative
// `previous` makes the first record start a log. `previous` is updated either way, so a jump is
// reported once: 5, 9, 10 gives true at 9 and false at 10.
bool SDCardFile::isNextLog(unsigned char sequence, int& previous)
{
    const bool same = previous >= 0 && (sequence == previous || sequence == ((previous + 1) & 0xFF));
    previous = sequence;
    return !same;
}

// The caller owns the returned table. The averages and the two "On" rows start as sums and counts,
// to be converted by finishSummary().
wxVariantHash* SDCardFile::newSummary(const MMCFilesDesc& file)
{
    auto* summary = new wxVariantHash;
    for (const char* key : {"Max RPM", "AVG RPM", "Max MAP", "AVG MAP", "ALS On", "Launch On"})
        (*summary)[key] = 0L;
    (*summary)["#debug_hasvalidGPS"] = false;
    (*summary)["#debug_datatype"] = static_cast<long>(file.m_dataType);
    return summary;
}

// Reads up to byte 47 of the record. MAP is divided by 4 before it is summed, so the fraction is
// lost in each record: 403 counts as 100.
void SDCardFile::addRecordToSummary(const unsigned char* sector, wxVariantHash& summary)
{
    const long rpm = word16(sector + 14);
    const long map = word16(sector + 4) / 4;
    raiseLong(summary, "Max RPM", rpm);
    raiseLong(summary, "Max MAP", map);
    addLong(summary, "AVG RPM", rpm);
    addLong(summary, "AVG MAP", map);
    if (sector[47] & 0x80)
        addLong(summary, "ALS On", 1);
    if (sector[47] & 0x40)
        addLong(summary, "Launch On", 1);
}

// To be called once per summary: for block-record logs the sums are overwritten by their averages
// under the same keys. Trigger logs take all their figures from `totalsIn` and ignore `samples`
// and `sampleKey`.
void SDCardFile::finishSummary(wxVariantHash& summary, const wxVariantHash& totalsIn,
                               const MMCFilesDesc& file, long samples, const wxString& sampleKey)
{
    // Worked on as a copy, because lookups insert missing keys and the caller's table is const.
    wxVariantHash totals(totalsIn);
    // With no samples the row shows "--" and nothing is divided. A scale of 100 gives a
    // percentage: 25 of 200 is 12.5.
    auto ratio = [](long sum, long count, double scale) -> wxVariant {
        if (count < 1)
            return wxString("--");
        return static_cast<double>(sum) * scale / static_cast<double>(count);
    };
    if (file.m_dataType == 2)
    {
        const long n = longOf(totals, "samples");
        summary["Sample count"] = n;
        summary["Max RPM"] = longOf(totals, "maxrpm");
        summary["Max MAP"] = longOf(totals, "maxmap");
        summary["AVG RPM"] = ratio(longOf(totals, "avgrpm"), n, 1.0);
        summary["AVG MAP"] = ratio(longOf(totals, "avgmap"), n, 1.0);
        summary["ALS On"] = ratio(longOf(totals, "alson"), n, 100.0);
        summary["Launch On"] = ratio(longOf(totals, "launchon"), n, 100.0);
        const wxVariant hasGps = totals["hasvalidGPS"];
        const bool gps = !hasGps.IsNull() && hasGps.GetBool();
        summary["#debug_hasvalidGPS"] = gps;
        summary["GPS DateTime"] = gps ? totals["gpsdatetime"].GetString() : wxString("not present");
    }
    else
    {
        summary[sampleKey] = samples;
        summary["AVG RPM"] = ratio(longOf(summary, "AVG RPM"), samples, 1.0);
        summary["AVG MAP"] = ratio(longOf(summary, "AVG MAP"), samples, 1.0);
        summary["ALS On"] = ratio(longOf(summary, "ALS On"), samples, 100.0);
        summary["Launch On"] = ratio(longOf(summary, "Launch On"), samples, 100.0);
        summary["#debug_hasvalidGPS"] = false;
        summary["GPS DateTime"] = wxString("not present");
    }
    identityRows(summary, file);
}

void SDCardFile::identityRows(wxVariantHash& summary, const MMCFilesDesc& file)
{
    // A negative word or serial means that the index entry carried none.
    if (file.m_fwWord < 0)
    {
        summary["FW version"] = wxString("unknown");
    }
    else
    {
        int major, minor, patch, fourth;
        getFWVersion_New(file.m_fwWord, major, minor, patch, fourth);
        summary["FW version"] = wxString::Format("%d.%d.%02d (%d)", major, minor, patch, fourth);
    }
    summary["Serial #"] =
        file.m_serial < 0 ? wxString("not present") : wxString::Format("%06d", file.m_serial);
}

// Searches for the border between written and empty sectors, assuming that the data runs without
// gaps from the last log's start. The caller reads the probe sector and passes the finding to
// feed() until that returns true.
SDStopIndexSearch::SDStopIndexSearch(unsigned int lastEntryStart)
    : m_low(std::max(lastEntryStart, SDCardFile::DataAreaStart))
{
    m_probe = std::min(m_low + 4096, SDCardFile::LastSector);
}

// The low bound moves to a sector found written, the high bound to one found empty. From a low of
// 8192, an empty sector at 12288 leaves a gap of 4096, and the next probe is 8192 + 1024 = 9216.
bool SDStopIndexSearch::feed(bool empty)
{
    if (empty)
        m_high = m_probe;
    else
        m_low = m_probe;
    // With a gap of 3 or less a quarter rounds down to 0 and the probe would stay on the low
    // bound; the midpoint still moves on for gaps of 2 and 3.
    if (m_high - m_low <= 3)
        m_probe = (m_low + m_high) / 2;
    else
        m_probe = m_low + (m_high - m_low) / 4;
    return done();
}

MMCFilesDescA SDStaticInfo::m_mmcdescarr;
bool SDStaticInfo::m_dirty = true;
// Negative until the first setLastRefreshTime(), and shown as "unknown" until then.
int SDStaticInfo::m_lastRefreshTime = -1;
unsigned char SDStaticInfo::m_state = 0;
int SDStaticInfo::m_ecuserialnum = -1;

void SDStaticInfo::setLastRefreshTime()
{
    m_lastRefreshTime = static_cast<int>(wxGetLocalTime());
}

wxString SDStaticInfo::getLastRefreshTimeAsString()
{
    if (m_lastRefreshTime < 0)
        return "unknown";
    return wxDateTime(static_cast<time_t>(m_lastRefreshTime)).Format("%d/%m/%Y\n%H:%M:%S");
}

// Entering state 2 also forgets the ECU serial number, so a serial that must survive has to be set
// after this call.
void SDStaticInfo::setState(unsigned char state)
{
    m_state = state;
    if (state == 2)
        m_ecuserialnum = -1;
}

// Marking the listing dirty empties it at once, so copy what is still needed first. Clearing the
// mark leaves the list as it is.
void SDStaticInfo::setDirty(bool dirty)
{
    m_dirty = dirty;
    if (dirty)
    {
        m_mmcdescarr.Clear();
    }
}

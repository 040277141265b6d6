/*
 * Turns raw card sectors into log files. SaveTFDataToFile parses framed sectors into a block log
 * of VEZA packets and also exports the raw data as a trigger log; SaveDataToFile reads sectors of
 * fixed-size records and writes a block log alone. Both first clear the card header and result
 * paths, write the block log under a temporary name, and finish through completeBlockLog and
 * reportSaved. Identity frames gathered in m_cardHeader override the firmware info in log headers
 * and file names, so what a header holds depends on which frames were parsed before it was built.
 */
#include "sdcard/SDCardLogConverter.h"

#include "comm/packets/TriggerFrameReceiver.h"
#include "comm/packets/VEZAFileLogger.h"
#include "common/AtomicFile.h"
#include "common/DirHelper.h"
#include "common/Logger.h"
#include "config/UserLog.h"
#include "data/RawLogHelper.h"
#include "data/STDataModelWriter.h"
#include "firmware/id/FirmwareInfo.h"
#include "parsers/MTConfigData.h"

#include <wx/filefn.h>
#include <wx/regex.h>
#include <wx/timer.h>

#include <string>

namespace {
constexpr unsigned SectorSize = 512;
// Longest record taken from the card: with the three prefix bytes, 252 + 3 = 255 still fits the
// one-byte packet length.
constexpr int MaxPacketFrame = 252;
constexpr unsigned char RealtimeType = 7;
constexpr unsigned char EepromType = 160;
const char* const TempSuffix = ".part";

// Writes the most significant byte first, whatever the byte order of the host.
void put32(unsigned char* out, uint32_t v)
{
    out[0] = static_cast<unsigned char>(v >> 24);
    out[1] = static_cast<unsigned char>(v >> 16);
    out[2] = static_cast<unsigned char>(v >> 8);
    out[3] = static_cast<unsigned char>(v);
}

// Frame elements are ints; the mask keeps the low eight bits and so prevents sign extension when
// bytes are joined. Callers check the frame length beforehand.
uint32_t byteAt(const IntArray& f, size_t i)
{
    return static_cast<uint32_t>(f[i] & 0xFF);
}
} // namespace

SDCardLogConverter::SDCardLogConverter(FirmwareInfo* info, STDataModelBase* model, MTConfigData* config)
    : m_firmwareInfo(info), m_dataModel(model), m_configData(config)
{
}

// Writes the three-byte prefix of a record payload; the record itself starts at payload + 3.
void SDCardLogConverter::initVEZAData(unsigned char* out)
{
    out[0] = 0;
    out[1] = 0;
    out[2] = 1;
}

// Makes card text usable as one file name component: "12/AB 7" becomes "12_AB_7", so a slash
// cannot lead into another folder.
wxString SDCardLogConverter::fileNamePart(const wxString& text)
{
    wxString out;
    for (wxUniChar c : text)
    {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        out += plain ? c : wxUniChar('_');
    }
    // "." and ".." alone name folders.
    if (out.empty() || out == "." || out == "..")
        out = "UNKNOWN";
    return out;
}

// Only keys found on the card are replaced; the other fields keep the values the caller copied
// from m_firmwareInfo.
void SDCardLogConverter::overWriteFWInfo(FirmwareInfo& info) const
{
    for (const auto& [key, value] : m_cardHeader)
    {
        if (key == "comp_time")
            info.setCompilationTime(value);
        else if (key == "serialnum")
            info.setSerialNumber(value);
        else if (key == "signature")
            info.setSignature(value);
        else if (key == "comp_opt")
            info.setFirmwareCompileOptions(value);
        else if (key == "version")
            info.setFirmwareVersion(value);
    }
}

// The frame is read from its end: the kind is at n - 4, the value 114 at n - 3, and the content
// fills the elements before the kind. The length test keeps these indices from wrapping below
// zero.
void SDCardLogConverter::fillLogHeader(const IntArray& frame)
{
    const size_t n = frame.size();
    if (n <= 4 || frame[n - 3] != 114)
        return;
    const int kind = frame[n - 4];
    if (kind == 4)
    {
        // The number follows the first zero element, most significant byte first. With content 65,
        // 0, 0x12, 0x34 the result is "00001234". Without a zero it is "00000000", and of more
        // than four bytes the last four remain.
        uint32_t value = 0;
        size_t zero = 0;
        while (zero + 4 < n && frame[zero] != 0)
            ++zero;
        if (zero + 4 < n)
            for (size_t i = zero + 1; i + 4 < n; ++i)
                value = value << 8 | byteAt(frame, i);
        m_cardHeader["comp_opt"] = wxString::Format("%08X", value);
        return;
    }
    wxString text;
    for (size_t i = 0; i + 4 < n; ++i)
        if (frame[i] != 0)
            text += wxUniChar(static_cast<unsigned>(frame[i] & 0xFF));
    switch (kind)
    {
    case 3:
        m_cardHeader["serialnum"] = text;
        break;
    case 5: {
        m_cardHeader["signature"] = text;
        // A signature containing "v1.2.34" gives version "1.2.34". Without a match no version is
        // stored here, so the one from m_firmwareInfo can stand.
        static const wxRegEx version("v([0-9]\\.[0-9]{1,2}\\.[0-9]{1,2})", wxRE_EXTENDED);
        if (version.Matches(text))
            m_cardHeader["version"] = version.GetMatch(text, 1);
        break;
    }
    case 2:
        m_cardHeader["comp_time"] = text;
        break;
    default:
        break;
    }
}

// The data comes first and its address sits at n - 5 and n - 4, high byte first. A 21-element
// frame with address bytes 0x01, 0x20 therefore puts 16 bytes at offsets 288 to 303. Six elements
// is the shortest frame that carries a data byte.
void SDCardLogConverter::fillEeprom(const IntArray& frame)
{
    const size_t n = frame.size();
    if (n < 6)
        return;
    const size_t address = byteAt(frame, n - 5) << 8 | byteAt(frame, n - 4);
    // Bytes that would land outside the image are dropped.
    for (size_t i = 0; i + 5 < n && address + i < EepromSize; ++i)
        m_eeprom[address + i] = static_cast<unsigned char>(frame[i]);
    m_eepromFilled = true;
}

// Sends the image as EepromChunks packets, each led by its chunk index. Positions past the end of
// the image are filled with zero so that the packets have equal length.
void SDCardLogConverter::saveEepromToFile(VEZAFileLogger& logger)
{
    if (!m_eepromFilled)
        return;
    unsigned char payload[EepromChunkSize + 1];
    for (unsigned k = 0; k < EepromChunks; ++k)
    {
        payload[0] = static_cast<unsigned char>(k);
        for (unsigned i = 0; i < EepromChunkSize; ++i)
        {
            const unsigned at = k * EepromChunkSize + i;
            payload[1 + i] = at < EepromSize ? m_eeprom[at] : 0;
        }
        logger.process(VEZAPacket(0, EepromType, sizeof(payload), payload, 0));
    }
}

// Reads f[0] to f[16], so the caller must ensure 17 elements. It writes out[0] to out[12] and
// out[14] to out[17]; out[13] is left to the caller.
void SDCardLogConverter::k7ToQd_gpsLog_converter(const IntArray& f, unsigned char* out)
{
    // Two 16-bit halves become one decimal number: a high half of 4660 and a low half of 3000 give
    // 46603000.
    put32(out, ((byteAt(f, 0) << 8) | byteAt(f, 1)) * 10000 + (byteAt(f, 2) << 8) + byteAt(f, 3));
    put32(out + 4, ((byteAt(f, 4) << 8) | byteAt(f, 5)) * 10000 + (byteAt(f, 6) << 8) + byteAt(f, 7));
    // Integer division drops the last decimal digit before the offset is added: 300 and 50 give
    // 30050 / 10 + 10000 = 13005. The largest possible result, 665375, fits the three output
    // bytes.
    const uint32_t altitude = (((byteAt(f, 8) << 8) | byteAt(f, 9)) * 100 + byteAt(f, 10)) / 10 + 10000;
    out[8] = static_cast<unsigned char>(altitude >> 16);
    out[9] = static_cast<unsigned char>(altitude >> 8);
    out[10] = static_cast<unsigned char>(altitude);
    // Whole part and tenths are joined: 12 and 5 give 125.
    const uint32_t speed = byteAt(f, 11) * 10 + byteAt(f, 12);
    out[11] = static_cast<unsigned char>(speed >> 8);
    out[12] = static_cast<unsigned char>(speed);
    for (size_t i = 0; i < 4; ++i)
        out[14 + i] = static_cast<unsigned char>(byteAt(f, 13 + i));
}

wxString SDCardLogConverter::newFileName(const FirmwareInfo& identity, const char* extension) const
{
    const wxString name = fileNamePart(identity.getSerialNumber()) +
                          wxString::Format("-%03d-SDCard.%s", m_position + 1, extension);
    return DirHelper::CreateNewFileName(name, DirHelper::GetPath(DH_WORKDIR, true), true, true);
}

// Returns the final path although the logger writes to that path plus TempSuffix; completeBlockLog
// needs the same path to rename the file. The header uses the card identity known at this moment,
// and the model pages go in before any record.
wxString SDCardLogConverter::initVEZAFileLogger(VEZAFileLogger& logger)
{
    logger.enableLog(true);
    // A copy, so the card's identity does not alter the object behind m_firmwareInfo.
    FirmwareInfo identity = m_firmwareInfo ? *m_firmwareInfo : FirmwareInfo();
    overWriteFWInfo(identity);
    logger.setHeader(RawLogHelper::getQuorlogHeader(identity, 2, false));
    const wxString path = newFileName(identity, "quorlog");
    logger.setFile(path + TempSuffix);
    if (m_dataModel && m_configData)
        STDataModelWriter::logPages(m_dataModel, &logger, &m_configData->getVEZADescriptor());
    else
        Logger::log(0, "Either STDataModelSerial or MTConfigData is NULL!");
    return path;
}

bool SDCardLogConverter::completeBlockLog(VEZAFileLogger& logger, const wxString& path, bool prepared)
{
    if (!prepared)
        return false;
    logger.enableLog(false);
    const wxString temp = path + TempSuffix;
    // The rename refuses to replace an existing file; in that case, as after a logger error, the
    // temporary file is removed.
    if (logger.hasError() || !wxRenameFile(temp, path, false))
    {
        Logger::log(2, "SD card log not saved: " + path + " " + logger.getLastError());
        if (wxFileExists(temp))
            wxRemoveFile(temp);
        return false;
    }
    return true;
}

// An empty path with saved false means that no log was ever begun or no record was found, and
// selects its own message.
void SDCardLogConverter::reportSaved(const wxString& path, bool saved)
{
    const wxString elapsed = (wxDateTime::Now() - m_logStartTime).Format("%H:%M:%S");
    if (saved)
        UserLog::uLog(UL_OK, "SDCard log has been saved to: " + path + "\nElapsed time: " + elapsed,
                      UL_SIZE_DEFAULT, static_cast<ShowPolicy>(0));
    else
        UserLog::uLog(UL_ERROR,
                      path.empty() ? wxString("SDCard log holds no records: nothing saved")
                                   : "SDCard log could not be saved to: " + path,
                      UL_SIZE_DEFAULT, static_cast<ShowPolicy>(0));
}

bool SDCardLogConverter::SaveTFDataToFile(const unsigned char* data, unsigned int length)
{
    // The EEPROM image is cleared too, so bytes of a previously converted card cannot enter this
    // log.
    m_eepromFilled = false;
    m_eeprom.fill(0);
    m_cardHeader.clear();
    m_blockLogPath.clear();
    m_triggerLogPath.clear();
    if (!data || length == 0)
        return false;

    VEZAFileLogger logger(512);
    wxString path;
    bool prepared = false;
    bool eepromWritten = false;
    // Shared by both record kinds, so packets are numbered in card order; it wraps from 255 to 0.
    unsigned char counter = 0;
    unsigned char payload[256];
    // Opens the log at the first record or EEPROM frame, which lets identity frames ahead of it
    // reach the header. The EEPROM image is written once, just before the first record that
    // follows it.
    auto prepare = [&](bool withEeprom) {
        if (!prepared)
        {
            path = initVEZAFileLogger(logger);
            prepared = true;
        }
        if (withEeprom && m_eepromFilled && !eepromWritten)
        {
            saveEepromToFile(logger);
            eepromWritten = true;
        }
    };
    for (unsigned int offset = 0; offset < length; offset += SectorSize)
    {
        const unsigned int end = std::min(length, offset + SectorSize);
        // A new receiver for each sector drops an unfinished frame at the sector's end, so a
        // damaged sector cannot disturb the parsing of the next one.
        TriggerFrameFSMCRC receiver;
        for (unsigned int i = offset; i < end; ++i)
        {
            if (!receiver.parse(data[i]))
                continue;
            const IntArray& frame = receiver.getFrame();
            const int n = static_cast<int>(frame.size());
            switch (receiver.getType())
            {
            case 114:
                fillLogHeader(frame);
                break;
            case 32:
                prepare(true);
                if (n <= MaxPacketFrame)
                {
                    initVEZAData(payload);
                    for (int k = 0; k < n; ++k)
                        payload[3 + k] = static_cast<unsigned char>(frame[k]);
                    logger.process(
                        VEZAPacket(counter++, RealtimeType, static_cast<unsigned char>(n + 3), payload, 0));
                }
                break;
            case 48:
                prepare(true);
                if (n <= MaxPacketFrame && n >= 17)
                {
                    // The buffer still holds the previous packet; clearing it zeroes the bytes
                    // that the converter does not write.
                    std::fill(payload, payload + n + 4, 0);
                    payload[2] = 32;
                    k7ToQd_gpsLog_converter(frame, payload + 3);
                    // Fills out[13], the byte the converter skips. This inserted byte is why the
                    // packet length is n + 4 and not n + 3.
                    payload[3 + 13] = 0xFF;
                    logger.process(
                        VEZAPacket(counter++, RealtimeType, static_cast<unsigned char>(n + 4), payload, 0));
                }
                break;
            case 117:
                // Passes false because more EEPROM frames may follow; the image waits for the next
                // record.
                prepare(false);
                if (n > 4)
                    fillEeprom(frame);
                break;
            default:
                break;
            }
        }
    }
    // Runs after the parsing loop so that its header has all identity frames. It does not depend
    // on the block log, so m_triggerLogPath can be set even when this method returns false.
    const bool trigger = ExportTFDataToLogK7(data, length);
    const bool block = completeBlockLog(logger, path, prepared);
    if (block)
        m_blockLogPath = path;
    reportSaved(path, block && trigger);
    return block && trigger;
}

bool SDCardLogConverter::SaveDataToFile(const unsigned char* data, unsigned int length)
{
    m_cardHeader.clear();
    m_blockLogPath.clear();
    m_triggerLogPath.clear();
    if (!data || length == 0)
        return false;
    VEZAFileLogger logger(512);
    // Opened before any record is seen, so the file has to be discarded below if none turns up.
    // With m_cardHeader empty, the identity comes from m_firmwareInfo alone.
    const wxString path = initVEZAFileLogger(logger);
    unsigned char counter = 0;
    unsigned char payload[256];
    unsigned packets = 0;
    for (unsigned int offset = 0; offset + SectorSize <= length; offset += SectorSize)
    {
        const unsigned char* sector = data + offset;
        // The last byte of a sector gives its record size. Size 20 means 511 / 20 = 25 records in
        // 500 bytes, with the 11 bytes after them ignored. Sizes of 0 or above 252 skip the
        // sector.
        const unsigned size = sector[511];
        if (size < 1 || size > static_cast<unsigned>(MaxPacketFrame))
            continue;
        for (unsigned k = 0; k < 511 / size; ++k)
        {
            initVEZAData(payload);
            std::copy(sector + k * size, sector + k * size + size, payload + 3);
            logger.process(
                VEZAPacket(counter++, RealtimeType, static_cast<unsigned char>(size + 3), payload, 0));
            ++packets;
        }
    }
    // A log without one record would leave a block log of pages only: nothing of the card was saved.
    const bool block = packets > 0 ? completeBlockLog(logger, path, true) : false;
    if (packets == 0)
    {
        logger.enableLog(false);
        if (wxFileExists(path + TempSuffix))
            wxRemoveFile(path + TempSuffix);
    }
    if (block)
        m_blockLogPath = path;
    reportSaved(packets > 0 ? path : wxString(), block);
    return block;
}

bool SDCardLogConverter::ExportTFDataToLogK7(const unsigned char* data, unsigned int length)
{
    if (!data || length == 0)
        return false;
    FirmwareInfo identity = m_firmwareInfo ? *m_firmwareInfo : FirmwareInfo();
    overWriteFWInfo(identity);
    const wxString header = RawLogHelper::getQuorlogHeader(identity, 3, true);
    const wxString path = newFileName(identity, "triggerlog");
    // The header takes exactly one sector, zero-padded or cut at 512 bytes, so the card data
    // starts at offset 512 and keeps its sector alignment.
    std::string bytes(SectorSize, '\0');
    for (size_t i = 0; i < header.length() && i < SectorSize; ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned>(header[i].GetValue()) & 0xFF);
    bytes.append(reinterpret_cast<const char*>(data), length);
    wxString error;
    if (!AtomicFile::write(path, bytes, &error))
    {
        Logger::log(2, "SD card trigger log not saved: " + path + " " + error);
        return false;
    }
    m_triggerLogPath = path;
    return true;
}

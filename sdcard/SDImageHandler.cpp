/*
 * Lists the logs in a card image, samples one for a summary or copies one out, reading sector by
 * sector through readSectors. searchFiles has to run before downloadSDFile, because it finds the
 * stop sector that limits the copy. Results are queued to the event handler, while progress is
 * delivered inside the loops, so an abort can arrive in the middle of a download.
 */
#include "sdcard/SDImageHandler.h"

#include "comm/device/sdcard/SDCardFile.h"
#include "common/DeviceEvents.h"
#include "common/Logger.h"

#include <algorithm>

namespace {
// The index lies below the data area.
constexpr unsigned int MaxIndexSectors = SDCardFile::DataAreaStart;
constexpr unsigned int ImageCrc = 0xFFFF;
} // namespace

SDImageHandler::SDImageHandler(const wxString& fileName)
{
    m_aborted = false;
    auto file = std::make_unique<wxFile>();
    // When the file is missing or cannot be opened, m_file stays null and the size stays -1. Each
    // read then fails, sector 0 counts as empty and searchFiles ends with -1.
    if (wxFile::Exists(fileName) && file->Open(fileName, wxFile::read))
    {
        const wxFileOffset length = file->SeekEnd();
        m_fileSize = length == wxInvalidOffset ? -1 : static_cast<int64_t>(length);
        file->Seek(0);
        m_file = std::move(file);
    }
}

SDImageHandler::~SDImageHandler() = default;

bool SDImageHandler::readSectors(unsigned int sector, unsigned char* buffer, unsigned int length)
{
    // Widened before the multiplication: sector 8388608 times 512 is 4294967296, which no longer
    // fits in 32 bits.
    const int64_t offset = static_cast<int64_t>(sector) * SDCardFile::SectorSize;
    if (m_file && m_fileSize >= offset + length && m_file->Seek(offset) != wxInvalidOffset &&
        m_file->Read(buffer, length) == static_cast<ssize_t>(length))
        return true;
    // Callers such as searchFiles ignore the result, so the buffer must not keep the sector read
    // before.
    std::fill(buffer, buffer + length, 0);
    return false;
}

bool SDImageHandler::getMMCBlock(unsigned int sector, unsigned char* buffer, unsigned int length)
{
    bool any = false;
    // Only whole blocks are filled: 1028 bytes take two sectors, 1027 take one and the rest stays
    // untouched. One readable sector is enough for the result to be true.
    for (unsigned int i = 0; (i + 1) * SDCardFile::BlockSize <= length; ++i)
    {
        unsigned char* block = buffer + i * SDCardFile::BlockSize;
        any |= readSectors(sector + i, block, SDCardFile::SectorSize);
        block[512] = static_cast<unsigned char>(ImageCrc >> 8);
        block[513] = static_cast<unsigned char>(ImageCrc);
    }
    return any;
}

bool SDImageHandler::CheckSectorIsEmpty(unsigned int sector)
{
    unsigned char block[SDCardFile::BlockSize];
    if (!getMMCBlock(sector, block, sizeof(block)))
        return true;
    return SDCardFile::checkSectorIsEmpty(block, SDCardFile::SectorSize);
}

unsigned int SDImageHandler::getStopIdx()
{
    // Probe 257, 259, 263, ... (256 with ever more low bits set) up to the first empty sector, then
    // settle the bits from the top down. The probes end at the card's last sector number.
    unsigned int k = 0;
    unsigned int p = 0;
    bool found = false;
    while (k < 23)
    {
        ++k;
        p = SDCardFile::DataAreaStart | ((1u << k) - 1);
        if (CheckSectorIsEmpty(p))
        {
            found = true;
            break;
        }
    }
    if (!found)
        return SDCardFile::LastSector;
    // With 260 as the last written sector, 257 and 259 are written and 263 is empty, so k is 3 and
    // s starts at 264. That is empty, 260 is written, 262 and 261 are empty, and s ends at 260.
    // This relies on the written sectors running without a gap from 256.
    unsigned int s = p + 1;
    unsigned int bit = 1u << (k + 1);
    for (unsigned int i = 0; i < k + 2; ++i)
    {
        if (CheckSectorIsEmpty(s))
            s &= ~bit;
        bit >>= 1;
        s |= bit;
        // Clearing a bit can take away the 256 itself: when 383 is the empty probe and 384 is
        // empty too, s drops to 128 and is put back to 256.
        if (s < SDCardFile::DataAreaStart)
            s = SDCardFile::DataAreaStart;
    }
    return std::min(s, SDCardFile::LastSector);
}

int SDImageHandler::getDataSize()
{
    unsigned char block[SDCardFile::BlockSize];
    if (!getMMCBlock(getStopIdx(), block, sizeof(block)))
        return -1;
    return SDCardFile::dataSizeOf(block);
}

bool SDImageHandler::isNextLog(const unsigned char* sector)
{
    return SDCardFile::isNextLog(sector[0], m_prevSeq);
}

void SDImageHandler::post(unsigned int type, int value)
{
    if (!m_evtHandler)
        return;
    SDCardEvent event(0);
    event.SetType(type);
    // -1 stands for no value, so it cannot be sent as a number through this method.
    if (value != -1)
        event.SetInt(value);
    m_evtHandler->AddPendingEvent(event);
}

void SDImageHandler::progress(unsigned int type, double percent)
{
    if (!m_evtHandler)
        return;
    SDCardEvent event(0);
    event.SetType(type);
    event.SetVariant(percent);
    m_evtHandler->ProcessEvent(event);
}

void SDImageHandler::searchFiles()
{
    m_stopIdx = getStopIdx();
    m_recordSize = SDCardFile::DefaultRecordSize;
    m_aborted = false;
    m_startIdxs.clear();
    m_dataTypes.clear();
    m_fwWords.clear();
    m_serials.clear();

    // Reports 0 with the file list, -2 when sector 0 holds another file system, and -1 when the
    // index is empty or cannot be parsed. The list is attached only for 0, so it has to be built
    // before that call.
    auto finish = [this](int result) {
        if (!m_evtHandler)
            return;
        SDCardEvent event(0);
        event.SetType(SDCardEvent::SEARCHING_FINISHED);
        event.SetInt(result);
        if (result == 0)
            event.SetFiles(SDStaticInfo::m_mmcdescarr);
        m_evtHandler->AddPendingEvent(event);
    };

    std::vector<SDIndexEntry> entries;
    unsigned char inode = 0;
    unsigned char block[SDCardFile::BlockSize];
    for (unsigned int sector = 0; sector < MaxIndexSectors; ++sector)
    {
        getMMCBlock(sector, block, sizeof(block));
        if (SDCardFile::checkSectorIsEmpty(block, SDCardFile::SectorSize))
            break;
        if (sector == 0)
        {
            if (!SDCardFile::isQUORFilesystem(block))
            {
                finish(-2);
                return;
            }
            inode = SDCardFile::getInodeVersion(block);
            wxString version;
            // A mismatch is only reported; the listing goes on.
            if (SDCardFile::firmwareMismatch(block, version) && m_evtHandler)
            {
                SDCardEvent event(0);
                event.SetType(SDCardEvent::FIRMWARE_VERSION);
                event.SetString(version);
                m_evtHandler->AddPendingEvent(event);
            }
        }
        if (!SDCardFile::readIndexEntries(block, inode, entries))
        {
            SDStaticInfo::setLastRefreshTime();
            finish(-1);
            return;
        }
    }
    SDStaticInfo::setLastRefreshTime();
    if (entries.empty())
    {
        finish(-1);
        return;
    }
    for (const SDIndexEntry& entry : entries)
    {
        m_startIdxs.push_back(static_cast<int>(entry.m_start));
        m_dataTypes.push_back(entry.m_dataType);
        m_fwWords.push_back(entry.m_fwWord);
        m_serials.push_back(entry.m_serial);
    }
    SDCardFile::buildFileList(entries, m_stopIdx, m_recordSize, m_recordSize, 0, SDStaticInfo::m_mmcdescarr);
    finish(0);
}

void SDImageHandler::createSDSummary(const MMCFilesDesc& file)
{
    std::unique_ptr<wxVariantHash> summary(SDCardFile::newSummary(file));
    wxVariantHash totals;
    m_aborted = false;
    const unsigned int span = file.m_endIdx > file.m_startIdx ? file.m_endIdx - file.m_startIdx : 0;
    // For sectors 1000 to 3000 and 100 blocks the step is 20, so 1000, 1020 and so on up to 2980
    // are read. The division rounds down: a span of 10 with 3 blocks steps by 3 and takes 4
    // samples. The lower bounds prevent a division by zero and a step that never advances.
    const unsigned int step = std::max(1u, span / std::max(1u, file.m_readBlockCount));
    long samples = 0;
    unsigned char block[SDCardFile::BlockSize];
    for (unsigned int sector = file.m_startIdx; sector < file.m_endIdx; sector += step)
    {
        getMMCBlock(sector, block, sizeof(block));
        progress(SDCardEvent::SUMMARY_PROGRESS, (sector - file.m_startIdx) * 100.0 / span);
        if (file.m_dataType == 2)
            SDCardFile::parseTriggerFrame(block, SDCardFile::SectorSize, totals);
        else
            SDCardFile::addRecordToSummary(block, *summary);
        ++samples;
        // Past the 32-bit limit the sum would wrap to a low sector and the loop would start over.
        if (sector > UINT32_MAX - step)
            break;
    }
    SDCardFile::finishSummary(*summary, totals, file, samples, "Sample count");
    if (!m_evtHandler)
        return;
    SDCardEvent event(0);
    event.SetType(SDCardEvent::SUMMARY_FINISHED);
    event.SetSummary(std::shared_ptr<const wxVariantHash>(summary.release()));
    m_evtHandler->AddPendingEvent(event);
}

void SDImageHandler::downloadSDFile(const MMCFilesDesc& file)
{
    m_aborted = false;
    // An end of 0 means an open end, which the stop sector then bounds.
    unsigned int last = file.m_endIdx == 0 ? 0xFFFFFFFFu : file.m_endIdx;
    last = std::min(last, m_stopIdx);
    // Sectors past the image's end read as empty and would be skipped: stop at its last sector.
    if (m_fileSize >= 0)
    {
        // Only whole sectors count: 512100 bytes make 1000 of them, so last is at most 999. Zero
        // is handled apart, since 0 - 1 would become 0xFFFFFFFF.
        const int64_t imageSectors = m_fileSize / SDCardFile::SectorSize;
        if (imageSectors == 0)
            last = 0;
        else if (static_cast<int64_t>(last) >= imageSectors)
            last = static_cast<unsigned int>(imageSectors - 1);
    }
    // A damaged index can name millions of sectors: the buffer grows as sectors are kept, to a bound.
    std::vector<unsigned char> data;
    // With a start beyond last, the unsigned difference would wrap. The loop does not run then
    // either, and a log of 0 bytes is reported.
    if (last >= file.m_startIdx)
        data.reserve(
            std::min<size_t>((static_cast<size_t>(last - file.m_startIdx) + 1) * SDCardFile::SectorSize,
                             SDCardFile::MaxLogBytes));
    m_prevSeq = -1;
    const double span = file.m_endIdx > file.m_startIdx ? file.m_endIdx - file.m_startIdx : 1.0;
    unsigned char block[SDCardFile::BlockSize];
    for (unsigned int i = file.m_startIdx; i <= last; ++i)
    {
        progress(SDCardEvent::DOWNLOADING_PROGRESS, (i - file.m_startIdx + 1) * 100.0 / span);
        getMMCBlock(i, block, sizeof(block));
        if (SDCardFile::isDataValid(block, 496))
        {
            // A sector that begins another log discards what was kept: after five sectors, 2560
            // bytes go and this one becomes the first. It comes before the size test so that the
            // freed room counts.
            if (file.m_dataType != 2 && isNextLog(block))
                data.clear();
            // Tested before the insert, so the bound is never exceeded. The shortened log is still
            // delivered as finished.
            if (data.size() + SDCardFile::SectorSize > SDCardFile::MaxLogBytes)
            {
                Logger::logf(1, "SD card image: log at sector %u cut at %u bytes", file.m_startIdx,
                             static_cast<unsigned int>(data.size()));
                break;
            }
            data.insert(data.end(), block, block + SDCardFile::SectorSize);
        }
        if (i == last || m_aborted)
            break;
    }
    // An abort drops the bytes kept, even when it arrives during the last sector.
    if (m_aborted)
    {
        post(SDCardEvent::INTERRUPTED);
        return;
    }
    if (!m_evtHandler)
        return;
    SDCardEvent event(0);
    event.SetType(SDCardEvent::DOWNLOADING_FINISHED);
    // The size has to be taken before data is moved into the event below.
    event.SetInt(static_cast<int>(data.size()));
    event.SetDataType(file.m_dataType);
    event.SetData(std::make_shared<const std::vector<unsigned char>>(std::move(data)));
    m_evtHandler->AddPendingEvent(event);
}

/*
 * Keeps a card as a map from sector number to 512 bytes, in which only written sectors have an
 * entry. The add methods append logs from sector 256 on and have writeIndex rebuild the index from
 * sector 0; block, image and writeImage hand the content out. SimSdCardMenu answers text commands
 * from such a card. m_cardLock is not recursive: the Locked helpers, nextFree and writeIndex
 * expect it held, so code that holds it must not call the public methods that take it.
 */
#include "tests/support/SimSdCard.h"

#include "tests/support/SimTriggerFrameEcu.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {
constexpr unsigned SectorBytes = 512;
constexpr unsigned DataStart = 256;

void put16(SimSdCard::Bytes& bytes, size_t at, unsigned value)
{
    bytes[at] = static_cast<uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<uint8_t>(value);
}
} // namespace

SimSdCard::SimSdCard(int inodeVersion, unsigned headerVersion)
    : m_inodeVersion(inodeVersion), m_headerVersion(headerVersion)
{
}

uint16_t SimSdCard::crcXmodem(const uint8_t* data, size_t length)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i)
    {
        // Each byte enters at the top, and a bit shifted out folds in 0x1021. The single byte 01
        // moves up to 0x8000 in seven steps, and the eighth gives 0x1021. Bytes that are all zero
        // leave the result at 0.
        crc ^= static_cast<uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

unsigned SimSdCard::nextFree() const
{
    // The end is inclusive: after a first log of three sectors, 256 to 258, the next starts at
    // 259.
    return m_logs.empty() ? DataStart : m_logs.back().end + 1;
}

// Needs at least one sector and a recordSize from 48 to 511, as byte 47 of each record is written
// and at least one record has to fit. Returns the log's position in logs().
size_t SimSdCard::addBlockLog(unsigned sectors, int recordSize, uint8_t firstSequence, int fwWord, int serial)
{
    std::lock_guard<std::mutex> guard(m_cardLock);
    Log log;
    log.start = nextFree();
    log.end = log.start + sectors - 1;
    log.dataType = 1;
    log.fwWord = fwWord;
    log.serial = serial;
    // The last byte of a sector holds the record size, so 511 are left: seven records of 64 bytes,
    // for example.
    const unsigned perSector = 511 / static_cast<unsigned>(recordSize);
    for (unsigned s = 0; s < sectors; ++s)
    {
        Bytes sector(SectorBytes, 0);
        const uint8_t sequence = static_cast<uint8_t>(firstSequence + s);
        for (unsigned r = 0; r < perSector; ++r)
        {
            // k numbers the records across the whole log, so the pattern goes on from one sector
            // to the next.
            const size_t k = log.records.size();
            Bytes record(static_cast<size_t>(recordSize), 0);
            for (size_t i = 0; i < record.size(); ++i)
                record[i] = static_cast<uint8_t>(k * 7 + i);
            // A sector's first record starts with the sector's sequence number, which wraps from
            // 255 to 0. The others start with the low byte of k.
            record[0] = r == 0 ? sequence : static_cast<uint8_t>(k);
            put16(record, 4, static_cast<unsigned>((100 + k % 50) * 4));
            put16(record, 14, static_cast<unsigned>(1000 + (k * 37) % 6000));
            // The top bit is set in every fourth record and the next one in every fifth, so record
            // 20 has both, 0xC0.
            record[47] = static_cast<uint8_t>((k % 4 == 0 ? 0x80 : 0) | (k % 5 == 0 ? 0x40 : 0));
            std::copy(record.begin(), record.end(), sector.begin() + r * recordSize);
            // The log keeps the same bytes that went into the sector, for a test to compare with
            // what it reads back.
            log.records.push_back(record);
        }
        sector[511] = static_cast<uint8_t>(recordSize);
        m_sectors[log.start + s] = sector;
    }
    m_logs.push_back(log);
    writeIndex();
    // Byte 510 is used only when the records leave it free. Seven records of 64 bytes end at 448,
    // but seven of 73 fill all 511 bytes, and the size would overwrite the last one.
    if (perSector * static_cast<unsigned>(recordSize) <= 510)
        setDataSizeByteLocked(static_cast<uint8_t>(recordSize));
    return m_logs.size() - 1;
}

SimSdCard::Bytes SimSdCard::eepromImage()
{
    Bytes eeprom(4096);
    // The product's low byte repeats every 256 bytes; mixing in the high part of the address makes
    // the pages differ. Byte 0 is 05 and byte 256 is 04.
    for (size_t i = 0; i < eeprom.size(); ++i)
        eeprom[i] = static_cast<uint8_t>((i * 13 + 5) ^ (i >> 8));
    return eeprom;
}

size_t SimSdCard::addTriggerLog(unsigned realtimeFrames, int fwWord, int serial)
{
    std::lock_guard<std::mutex> guard(m_cardLock);
    Log log;
    log.start = nextFree();
    log.dataType = 2;
    log.fwWord = fwWord;
    log.serial = serial;

    std::vector<Bytes> bodies;
    // The bodies are collected first, in the order of the stream, and packed into sectors at the
    // end.
    auto identity = [&](const std::string& text, uint8_t kind) {
        Bytes body(text.begin(), text.end());
        body.push_back(kind);
        body.push_back(114);
        bodies.push_back(body);
    };
    identity(compileTime(), 2);
    identity(serialText(), 3);
    bodies.push_back({'o', 'p', 't', 0, 0x12, 0x34, 0xAB, 0xCD, 4, 114});
    identity(signature(), 5);
    const Bytes eeprom = eepromImage();
    // Gives 64 bodies, each with 64 bytes of data, its address with the high byte first, and a
    // closing 117.
    for (unsigned address = 0; address < eeprom.size(); address += 64)
    {
        Bytes body(eeprom.begin() + address, eeprom.begin() + address + 64);
        body.push_back(static_cast<uint8_t>(address >> 8));
        body.push_back(static_cast<uint8_t>(address));
        body.push_back(117);
        bodies.push_back(body);
    }
    for (unsigned k = 0; k < realtimeFrames; ++k)
    {
        Bytes body(60);
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<uint8_t>(k + i * 3);
        put16(body, 4, (90 + k % 40) * 4);
        put16(body, 14, 2000 + (k * 53) % 5000);
        body[47] = static_cast<uint8_t>((k % 3 == 0 ? 0x80 : 0) | (k % 7 == 0 ? 0x40 : 0));
        body.push_back(32);
        // The log keeps the body with its closing byte but without the framing that wire adds.
        log.records.push_back(body);
        bodies.push_back(body);
        // A GPS body follows each fifth realtime frame, so 12 frames bring two of them, after k =
        // 4 and k = 9.
        if (k % 5 == 4)
        {
            Bytes gps(17, 0);
            put16(gps, 0, 4807);     // 48 degrees 07 minutes
            put16(gps, 2, 1234 + k); // .1234 minutes
            put16(gps, 4, 1131);     // 11 degrees 31 minutes
            put16(gps, 6, 5678);
            put16(gps, 8, 123);                      // 123 m
            gps[10] = 45;                            // .45 m
            gps[11] = 12;                            // 12 knots
            gps[12] = 3;                             // .3 knots
            // Day from bit 11, month from bit 7, year in the low seven bits: 26624 + 1536 + 11 =
            // 28171, or 0x6E0B.
            put16(gps, 13, 13 << 11 | 12 << 7 | 11); // 13/12/2011
            put16(gps, 15, 12345);                   // 12:34:50
            gps.push_back(48);
            log.gpsFrames.push_back(gps);
            bodies.push_back(gps);
        }
    }

    unsigned sectorNo = log.start;
    Bytes sector;
    auto flush = [&] {
        sector.resize(SectorBytes, 0);
        m_sectors[sectorNo++] = sector;
        sector.clear();
    };
    for (const Bytes& body : bodies)
    {
        const Bytes wire = SimTriggerFrameEcu::wire(body);
        // A frame is not split between sectors: if it doesn't fit in the rest, the sector is
        // padded with zeros and the frame opens the next. This needs each framed body to fit in
        // 512 bytes.
        if (sector.size() + wire.size() > SectorBytes)
            flush();
        sector.insert(sector.end(), wire.begin(), wire.end());
    }
    // Writes the last, partly filled sector. sectorNo then points one past it, hence the
    // subtraction for the inclusive end.
    flush();
    log.end = sectorNo - 1;
    m_logs.push_back(log);
    writeIndex();
    return m_logs.size() - 1;
}

void SimSdCard::setSector(unsigned sector, const Bytes& bytes)
{
    std::lock_guard<std::mutex> guard(m_cardLock);
    setSectorLocked(sector, bytes);
}

void SimSdCard::setSectorLocked(unsigned sector, const Bytes& bytes)
{
    Bytes copy(bytes);
    // Shorter content is padded with zeros and longer content is cut, so each stored sector has
    // its full length.
    copy.resize(SectorBytes, 0);
    m_sectors[sector] = copy;
}

void SimSdCard::eraseSector(unsigned sector)
{
    std::lock_guard<std::mutex> guard(m_cardLock);
    m_sectors.erase(sector);
}

void SimSdCard::setDataSizeByte(uint8_t size)
{
    std::lock_guard<std::mutex> guard(m_cardLock);
    setDataSizeByteLocked(size);
}

void SimSdCard::setDataSizeByteLocked(uint8_t size)
{
    const unsigned stop = stopIndexLocked();
    // stopIndexLocked gives 256 even for a card without data. Without the count check, the access
    // below would create an empty sector there and write outside it.
    if (stop < DataStart || !m_sectors.count(stop))
        return;
    m_sectors[stop][510] = size;
}

void SimSdCard::clear()
{
    std::lock_guard<std::mutex> guard(m_cardLock);
    m_sectors.clear();
    m_logs.clear();
}

void SimSdCard::eraseKeeping(unsigned sector)
{
    std::lock_guard<std::mutex> guard(m_cardLock);
    // Copied before the map is cleared. A sector that was never written is stored afterwards with
    // its fill bytes.
    const Bytes kept = sectorLocked(sector);
    m_sectors.clear();
    m_logs.clear();
    setSectorLocked(sector, kept);
}

std::vector<SimSdCard::Log> SimSdCard::logs() const
{
    std::lock_guard<std::mutex> guard(m_cardLock);
    return m_logs;
}

void SimSdCard::writeIndex()
{
    // After the 8-byte header this leaves room for 168, 126 or 63 entries in a sector.
    const unsigned entrySize = m_inodeVersion == 1 ? 3 : m_inodeVersion == 2 ? 4 : 8;
    const unsigned perSector = (SectorBytes - 8) / entrySize;
    // The second condition writes the header sector even with no logs. With 8-byte entries, a 64th
    // log opens a second index sector, which repeats the header.
    for (unsigned s = 0; s * perSector < m_logs.size() || s == 0; ++s)
    {
        Bytes sector(SectorBytes, 0);
        std::memcpy(sector.data(), "QUOR", 4);
        put16(sector, 4, m_headerVersion);
        sector[7] = static_cast<uint8_t>(m_inodeVersion);
        for (unsigned i = 0; i < perSector && s * perSector + i < m_logs.size(); ++i)
        {
            const Log& log = m_logs[s * perSector + i];
            const size_t at = 8 + i * entrySize;
            // The start sector is stored shifted by one, in three bytes with the high byte first,
            // so bit 0 stays clear. Sector 256 becomes 00 02 00.
            const unsigned coded = log.start << 1;
            sector[at] = static_cast<uint8_t>(coded >> 16);
            sector[at + 1] = static_cast<uint8_t>(coded >> 8);
            sector[at + 2] = static_cast<uint8_t>(coded);
            if (m_inodeVersion >= 2)
                sector[at + 3] = static_cast<uint8_t>(log.dataType);
            if (m_inodeVersion == 3)
            {
                put16(sector, at + 4, static_cast<unsigned>(log.fwWord));
                put16(sector, at + 6, static_cast<unsigned>(log.serial));
            }
        }
        m_sectors[s] = sector;
    }
}

SimSdCard::Bytes SimSdCard::sector(unsigned sector) const
{
    std::lock_guard<std::mutex> guard(m_cardLock);
    return sectorLocked(sector);
}

SimSdCard::Bytes SimSdCard::sectorLocked(unsigned sector) const
{
    auto it = m_sectors.find(sector);
    if (it != m_sectors.end())
        return it->second;
    // A sector without an entry reads as fill bytes and stays absent from the map.
    return Bytes(SectorBytes, m_zeroFill ? 0x00 : 0xFF);
}

SimSdCard::Bytes SimSdCard::block(unsigned number) const
{
    // sector() returns a copy and releases the lock, so the CRC is computed without holding it.
    // The result is 514 bytes, CRC high byte first.
    Bytes bytes = sector(number);
    const uint16_t crc = crcXmodem(bytes.data(), bytes.size());
    bytes.push_back(static_cast<uint8_t>(crc >> 8));
    bytes.push_back(static_cast<uint8_t>(crc));
    return bytes;
}

unsigned SimSdCard::stopIndex() const
{
    std::lock_guard<std::mutex> guard(m_cardLock);
    return stopIndexLocked();
}

unsigned SimSdCard::stopIndexLocked() const
{
    unsigned last = DataStart;
    for (const auto& entry : m_sectors)
        if (entry.first >= DataStart)
            last = std::max(last, entry.first);
    return last;
}

SimSdCard::Bytes SimSdCard::image(unsigned tail) const
{
    std::lock_guard<std::mutex> guard(m_cardLock);
    Bytes bytes;
    // Counts from sector 0 and includes the stop sector. With the last data in sector 258 and a
    // tail of 2 that makes 261 sectors, or 133,632 bytes.
    const unsigned sectors = stopIndexLocked() + 1 + tail;
    bytes.reserve(static_cast<size_t>(sectors) * SectorBytes);
    for (unsigned s = 0; s < sectors; ++s)
    {
        const Bytes one = sectorLocked(s);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

bool SimSdCard::writeImage(const std::string& path, unsigned tail) const
{
    const Bytes bytes = image(tail);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool SimSdCardMenu::command(const std::string& text, std::vector<uint8_t>& out)
{
    if (text.size() < 3)
        return false;
    const char code = text[2];
    // These two need six digits after the letter, nine characters in all. Text refused here is
    // neither recorded nor answered.
    if ((code == 'g' || code == 'G') && text.size() < 9)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Recorded before the silent switch is looked at, so a test can see what was asked of a
        // menu that does not answer.
        m_commands.push_back(text);
    }
    if (silent)
        return true;
    switch (code)
    {
    case 's':
        // Each status request uses up one busy answer: with busyPolls at 2 the replies are 'u',
        // 'u' and then the logging state.
        if (busyPolls > 0)
        {
            --busyPolls;
            out.push_back('u');
        }
        else
        {
            out.push_back(logging ? '1' : '0');
        }
        break;
    case 'e':
        // The command itself sends nothing back, so a failed start shows only in the next status
        // answer.
        if (!startFails)
            logging = true;
        break;
    case 'd':
        logging = false;
        break;
    case 'c': {
        if (keepSector0)
            m_card.eraseKeeping(0);
        else
            m_card.clear();
        break;
    }
    case 'g':
    case 'G': {
        if (silentBlocks)
            break;
        // The digits are hexadecimal: 000100 is sector 256, where the logs begin. 'G' sends 60
        // blocks in a row, 30,840 bytes.
        const unsigned sector = static_cast<unsigned>(std::stoul(text.substr(3, 6), nullptr, 16));
        for (unsigned i = 0; i < (code == 'G' ? 60u : 1u); ++i)
            block(sector + i, out);
        break;
    }
    default:
        break;
    }
    return true;
}

void SimSdCardMenu::block(unsigned sector, std::vector<uint8_t>& out)
{
    if (zeroBlocks > 0)
    {
        // Counted per block, not per command, so one 'G' can use up to 60. The CRC of 512 zeros is
        // 0, so these blocks pass a CRC check and only their content gives them away.
        --zeroBlocks;
        out.insert(out.end(), 514, 0);
        return;
    }
    SimSdCard::Bytes bytes = m_card.block(sector);
    if (badCrcs > 0)
    {
        --badCrcs;
        // Byte 513 is the low byte of the CRC. The data stays intact, and the XOR with a non-zero
        // value makes sure that the check fails.
        bytes[513] ^= 0x5A;
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::vector<std::string> SimSdCardMenu::commands() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_commands;
}

size_t SimSdCardMenu::count(const std::string& prefix) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    size_t n = 0;
    // Adds 1 for each command that begins with the prefix; an empty prefix counts them all.
    for (const std::string& c : m_commands)
        n += c.compare(0, prefix.size(), prefix) == 0;
    return n;
}

#include "tests/support/SimK7Ecu.h"

#include "comm/device/DeviceLinkConstants.h"
#include "comm/device/PasswordHelper.h"
#include "tests/support/SimBootloader.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {
// A trigger frame's last byte; inside a frame it is always escaped.
constexpr unsigned char FrameEnd = 0x7E;
const unsigned char Probe[7] = {0x53, 0x6D, 0x78, 0x63, 0x2E, 0xFF, 0x7E};
const unsigned char ExitFrame[3] = {0xB1, 0x7F, 0x34};
constexpr const char* MegatuneBanner = "QUOR Tarvel k7 v";
constexpr const char* ManBanner = "Yes, menu and comm worx";
constexpr const char* BootBanner = "AVREFI1";
constexpr const char* CompileTime = "Dec 16 2026 1200";
constexpr const char* Signature = "QUOR Tarvel k7 fw 1.1.90 x";
constexpr const char* Options = "OPT k7 std build 2026 ab\x01\x02";

bool startsWith(const std::vector<unsigned char>& bytes, const unsigned char* prefix, size_t length)
{
    if (bytes.size() > length)
        return false;
    return std::memcmp(bytes.data(), prefix, bytes.size()) == 0;
}

int rateOfDivisor(unsigned divisor)
{
    switch (divisor)
    {
    case 104:
        return 9600;
    case 52:
        return 19200;
    case 26:
        return 38400;
    case 16:
        return 57600;
    case 8:
        return 115200;
    default:
        return static_cast<int>(1000000u / (divisor + 1));
    }
}

int rateOfSpeed(speed_t speed)
{
    switch (speed)
    {
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    case B230400:
        return 230400;
    default:
        return 0;
    }
}
} // namespace

SimK7Ecu::SimK7Ecu() = default;

SimK7Ecu::~SimK7Ecu()
{
    stop();
}

std::string SimK7Ecu::unlockAnswer(unsigned low)
{
    // The lock scheme: the full password follows from its low half; the answer is its odd bits.
    const unsigned password = PasswordScheme::passwordFor(low);
    unsigned answer = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (password & (1u << (2 * bit + 1)))
            answer |= 1u << bit;
    char text[8];
    std::snprintf(text, sizeof(text), "%04X", answer);
    return text;
}

unsigned short SimK7Ecu::crc16(const std::vector<unsigned char>& bytes, size_t count)
{
    unsigned short crc = 0xFFFF;
    for (size_t i = 0; i < count && i < bytes.size(); ++i)
    {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<unsigned short>((crc >> 1) ^ 0xA001)
                            : static_cast<unsigned short>(crc >> 1);
    }
    return crc;
}

void SimK7Ecu::addPage(unsigned char readCommand, unsigned char writeCommand,
                       const std::vector<unsigned char>& bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pages.push_back({readCommand, writeCommand, bytes, bytes});
    m_stored[TABLE_A].push_back(bytes);
    m_stored[TABLE_B].push_back(bytes);
}

void SimK7Ecu::setPageBytes(size_t page, const std::vector<unsigned char>& bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (page >= m_pages.size())
        return;
    m_pages[page].ram = m_pages[page].flash = bytes;
    m_stored[TABLE_A][page] = m_stored[TABLE_B][page] = bytes;
}

void SimK7Ecu::setNewImage(const std::string& version,
                           const std::vector<std::vector<unsigned char>>& defaults)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_hasNewImage = true;
    m_newVersion = version;
    m_newDefaults = defaults;
}

void SimK7Ecu::setConfigDump(const std::vector<std::string>& mcd, const std::vector<std::string>& mct)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_hasDump = true;
    m_dumpMcd = mcd;
    m_dumpMct = mct;
}

void SimK7Ecu::leaveBootloader()
{
    m_command.clear();
    m_mode = MEGATUNE;
    if (m_faults.silentAfterLeavingBoot)
        m_faults.silent = true;
    // Only a bootloader visit that wrote the flash starts a new image (a patch check only reads it).
    const size_t written = m_bootloader ? m_bootloader->writtenPages().size() : 0;
    const bool flashed = written != m_pagesWrittenAtLeave;
    m_pagesWrittenAtLeave = written;
    if (!m_hasNewImage || !flashed)
        return;
    ++m_newImageStarts;
    m_version = m_newVersion;
    for (size_t page = 0; page < m_pages.size() && page < m_newDefaults.size(); ++page)
    {
        m_pages[page].ram = m_newDefaults[page];
        m_pages[page].flash = m_newDefaults[page];
        m_stored[TABLE_A][page] = m_newDefaults[page];
        m_stored[TABLE_B][page] = m_newDefaults[page];
    }
}

void SimK7Ecu::dump(const std::vector<std::string>& lines, std::vector<unsigned char>& out)
{
    const int stall = m_faults.dumpStallAfter;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        if (m_faults.pullAtDumpLines >= 0 && m_dumpLines >= m_faults.pullAtDumpLines)
        {
            // The lines so far leave; the cable goes once the program has them.
            m_faults.pullAtDumpLines = -1;
            m_pullAfterSend = true;
            return;
        }
        ++m_dumpLines;
        if (stall >= 0 && int(i) >= stall)
        {
            // The menu hangs in the middle of its dump.
            m_faults.silent = true;
            return;
        }
        append(out, lines[i] + "\r\n");
    }
}

void SimK7Ecu::setStoredTable(Table table, size_t page, const std::vector<unsigned char>& bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (page < m_stored[table].size())
        m_stored[table][page] = bytes;
}

void SimK7Ecu::setConfigSwitch(Table table)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_switch = table;
    for (size_t page = 0; page < m_pages.size(); ++page)
        m_pages[page].ram = m_stored[table][page];
}

std::vector<unsigned char> SimK7Ecu::storedTable(Table table, size_t page) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return page < m_stored[table].size() ? m_stored[table][page] : std::vector<unsigned char>();
}

std::vector<std::string> SimK7Ecu::tableCommands() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_tableCommands;
}

std::vector<std::vector<unsigned char>> SimK7Ecu::rawTaken() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_rawTaken;
}

std::vector<int> SimK7Ecu::triggerFrameTypes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_triggerFrameTypes;
}

std::vector<std::string> SimK7Ecu::outputTests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_outputTests;
}

std::vector<std::string> SimK7Ecu::menuVisits() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_menuVisits;
}

std::vector<std::string> SimK7Ecu::lockCommands() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lockCommands;
}

std::vector<std::string> SimK7Ecu::writesOf(const std::string& serial) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_writesByUnit.find(serial);
    return found == m_writesByUnit.end() ? std::vector<std::string>() : found->second;
}

void SimK7Ecu::swapEcuBehindTheLine(const std::string& serial)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (serial != m_serial)
    {
        m_triggerLogOnOfUnit[m_serial] = m_triggerLogOn;
        m_triggerLogOn = m_triggerLogOnOfUnit[serial];
    }
    m_serial = serial;
    for (Page& page : m_pages)
        page.ram = page.flash;
}

std::vector<std::string> SimK7Ecu::lockCommandsOf(const std::string& serial) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_lockCommandsByUnit.find(serial);
    return found == m_lockCommandsByUnit.end() ? std::vector<std::string>() : found->second;
}

std::vector<int> SimK7Ecu::triggerFrameTypesOf(const std::string& serial) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_triggerFrameTypesByUnit.find(serial);
    return found == m_triggerFrameTypesByUnit.end() ? std::vector<int>() : found->second;
}

std::vector<unsigned char> SimK7Ecu::pageRam(size_t page) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return page < m_pages.size() ? m_pages[page].ram : std::vector<unsigned char>();
}

std::vector<unsigned char> SimK7Ecu::pageFlash(size_t page) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return page < m_pages.size() ? m_pages[page].flash : std::vector<unsigned char>();
}

void SimK7Ecu::append(std::vector<unsigned char>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

void SimK7Ecu::frame(std::vector<unsigned char>& out, const std::vector<unsigned char>& body)
{
    std::vector<unsigned char> all(body);
    const unsigned short crc = crc16(body, body.size());
    all.push_back(static_cast<unsigned char>(crc & 0xFF));
    all.push_back(static_cast<unsigned char>(crc >> 8));
    for (unsigned char b : all)
    {
        if (b == 0x7D || b == 0x7E)
        {
            out.push_back(0x7D);
            out.push_back(b ^ 0x20);
        }
        else
            out.push_back(b);
    }
    out.push_back(0x7E);
}

void SimK7Ecu::banner(std::vector<unsigned char>& out) const
{
    switch (m_mode.load())
    {
    case MEGATUNE:
        append(out, MegatuneBanner + m_version + "\r\n");
        break;
    case MAN:
        append(out, std::string(ManBanner) + "\r\n");
        break;
    case BOOT:
        append(out, BootBanner);
        break;
    case TRIGGER_FRAME:
        frame(out, {2, static_cast<unsigned char>(DeviceLink::TriggerFrameErrorType)});
        break;
    }
}

std::vector<unsigned char> SimK7Ecu::receive(const unsigned char* data, size_t length)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_stallAt = -1;
    std::vector<unsigned char> out;
    // A cable pulled while these bytes are taken (Faults::pullAtWrites) loses the rest of them.
    const unsigned cable = m_cable;
    for (size_t i = 0; i < length && m_cable == cable; ++i)
        process(data[i], out);
    return out;
}

std::vector<unsigned char> SimK7Ecu::tick()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<unsigned char> out;
    // A lone "S" that no probe byte followed is the options query.
    if (m_mode == MEGATUNE && m_command.size() == 1 && m_command[0] == 'S' && !m_locked)
    {
        m_command.clear();
        options(out);
    }
    if (m_faults.noise)
        for (int i = 0; i < 3; ++i)
        {
            m_noiseSeed = m_noiseSeed * 1103515245u + 12345u;
            out.push_back(static_cast<unsigned char>((m_noiseSeed >> 16) & 0xFF));
        }
    return out;
}

void SimK7Ecu::process(unsigned char byte, std::vector<unsigned char>& out)
{
    // A line broken at the ECU's end right after a write: what the host sends after it is lost.
    if (m_faults.deafAfterWrites >= 0 && m_writesApplied >= m_faults.deafAfterWrites)
        return;
    // The probe is understood in every mode (the error frame answers it in trigger-frame mode).
    switch (m_mode.load())
    {
    case MEGATUNE:
        processMegatune(byte, out);
        break;
    case MAN:
        processMan(byte, out);
        break;
    case BOOT:
        processBoot(byte, out);
        break;
    case TRIGGER_FRAME:
        processTriggerFrame(byte, out);
        break;
    }
}

void SimK7Ecu::options(std::vector<unsigned char>& out) const
{
    out.insert(out.end(), Options, Options + 26);
}

void SimK7Ecu::setRealtimeByte(size_t offset, int value)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (value < 0)
        m_realtimeFixed.erase(offset);
    else
        m_realtimeFixed[offset] = static_cast<unsigned char>(value);
}

void SimK7Ecu::setRealtimeRule(size_t offset, RealtimeRule rule)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (rule)
        m_realtimeRules[offset] = std::move(rule);
    else
        m_realtimeRules.erase(offset);
}

std::vector<unsigned char> SimK7Ecu::realtimeRecord()
{
    const size_t dataLength = static_cast<size_t>(m_realtimeLength - (m_realtimeCrc ? 2 : 0));
    std::vector<unsigned char> record;
    for (size_t i = 0; i < dataLength; ++i)
        record.push_back(static_cast<unsigned char>((m_counter + i) & 0xFF));
    ++m_counter;
    for (const auto& [offset, value] : m_realtimeFixed)
        if (offset < record.size())
            record[offset] = value;
    if (!m_realtimeRules.empty())
    {
        RealtimeState state;
        for (const Page& page : m_pages)
            state.ram.push_back(&page.ram);
        state.iacLock = m_iacLock;
        for (const auto& [offset, rule] : m_realtimeRules)
        {
            const int value = offset < record.size() ? rule(state) : -1;
            if (value >= 0)
                record[offset] = static_cast<unsigned char>(value);
        }
    }
    return record;
}

void SimK7Ecu::realtime(std::vector<unsigned char>& out)
{
    std::vector<unsigned char> record = realtimeRecord();
    if (m_realtimeCrc)
    {
        unsigned short crc = crc16(record, record.size());
        if (m_faults.badRealtimeCrc > 0)
        {
            --m_faults.badRealtimeCrc;
            crc ^= 0x5555;
        }
        record.push_back(static_cast<unsigned char>(crc & 0xFF));
        record.push_back(static_cast<unsigned char>(crc >> 8));
    }
    if (m_faults.lateRecords > 0)
    {
        --m_faults.lateRecords;
        m_lateAt = static_cast<long>(out.size());
        m_lateMs = m_faults.lateRecordMs;
    }
    const int stallAfter = m_faults.stallAfter.exchange(-1);
    if (stallAfter >= 0)
    {
        m_stallAt = static_cast<long>(out.size()) + std::min(stallAfter, static_cast<int>(record.size()) - 1);
        m_stallMs = m_faults.stallMs;
    }
    for (int noise = m_faults.noiseBeforeRecord.exchange(0); noise > 0; --noise)
    {
        m_noiseSeed = m_noiseSeed * 1103515245u + 12345u;
        out.push_back(static_cast<unsigned char>((m_noiseSeed >> 16) & 0xFF));
    }
    out.insert(out.end(), record.begin(), record.end());
    ++m_realtimeServed;
}

std::vector<unsigned char> SimK7Ecu::pageTableBody() const
{
    std::vector<unsigned char> body;
    for (const Page& page : m_pages)
    {
        const unsigned short crc = crc16(page.ram, page.ram.size());
        body.push_back(static_cast<unsigned char>(crc & 0xFF));
        body.push_back(static_cast<unsigned char>(crc >> 8));
    }
    for (const Page& page : m_pages)
        body.push_back(static_cast<unsigned char>(page.ram.size()));
    body.push_back(static_cast<unsigned char>(DeviceLink::PageTableResponseType));
    return body;
}

void SimK7Ecu::pageTable(std::vector<unsigned char>& out)
{
    frame(out, pageTableBody());
}

void SimK7Ecu::processMegatune(unsigned char byte, std::vector<unsigned char>& out)
{
    // A byte that began no command: with the dash sign after it, it begins a passed-on AIM record whose
    // five bytes are data, whatever commands they look like.
    if (m_rawRecord.size() == 1 && byte != 0xA3)
    {
        m_rawTaken.push_back(m_rawRecord);
        m_rawRecord.clear();
    }
    else if (!m_rawRecord.empty())
    {
        m_rawRecord.push_back(byte);
        if (m_rawRecord.size() == 5)
        {
            m_rawTaken.push_back(m_rawRecord);
            m_rawRecord.clear();
        }
        return;
    }
    if (!m_command.empty() && m_command[0] == 'S')
    {
        m_command.push_back(byte);
        if (startsWith(m_command, Probe, sizeof(Probe)))
        {
            if (m_command.size() == sizeof(Probe))
            {
                m_command.clear();
                banner(out);
            }
            return;
        }
        m_command.clear();
        if (!m_locked)
            options(out);
        processMegatune(byte, out);
        return;
    }
    if (m_awaitPassword)
    {
        if (byte != '.')
        {
            if (m_password.size() < 8)
                m_password.push_back(static_cast<char>(byte));
            return;
        }
        m_awaitPassword = false;
        if (m_password == unlockAnswer(m_passwordLow))
        {
            m_locked = false;
            append(out, "pwOK");
        }
        else
            append(out, std::string("BAD pw\r\n") + m_serial);
        m_password.clear();
        return;
    }
    // Inside a page write the offset and value bytes are binary: a '.' or an 'S' there is data.
    const bool inPageWrite = !m_command.empty() && m_command[0] != 'M' && !m_locked;
    if (byte == 'S' && !inPageWrite)
    {
        m_command = {byte};
        return;
    }
    if (byte == '.' && !inPageWrite)
    {
        if (m_locked)
        {
            append(out, std::string("BAD pw\r\n") + m_serial);
            m_awaitPassword = true;
            m_password.clear();
        }
        return;
    }
    if (m_locked)
        return;
    if (!m_command.empty())
    {
        m_command.push_back(byte);
        if (m_command[0] == 'X')
        {
            // The tachometer output: on or off, and the divider of its frequency.
            if (m_command.size() < 3)
                return;
            char text[8];
            std::snprintf(text, sizeof text, "X%02X%02X", m_command[1], m_command[2]);
            noteLockCommand(text);
            m_command.clear();
            return;
        }
        if (m_command[0] == 'M')
        {
            if (m_command.size() < 3)
                return;
            if (m_command[1] == 'a' && m_command[2] == 'n' && m_faults.silentAtMenuEntry.exchange(false))
            {
                ++m_menuEntryRequests;
                m_faults.silent = true;
            }
            else if (m_command[1] == 'a' && m_command[2] == 'n')
            {
                ++m_menuEntryRequests;
                m_mode = MAN;
                m_menuVisit = "Man";
                append(out, "Man mode");
            }
            else if (m_command[1] == 'a' && m_command[2] == 't' && !m_faults.refuseTriggerFrameMode)
            {
                m_mode = TRIGGER_FRAME;
                ++m_triggerFrameEntries;
            }
            m_command.clear();
            return;
        }
        if (m_command.size() < 3)
            return;
        for (size_t index = 0; index < m_pages.size(); ++index)
        {
            Page& page = m_pages[index];
            if (page.writeCommand != m_command[0] || m_command[1] >= page.ram.size())
                continue;
            if (dropsWrite(index, m_command[1]))
            {
                if (m_faults.dropWrites > 0)
                    --m_faults.dropWrites;
                ++m_writesDropped;
                continue;
            }
            page.ram[m_command[1]] = m_command[2];
        }
        m_realtimeBeforeLastWrite = m_realtimeServed.load();
        countWriteApplied();
        m_command.clear();
        return;
    }
    if (byte == 'D' || byte == 'A')
    {
        realtime(out);
        return;
    }
    if (byte == 'Q')
    {
        append(out, Signature);
        return;
    }
    if (byte == 'M' || byte == 'X')
    {
        m_command = {byte};
        return;
    }
    if (byte == DeviceLink::PageTableQuery && m_pageTable)
    {
        pageTable(out);
        return;
    }
    if (byte == m_burnCommand)
    {
        for (Page& page : m_pages)
            page.flash = page.ram;
        ++m_burns;
        m_writesByUnit[m_serial].push_back("B");
        noteMemoryOp(MemoryOp::BURN, 0);
        pullAtBurn();
        return;
    }
    for (const Page& page : m_pages)
    {
        if (byte == page.readCommand)
        {
            std::vector<unsigned char> answer(page.ram);
            if (m_pageCrc)
            {
                unsigned short crc = crc16(answer, answer.size());
                if (m_faults.badPageCrc > 0)
                {
                    --m_faults.badPageCrc;
                    crc ^= 0x00FF;
                }
                answer.push_back(static_cast<unsigned char>(crc & 0xFF));
                answer.push_back(static_cast<unsigned char>(crc >> 8));
            }
            out.insert(out.end(), answer.begin(), answer.end());
            if (++m_pageReads == m_faults.pauseAtMenuPageReads)
            {
                m_faults.pauseAtMenuPageReads = -1;
                pauseItself();
            }
            if (m_pageReads == m_faults.pullAtPageReads)
            {
                m_faults.pullAtPageReads = -1;
                pullCableLocked();
            }
            return;
        }
        if (byte == page.writeCommand)
        {
            m_command = {byte};
            return;
        }
    }
    m_rawRecord = {byte};
}

void SimK7Ecu::setTriggerLogStream(const std::vector<unsigned char>& bytes)
{
    std::lock_guard<std::mutex> guard(m_triggerLogLock);
    m_triggerLogStream = bytes;
}

void SimK7Ecu::processMan(unsigned char byte, std::vector<unsigned char>& out)
{
    m_command.push_back(byte);
    const std::string text(m_command.begin(), m_command.end());
    // The card's commands: "ms" and one letter, the sector requests six hex digits more.
    if (m_sdCard && text.compare(0, std::min<size_t>(2, text.size()), std::string("ms"), 0,
                                 std::min<size_t>(2, text.size())) == 0)
    {
        const size_t before = out.size();
        if (m_sdCard->command(text, out))
        {
            m_command.clear();
            const int stallAfter = m_faults.cardStallAfter;
            if (stallAfter >= 0 && out.size() - before > static_cast<size_t>(stallAfter))
            {
                m_faults.cardStallAfter = -1;
                m_stallAt = static_cast<long>(before) + stallAfter;
                m_stallMs = m_faults.stallMs;
            }
        }
        return;
    }
    const std::string reboot = std::string(DeviceLink::MenuRebootGuard) + ".";
    const std::string pageLoader = DeviceLink::MenuPageLoaderRequest;
    const std::string probe(reinterpret_cast<const char*>(Probe), sizeof(Probe));
    const char* commands[] = {"mdv", "mdV", "mci", "bye", "mcB", "mcS", "mcL", "mdh",
                              "mdn", "mde", "mcd", "mct", "mdi", "mda", "Man", "mxc"};
    bool prefix = probe.compare(0, text.size(), text) == 0 || reboot.compare(0, text.size(), text) == 0 ||
                  pageLoader.compare(0, text.size(), text) == 0;
    for (const char* command : commands)
        prefix = prefix ||
                 std::string(command).compare(0, std::min<size_t>(3, text.size()), text.substr(0, 3)) == 0;
    if (!prefix)
    {
        // The menu reads a new command from a byte that continues none: "m" before "bye" returns to
        // the main menu, and the "b" after it starts the next command.
        m_command.clear();
        if (text.size() > 1)
            processMan(byte, out);
        return;
    }
    if (text == probe)
        banner(out);
    else if (text == reboot)
        m_mode = BOOT;
    else if (text == pageLoader)
    {
        if (m_pageLoaderAnswer == PAGE_LOADER_NONE)
        {
            m_command.clear();
            return;
        }
        if (m_pageLoaderAnswer == PAGE_LOADER_STARTS && m_bootloader)
            m_bootloader->setBootState(DeviceLink::PageLoaderBootState);
        m_mode = BOOT;
    }
    else if (text == "Man")
    {
        // Entering the menu from the menu answers as from the MegaTune side; the visit goes on.
        append(out, "Man mode");
        m_command.clear();
        return;
    }
    else if (text == "mxc")
    {
        // The link check: the menu's banner, as the detection probe gets it in this mode.
        switch (m_faults.linkCheckAnswer.load())
        {
        case LINK_CHECK_BANNER:
            banner(out);
            break;
        case LINK_CHECK_OTHER:
            append(out, "Unknown command: mxc\r\n...");
            break;
        default:
            break;
        }
        ++m_linkChecks;
        m_command.clear();
        return;
    }
    else if (text == "mdv")
        append(out, CompileTime);
    else if (text == "mdV")
        append(out, m_version + "\r\n");
    else if (text == "mci")
    {
        if (m_faults.strayBeforeSerial >= 0)
            out.push_back(static_cast<unsigned char>(m_faults.strayBeforeSerial.load()));
        if (m_faults.lateSerials > 0)
        {
            --m_faults.lateSerials;
            m_lateAt = static_cast<long>(out.size());
            m_lateMs = m_faults.lateSerialMs;
        }
        append(out, m_serial);
    }
    else if (text == "mcd" || text == "mct")
    {
        if (m_hasDump && !m_faults.refuseDump)
            dump(m_dumpMaker ? pageDump(text == "mct") : text == "mcd" ? m_dumpMcd : m_dumpMct, out);
    }
    else if (text == "bye")
    {
        append(out, "bye\r\n");
        m_mode = MEGATUNE;
    }
    else if (text.size() == 4 && (text.compare(0, 3, "mcS") == 0 || text.compare(0, 3, "mcL") == 0))
    {
        // The table commands: S stores the working pages into table A (0) or B (1), L loads one.
        const int table = text[3] - '0';
        if (table != TABLE_A && table != TABLE_B)
        {
            m_command.clear();
            return;
        }
        m_tableCommands.push_back(text.substr(2));
        for (size_t page = 0; page < m_pages.size(); ++page)
        {
            if (text[2] == 'S')
            {
                m_stored[table][page] = m_pages[page].ram;
                if (m_storesBurn)
                    m_pages[page].flash = m_pages[page].ram;
            }
            else
                m_pages[page].ram = m_stored[table][page];
        }
        noteMemoryOp(text[2] == 'S' ? MemoryOp::STORE : MemoryOp::LOAD, 0);
        append(out, "OK\r\n");
    }
    else if (text.size() == 5 && (text.compare(0, 3, "mdh") == 0 || text.compare(0, 3, "mdn") == 0))
    {
        // Output tests: one output code (h) or ignition output (n) in two hex digits; no answer.
        m_outputTests.push_back(text.substr(2));
    }
    else if (text.size() == 5 && (text.compare(0, 3, "mdi") == 0 || text.compare(0, 3, "mda") == 0))
    {
        // The locks from the PC (two hex digits, 00 releases): the idle air controller's position or
        // the ignition advance in quarter degrees. No answer.
        unsigned value = 0;
        if (std::sscanf(text.c_str() + 3, "%2X", &value) != 1)
        {
            m_command.clear();
            return;
        }
        noteLockCommand(text);
        if (text[2] == 'i')
            m_iacLock = static_cast<int>(value);
    }
    else if (text.size() == 5 && text.compare(0, 3, "mde") == 0)
    {
        // The run switches (two hex digits): "40" starts the trigger logger, which streams its frames
        // raw; "02" the calibration run; "00" ends either. No answer.
        m_triggerLogOn = text == "mde40";
        if (text == "mde40")
        {
            ++m_triggerLogStarts;
            std::lock_guard<std::mutex> guard(m_triggerLogLock);
            out.insert(out.end(), m_triggerLogStream.begin(), m_triggerLogStream.end());
        }
        else if (text == "mde00")
            ++m_triggerLogStops;
    }
    else if (text.size() == 5 && text.compare(0, 3, "mcB") == 0)
    {
        unsigned divisor = 0;
        if (std::sscanf(text.c_str() + 3, "%2X", &divisor) == 1 && divisor > 0)
        {
            append(out, "OK\r\n");
            m_pendingRate = rateOfDivisor(divisor);
        }
    }
    else
        return;
    m_menuVisit += text;
    if (text == "bye")
    {
        m_menuVisits.push_back(m_menuVisit);
        m_menuVisit.clear();
    }
    m_command.clear();
}

void SimK7Ecu::processBoot(unsigned char byte, std::vector<unsigned char>& out)
{
    if (byte == 'E')
    {
        // Leaving the bootloader starts the firmware, which reads what follows.
        leaveBootloader();
        return;
    }
    m_command.push_back(byte);
    if (!startsWith(m_command, Probe, sizeof(Probe)))
        m_command.clear();
    else if (m_command.size() == sizeof(Probe))
    {
        m_command.clear();
        banner(out);
    }
}

void SimK7Ecu::processTriggerFrame(unsigned char byte, std::vector<unsigned char>& out)
{
    if (byte != 0x7E)
    {
        // A write frame holds 16 data bytes, each possibly escaped.
        if (m_command.size() < 64)
            m_command.push_back(byte);
        return;
    }
    const bool exit = m_command.size() == 3 && std::memcmp(m_command.data(), ExitFrame, 3) == 0;
    std::vector<unsigned char> wire;
    wire.swap(m_command);
    if (exit)
    {
        m_mode = MEGATUNE;
        return;
    }
    // Unescaped: 0x7D makes the next byte that byte XOR 0x20; the last two bytes are the CRC, low first.
    std::vector<unsigned char> body;
    for (size_t i = 0; i < wire.size(); ++i)
        body.push_back(wire[i] == 0x7D && i + 1 < wire.size() ? static_cast<unsigned char>(wire[++i] ^ 0x20)
                                                              : wire[i]);
    if (body.size() < 3)
    {
        banner(out);
        return;
    }
    const unsigned short crc =
        static_cast<unsigned short>(body[body.size() - 2] | body[body.size() - 1] << 8);
    body.resize(body.size() - 2);
    if (crc != crc16(body, body.size()))
    {
        banner(out);
        return;
    }
    triggerFrameRequest(body, out);
}

void SimK7Ecu::errorFrame(std::vector<unsigned char>& out, unsigned code)
{
    if (code > 0xFF)
        frame(out, {static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF),
                    static_cast<unsigned char>(DeviceLink::TriggerFrameErrorType)});
    else
        frame(out, {static_cast<unsigned char>(code),
                    static_cast<unsigned char>(DeviceLink::TriggerFrameErrorType)});
}

std::string SimK7Ecu::ecuDetail(int detail) const
{
    switch (detail)
    {
    case TF_DETAIL_COMPILATION_TIME:
        return CompileTime;
    case TF_DETAIL_SERIAL_NUMBER:
        return m_serial;
    case TF_DETAIL_SIGNATURE: {
        // 24 characters naming the family, board and model and ending in the version, then the two
        // option bytes the MegaTune side answers "S" with.
        const std::string version = ", " + m_version;
        std::string family = "QUOR k7 brd7 mdlB";
        family.resize(24 - std::min<size_t>(24, version.size()), ' ');
        return family + version + std::string(Options + 24, 2);
    }
    case TF_DETAIL_CODE_VERSION:
        return "QUOR v" + m_version + " 16x14 kpa=2,1";
    default:
        return std::string();
    }
}

void SimK7Ecu::triggerFrameRequest(const std::vector<unsigned char>& body, std::vector<unsigned char>& out)
{
    // Type codes of the requests, each answered by its type minus 128.
    constexpr unsigned char RealtimeRequest = 160, ExitRequest = 177, EepromControlRequest = 239,
                            EcuDetailsRequest = 242, SramReadRequest = 244, EepromReadRequest = 245,
                            GoBootloaderRequest = 246, TestToolsRequest = 247, PageLengthsRequest = 248,
                            EepromWriteRequest = 249, SramWriteRequest = 251, ChangeBaudRequest = 252;
    constexpr unsigned char Answer = 128, TestToolsAnswer = 119;
    // Error codes: the family in the low byte, the detail in the high byte.
    constexpr unsigned UnknownCommand = 1, DetailsNoSubtype = 260, DetailsBadSubtype = 516,
                       ChangeBaudNoParameter = 263, TestToolsNoSubtype = 264, EepromControlNoSubtype = 265,
                       SramWriteNoParameters = 266;
    constexpr size_t EepromBytes = 4096, ChunkBytes = 16;
    constexpr unsigned char EepromPoll = 3, EepromBurn = 4;
    const unsigned char type = body.back();
    const size_t n = body.size();
    m_triggerFrameTypes.push_back(type);
    m_triggerFrameTypesByUnit[m_serial].push_back(type);
    if (type == RealtimeRequest)
    {
        std::vector<unsigned char> answer = realtimeRecord();
        answer.push_back(RealtimeRequest - Answer);
        frame(out, answer);
        ++m_realtimeServed;
        return;
    }
    if (type == ExitRequest)
    {
        m_mode = MEGATUNE;
        return;
    }
    if (type == EcuDetailsRequest)
    {
        if (m_faults.unansweredDetails > 0)
        {
            --m_faults.unansweredDetails;
            return;
        }
        if (n < 2)
        {
            errorFrame(out, DetailsNoSubtype);
            return;
        }
        const std::string text = ecuDetail(body[n - 2]);
        if (text.empty())
        {
            errorFrame(out, DetailsBadSubtype);
            return;
        }
        std::vector<unsigned char> answer(text.begin(), text.end());
        answer.push_back(body[n - 2]);
        answer.push_back(EcuDetailsRequest - Answer);
        frame(out, answer);
        return;
    }
    if (type == SramReadRequest && n == 3 && body[0] == 0xFF && body[1] < m_pages.size())
    {
        // A page: its working bytes, then the page address it was asked with.
        std::vector<unsigned char> answer(m_pages[body[1]].ram);
        answer.push_back(body[0]);
        answer.push_back(body[1]);
        answer.push_back(SramReadRequest - Answer);
        frame(out, answer);
        if (++m_pageReads == m_faults.pauseAtPageReads)
        {
            m_faults.pauseAtPageReads = -1;
            pauseItself();
        }
        if (m_pageReads == m_faults.pullAtPageReads)
        {
            m_faults.pullAtPageReads = -1;
            pullCableLocked();
        }
        return;
    }
    if (type == SramReadRequest && n == 4)
    {
        // [count, address high, address low]: the bytes from that address, then the address. The RAM outside
        // the pages reads as the low byte of each address, so a reader can tell where its bytes came from.
        std::vector<unsigned char> answer;
        const unsigned address = static_cast<unsigned>(body[1]) << 8 | body[2];
        for (unsigned i = 0; i < body[0]; ++i)
            answer.push_back(static_cast<unsigned char>(address + i));
        answer.push_back(body[1]);
        answer.push_back(body[2]);
        answer.push_back(SramReadRequest - Answer);
        frame(out, answer);
        return;
    }
    if (type == SramWriteRequest)
    {
        // Value, offset in the page's half, the half (0xFF first, 0x7F second) and the page.
        if (n != 5 || (body[2] != 0xFF && body[2] != 0x7F) || body[3] >= m_pages.size())
        {
            errorFrame(out, SramWriteNoParameters);
            return;
        }
        const size_t index = body[3];
        const size_t offset = body[1] + (body[2] == 0x7F ? 256u : 0u);
        Page& page = m_pages[index];
        if (dropsWrite(index, offset))
        {
            if (m_faults.dropWrites > 0)
                --m_faults.dropWrites;
            ++m_writesDropped;
        }
        else if (offset < page.ram.size())
            page.ram[offset] = body[0];
        m_realtimeBeforeLastWrite = m_realtimeServed.load();
        countWriteApplied();
        // Answered with the address it was written at (the half and the page), as a k7 answers "ff 01 7b".
        frame(out, {body[2], body[3], static_cast<unsigned char>(SramWriteRequest - Answer)});
        return;
    }
    if (type == EepromControlRequest)
    {
        if (n != 2)
        {
            errorFrame(out, EepromControlNoSubtype);
            return;
        }
        switch (body[0])
        {
        case EepromPoll:
            // The EEPROM is never busy for long here: every poll finds the operation done.
            frame(out, {1, EepromPoll, static_cast<unsigned char>(EepromControlRequest - Answer)});
            return;
        case EepromBurn:
            for (Page& page : m_pages)
                page.flash = page.ram;
            ++m_burns;
            m_writesByUnit[m_serial].push_back("B");
            noteMemoryOp(MemoryOp::BURN, EepromBurn);
            pullAtBurn();
            return;
        case 1:
        case 2:
        case 5:
        case 6: {
            // Load table A (1) or B (2) into the working pages, or store them as A (5) or B (6).
            const bool store = body[0] >= 5;
            const int table = (body[0] == 2 || body[0] == 6) ? TABLE_B : TABLE_A;
            m_tableCommands.push_back(std::string(store ? "S" : "L") + char('0' + table));
            for (size_t page = 0; page < m_pages.size(); ++page)
            {
                if (store)
                    m_stored[table][page] = m_pages[page].ram;
                else
                    m_pages[page].ram = m_stored[table][page];
                if (store && m_storesBurn)
                    m_pages[page].flash = m_pages[page].ram;
            }
            noteMemoryOp(store ? MemoryOp::STORE : MemoryOp::LOAD, body[0]);
            return;
        }
        default:
            errorFrame(out, EepromControlNoSubtype);
            return;
        }
    }
    if (type == PageLengthsRequest)
    {
        frame(out, pageTableBody());
        return;
    }
    if (type == ChangeBaudRequest)
    {
        if (n != 2 || body[0] == 0)
        {
            errorFrame(out, ChangeBaudNoParameter);
            return;
        }
        // Answered at the old rate; the line runs at the new one once the answer has left.
        frame(out, {static_cast<unsigned char>(ChangeBaudRequest - Answer)});
        m_pendingRate = rateOfDivisor(body[0]);
        return;
    }
    if (type == TestToolsRequest)
    {
        if (n < 3)
        {
            errorFrame(out, TestToolsNoSubtype);
            return;
        }
        // The parameter, then the tool: 3 is the run switch (0x40 starts the trigger logger, 0 ends it),
        // the others are the menu's output tests and locks.
        const unsigned char value = body[n - 3], tool = body[n - 2];
        static const char letters[] = "hneda";
        char text[8];
        if (tool == 3 && value == 0x40 && m_faults.refuseTriggerLog)
        {
            errorFrame(out, UnknownCommand);
            return;
        }
        if (tool == 3)
        {
            m_triggerLogOn = value == 0x40;
            if (value == 0x40)
                ++m_triggerLogStarts;
            else if (value == 0)
                ++m_triggerLogStops;
        }
        else if (tool >= 1 && tool <= 6)
        {
            std::snprintf(text, sizeof text, "%c%02X", tool == 6 ? 'i' : letters[tool - 1], value);
            if (tool == 1 || tool == 2)
                m_outputTests.push_back(text);
            else
                noteLockCommand(std::string("md") + text);
            if (tool == 6)
                m_iacLock = value;
        }
        frame(out, {TestToolsAnswer});
        if (tool == 3 && value == 0x40)
        {
            std::lock_guard<std::mutex> guard(m_triggerLogLock);
            out.insert(out.end(), m_triggerLogStream.begin(), m_triggerLogStream.end());
        }
        return;
    }
    if (type == GoBootloaderRequest)
    {
        m_mode = BOOT;
        return;
    }
    if (type == EepromReadRequest && n == 2)
    {
        if (++m_eepromReads == m_faults.pullAtEepromReads)
        {
            m_faults.pullAtEepromReads = -1;
            pullCableLocked();
            return;
        }
        if (m_faults.silentEepromReads)
            return;
        if (m_faults.unansweredEepromReads > 0)
        {
            --m_faults.unansweredEepromReads;
            return;
        }
        // The bytes from the block (16-byte units), then what the chosen layout puts after them.
        std::vector<unsigned char> answer = simEepromAnswerBody(m_eepromAnswer, m_eeprom, body[0]);
        answer.push_back(EepromReadRequest - Answer);
        frame(out, answer);
        return;
    }
    if (type == EepromWriteRequest && n >= 4 && n <= ChunkBytes + 3)
    {
        const size_t count = n - 3;
        const size_t address = size_t(body[count]) << 8 | body[count + 1];
        size_t confirmed = count;
        if (m_faults.badEepromWriteAnswers > 0)
        {
            --m_faults.badEepromWriteAnswers;
            ++confirmed;
        }
        else if (address + count <= EepromBytes)
        {
            std::copy(body.begin(), body.begin() + long(count), m_eeprom.begin() + long(address));
            followEepromWrite(address, count);
            if (++m_eepromWrites == m_faults.silentAfterEepromWrites)
            {
                m_faults.silentAfterEepromWrites = -1;
                m_faults.silent = true;
            }
            if (m_eepromWrites == m_faults.pullAtEepromWrites)
            {
                m_faults.pullAtEepromWrites = -1;
                pullCableLocked();
                return;
            }
        }
        const bool held = m_faults.holdEepromWriteAnswer > 0 && --m_faults.holdEepromWriteAnswer == 0;
        std::vector<unsigned char>& answer = held ? m_heldEepromWriteAnswer : out;
        frame(answer, {body[count], body[count + 1], static_cast<unsigned char>(confirmed),
                       static_cast<unsigned char>(EepromWriteRequest - Answer)});
        return;
    }
    if (triggerFrameSdRequest(body, out))
        return;
    errorFrame(out, UnknownCommand);
}

void SimK7Ecu::setEeprom(const std::vector<unsigned char>& bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_eeprom.assign(4096, 0xFF);
    std::copy(bytes.begin(), bytes.begin() + long(std::min<size_t>(bytes.size(), 4096)), m_eeprom.begin());
}

std::vector<unsigned char> SimK7Ecu::eeprom() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_eeprom;
}

void SimK7Ecu::setPageFollowsEeprom(int page, size_t eepromFrom)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_eepromFollowingPage = page;
    m_eepromFollowedFrom = eepromFrom;
}

void SimK7Ecu::followEepromWrite(size_t address, size_t count)
{
    if (m_eepromFollowingPage < 0 || static_cast<size_t>(m_eepromFollowingPage) >= m_pages.size())
        return;
    std::vector<unsigned char>& ram = m_pages[static_cast<size_t>(m_eepromFollowingPage)].ram;
    for (size_t i = address; i < address + count; ++i)
        if (i >= m_eepromFollowedFrom && i - m_eepromFollowedFrom < ram.size())
            ram[i - m_eepromFollowedFrom] = m_eeprom[i];
}

// --- transports ---------------------------------------------------------------------------------------

int SimK7Ecu::lineRate() const
{
    int fd;
    {
        // pullCable() and plugCable() replace the master on the test's thread.
        std::lock_guard<std::mutex> guard(m_lock);
        fd = m_tcp ? -1 : m_master;
    }
    return rateOfLine(fd);
}

int SimK7Ecu::rateOfLine(int fd)
{
    if (fd < 0)
        return 0;
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        return 0;
    return rateOfSpeed(cfgetospeed(&settings));
}

bool SimK7Ecu::lineMatches(int fd) const
{
    const int rate = m_tcp ? 0 : rateOfLine(fd);
    return rate == 0 || rate == m_baudRate;
}

void SimK7Ecu::tellDriverFlushes(int master)
{
    // Packet mode: each read starts with a control byte, which tells when the host dropped its unsent
    // output (what the driver of an adapter holding its output with the cable out would not send).
    int on = 1;
    ioctl(master, TIOCPKT, &on);
}

bool SimK7Ecu::startPty()
{
    int slave = -1;
    char name[128] = {};
    if (openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
        return false;
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    ::close(slave);
    // Never blocked by a port nobody reads: what the line cannot take waits in the queue.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    tellDriverFlushes(m_master);
    m_slavePath = name;
    m_tcp = false;
    m_running = true;
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
    return true;
}

bool SimK7Ecu::startTcp()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        return false;
    int yes = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 1) != 0)
        return false;
    socklen_t size = sizeof(address);
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_tcpPort = ntohs(address.sin_port);
    m_tcp = true;
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void SimK7Ecu::pullCable()
{
    std::lock_guard<std::mutex> guard(m_lock);
    pullCableLocked();
}

void SimK7Ecu::pullCableLocked()
{
    ++m_cable;
    // The serving thread may be writing to the old end right now; it closes it on its next pass, so the
    // number cannot be reused under it by the next plug. The thread object itself is not asked: a cable
    // pulled from the serving thread's first steps would read it while the start is still assigning it.
    int& end = m_tcp ? m_peer : m_master;
    if (end >= 0 && !m_tcp)
        m_pulledNumbers.hold(m_slavePath);
    if (end >= 0)
    {
        if (m_running)
            m_retired.push_back(end);
        else
            ::close(end);
    }
    end = -1;
}

bool SimK7Ecu::plugCable()
{
    if (m_tcp)
        return true;
    int master = -1;
    int slave = -1;
    char name[128] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return false;
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    ::close(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    tellDriverFlushes(master);
    std::lock_guard<std::mutex> guard(m_lock);
    m_master = master;
    m_slavePath = name;
    return true;
}

void SimK7Ecu::holdLine()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_held.clear();
    m_lineHeld = true;
}

size_t SimK7Ecu::heldBytes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_held.size();
}

void SimK7Ecu::resumeLine()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_lineHeld)
        return;
    ++m_cable;
    m_heldDue = true;
    m_lineHeld = false;
}

void SimK7Ecu::resumeLineWithAnotherEcu(const std::string& serial)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_serial = serial;
        for (Page& page : m_pages)
            page.ram = page.flash;
    }
    resumeLine();
}

bool SimK7Ecu::plugCable(const std::string& serial)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (serial != m_serial)
        {
            m_triggerLogOnOfUnit[m_serial] = m_triggerLogOn;
            m_triggerLogOn = m_triggerLogOnOfUnit[serial];
        }
        m_serial = serial;
    }
    return plugCable();
}

void SimK7Ecu::stop()
{
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
    for (int retired : m_retired)
        ::close(retired);
    m_retired.clear();
    if (m_master >= 0)
        ::close(m_master);
    if (m_peer >= 0)
        ::close(m_peer);
    if (m_listener >= 0)
        ::close(m_listener);
    m_master = m_peer = m_listener = -1;
    m_pulledNumbers.release();
}

void SimK7Ecu::streamPulseTrain(unsigned char sequence, const std::vector<unsigned char>& records)
{
    std::vector<unsigned char> body = {sequence, 128, static_cast<unsigned char>(records.size())};
    body.insert(body.end(), records.begin(), records.end());
    const unsigned short crc = crc16(body, body.size());
    std::vector<unsigned char> packet = {0x0A};
    packet.insert(packet.end(), body.begin(), body.end());
    packet.push_back(static_cast<unsigned char>(crc & 0xFF));
    packet.push_back(static_cast<unsigned char>(crc >> 8));
    // The line belongs to the ECU's thread: the packet waits for it there.
    std::lock_guard<std::mutex> guard(m_lock);
    m_unasked.push_back(std::move(packet));
}

void SimK7Ecu::send(std::vector<unsigned char> bytes)
{
    long stallAt;
    int stallMs;
    long lateAt;
    int lateMs;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        stallAt = m_stallAt;
        stallMs = m_stallMs;
        m_stallAt = -1;
        lateAt = m_lateAt;
        lateMs = m_lateMs;
        m_lateAt = -1;
    }
    if (bytes.empty() || m_lineHeld)
        return;
    if (m_faults.dropBytes > 0 && bytes.size() > 1)
    {
        --m_faults.dropBytes;
        const long at = static_cast<long>(bytes.size() / 2);
        bytes.erase(bytes.begin() + at);
        if (stallAt > at)
            --stallAt;
        if (lateAt > at)
            --lateAt;
    }
    const Clock::time_point now = Clock::now();
    const bool split = m_faults.splitReads;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        Outgoing out{bytes[i], now, 0, false};
        if (i == 0)
            out.notBefore += std::chrono::milliseconds(m_faults.lateMs.load());
        if (static_cast<long>(i) == lateAt)
            out.notBefore = now + std::chrono::milliseconds(lateMs);
        if (split && i > 0 && i % 3 == 0)
            out.gapMs = 2;
        if (static_cast<long>(i) == stallAt)
        {
            out.gapMs = stallMs;
            out.freeze = stallMs <= 0;
        }
        m_out.push_back(out);
    }
}

SimK7Ecu::Clock::time_point SimK7Ecu::flush(int fd)
{
    const Clock::time_point now = Clock::now();
    const Clock::time_point idle = now + std::chrono::milliseconds(2);
    if (m_faults.frozen || m_out.empty())
        return idle;
    // Ten bits a byte on the line; a byte is readable once its stop bit is through.
    const int rate = m_baudRate;
    const Clock::duration byteTime =
        m_paced && rate > 0
            ? std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(10000000000LL / rate))
            : Clock::duration::zero();
    std::vector<unsigned char> due;
    std::vector<Clock::time_point> done;
    Clock::time_point lineFree = m_lineFree;
    Clock::time_point next = idle;
    bool freeze = false;
    for (const Outgoing& out : m_out)
    {
        if (out.freeze)
        {
            freeze = true;
            break;
        }
        const Clock::time_point start =
            std::max(lineFree + std::chrono::milliseconds(out.gapMs), out.notBefore);
        if (start + byteTime > now)
        {
            next = start + byteTime;
            break;
        }
        lineFree = start + byteTime;
        due.push_back(out.byte);
        done.push_back(lineFree);
    }
    if (!done.empty())
    {
        const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(now - done.front()).count();
        if (late > m_maxLateMs)
            m_maxLateMs = static_cast<int>(late);
    }
    size_t written = 0;
    bool full = false;
    const bool byteTimed = m_byteTimed;
    // A host at another rate than the ECU's makes nothing of what the ECU sends, as it takes nothing the
    // host sends: the bytes leave unread (a scan at a wrong rate finds no answer queued at the right one).
    if (!lineMatches(fd))
        written = due.size();
    while (written < due.size())
    {
        // A UART hands the line one byte at a time: the host never finds a late byte's neighbours with it.
        const ssize_t n = ::write(fd, due.data() + written, byteTimed ? 1 : due.size() - written);
        if (n > 0)
        {
            m_frameEndsSent += std::count(due.begin() + static_cast<long>(written),
                                          due.begin() + static_cast<long>(written) + n, FrameEnd);
            written += static_cast<size_t>(n);
            m_bytesSent += n;
            continue;
        }
        // A full buffer keeps the rest for later; on a broken line the bytes are lost, as on a wire.
        full = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (!full)
            written = due.size();
        break;
    }
    if (written > 0)
    {
        m_lineFree = done[written - 1];
        m_out.erase(m_out.begin(), m_out.begin() + static_cast<long>(written));
    }
    if (full)
        return now + std::chrono::milliseconds(1);
    if (freeze)
    {
        // The bytes before the stall are out: the line holds the rest until the test lets it go.
        m_out.front().freeze = false;
        m_faults.frozen = true;
        return idle;
    }
    return next;
}

void SimK7Ecu::drain(int fd)
{
    while (!m_out.empty() && !m_faults.frozen && m_running)
        std::this_thread::sleep_until(std::min(flush(fd), Clock::now() + std::chrono::milliseconds(2)));
}

void SimK7Ecu::awaitReadByPort()
{
    std::string path;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_tcp)
            return;
        path = m_slavePath;
    }
    // A second opener of the port's end counts what is waiting there unread; the bytes written reach that
    // count a moment later, so it is first waited for to show them (unless the program took them sooner).
    const int port = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (port < 0)
        return;
    const auto unread = [port] {
        int count = 0;
        return ::ioctl(port, FIONREAD, &count) == 0 ? count : 0;
    };
    const auto shown = Clock::now() + std::chrono::seconds(1);
    while (unread() == 0 && Clock::now() < shown && m_running)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto read = Clock::now() + std::chrono::seconds(30);
    while (unread() > 0 && Clock::now() < read && m_running)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::close(port);
}

void SimK7Ecu::serveBootloader(int fd, const unsigned char* data, size_t length)
{
    m_bootloader->feed(data, length);
    SimBootloader::Step step;
    while (m_bootloader->nextStep(step))
    {
        if (step.delayMs > 0)
        {
            // Earlier answers leave first; the bootloader is busy for the delay.
            drain(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(step.delayMs));
        }
        send(step.answer);
        if (step.pullCable)
        {
            // The ECU stays in its bootloader; a new line finds it there.
            drain(fd);
            pullCable();
            return;
        }
        if (step.left)
        {
            // The firmware starts and reads what followed the "E".
            const std::vector<unsigned char> rest = m_bootloader->takeUnread();
            {
                std::lock_guard<std::mutex> guard(m_lock);
                leaveBootloader();
            }
            send(receive(rest.data(), rest.size()));
            return;
        }
    }
}

namespace {
// How early the ECU's thread wakes for an answer's last byte; above the usual wake-up time of a timed wait.
constexpr std::chrono::microseconds LastByteLead(50);
} // namespace

void SimK7Ecu::take(int fd, const unsigned char* data, size_t length)
{
    if (!m_heldEepromWriteAnswer.empty() && length > 0)
    {
        // The host sends again, so it has given up on the held answer: that answer leaves first, as the ECU
        // handles its frames in the order they came, and what the host sent now is taken once the program
        // has read it off the line, so that the two answers reach the program apart.
        std::vector<unsigned char> late;
        late.swap(m_heldEepromWriteAnswer);
        send(std::move(late));
        drain(fd);
        awaitReadByPort();
        ++m_lateEepromWriteAnswers;
    }
    if (m_bootloader)
    {
        // Byte by byte, so that what follows the reboot command reaches the bootloader.
        size_t at = 0;
        for (; at < length && m_mode != BOOT; ++at)
            send(receive(data + at, 1));
        if (at < length)
            serveBootloader(fd, data + at, length - at);
    }
    else
        send(receive(data, length));
    if (m_pullAfterSend.exchange(false) ||
        (m_faults.pullCableAfterWrites >= 0 && m_writesApplied >= m_faults.pullCableAfterWrites))
    {
        m_faults.pullCableAfterWrites = -1;
        drain(fd);
        // The cable goes once the answer is out of the line, in the program's hands.
        awaitReadByPort();
        pullCable();
    }
}

void SimK7Ecu::run()
{
    // Each byte leaves when its stop bit has passed, about 87 us apart at 115200 baud: the system's usual
    // slack of 50 us on a timed wait would make every wake-up late by most of a byte, and an answer's
    // last byte (what the next request waits for) later still.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    if (m_ownProcessor)
    {
        sched_param param{};
        param.sched_priority = 1;
        m_ranOnOwnProcessor = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    }
    auto lastTick = Clock::now();
    std::vector<std::vector<unsigned char>> unasked;
    std::vector<unsigned char> held;
    // Bytes that reach the ECU from the line of `cable`.
    const auto arrived = [this](int fd, unsigned cable, const unsigned char* data, size_t n) {
        m_bytesReceived += static_cast<long>(n);
        m_frameEndsReceived += std::count(data, data + n, FrameEnd);
        {
            // The end read is the one of `cable`: a pull retires it, and it is closed only on the next pass.
            std::lock_guard<std::mutex> guard(m_lock);
            std::vector<unsigned char>& line = m_received[cable];
            line.insert(line.end(), data, data + std::min(n, ReceivedKept - line.size()));
        }
        // Bytes read from a line whose cable was pulled meanwhile never reached the ECU.
        if (m_faults.silent || cable != m_cable || !lineMatches(fd))
            return;
        if (m_byteTimed)
        {
            const Clock::duration byteTime = std::chrono::duration_cast<Clock::duration>(
                std::chrono::nanoseconds(10000000000LL / std::max(1, m_baudRate.load())));
            Clock::time_point in = std::max(m_inFree, Clock::now());
            for (size_t i = 0; i < n; ++i)
                m_in.emplace_back(data[i], in += byteTime);
            m_inFree = in;
        }
        else
            take(fd, data, n);
    };
    while (m_running)
    {
        if (m_faults.paused)
        {
            if (m_pauseEnds != std::chrono::steady_clock::time_point{} &&
                std::chrono::steady_clock::now() >= m_pauseEnds)
            {
                m_pauseEnds = {};
                m_faults.paused = false;
                continue;
            }
            // Nothing of the ECU runs: the line keeps what the host sends until it goes on.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        int fd;
        unsigned cable;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            cable = m_cable;
            for (int retired : m_retired)
                ::close(retired);
            m_retired.clear();
            if (m_tcp && m_peer < 0 && m_listener >= 0)
            {
                pollfd waiting{m_listener, POLLIN, 0};
                if (::poll(&waiting, 1, 0) > 0)
                {
                    m_peer = ::accept(m_listener, nullptr, nullptr);
                    if (m_peer >= 0)
                        fcntl(m_peer, F_SETFL, fcntl(m_peer, F_GETFL) | O_NONBLOCK);
                }
            }
            fd = m_tcp ? m_peer : m_master;
            unasked.swap(m_unasked);
            if (m_heldDue)
            {
                held.swap(m_held);
                m_heldDue = false;
            }
        }
        for (std::vector<unsigned char>& packet : unasked)
            send(std::move(packet));
        unasked.clear();
        if (m_cable != m_cableSeen)
        {
            // What had not left before the cable was pulled is gone with it, in both directions.
            m_cableSeen = m_cable;
            m_out.clear();
            m_in.clear();
        }
        if (m_lineHeld)
        {
            // Nothing crosses the line while the cable is out, the answers that were leaving neither.
            m_out.clear();
            m_in.clear();
        }
        if (fd < 0)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (!held.empty())
        {
            // The cable is back: what the host's driver held goes on the line first.
            arrived(fd, cable, held.data(), held.size());
            held.clear();
        }
        // The host's bytes whose stop bit is in reach the ECU, one at a time.
        while (!m_faults.paused && !m_in.empty() && m_in.front().second <= Clock::now())
        {
            const unsigned char byte = m_in.front().first;
            m_in.pop_front();
            if (!m_faults.silent)
                take(fd, &byte, 1);
        }
        Clock::time_point next = flush(fd);
        if (!m_in.empty())
            next = std::min(next, m_in.front().second);
        if (m_ownProcessor && m_out.size() == 1)
        {
            // An answer's last byte is what the host waits for before it sends its next request, and an
            // ECU's UART puts it out on time: a timed wake-up alone is late by the scheduler's wake-up time,
            // so the ECU wakes a little early and waits out the rest on its own processor.
            if (next - Clock::now() <= LastByteLead)
            {
                while (Clock::now() < next)
                {
                }
                continue;
            }
            next -= LastByteLead;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::max(Clock::duration::zero(),
                     std::min(next - Clock::now(), Clock::duration(std::chrono::milliseconds(2)))));
        const timespec timeout{0, static_cast<long>(wait.count())};
        pollfd readable{fd, POLLIN, 0};
        unsigned char buffer[256];
        const Clock::time_point asleep = Clock::now();
        const int ready = ::ppoll(&readable, 1, &timeout, nullptr);
        // A wait that overran its time is the ECU's thread starved by a loaded machine: a request that
        // came meanwhile went unread as long, which the output's own lateness does not show.
        const auto overrun =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asleep - wait).count();
        if (overrun > m_maxLateMs)
            m_maxLateMs = static_cast<int>(overrun);
        if (ready > 0 && (readable.revents & POLLIN))
        {
            const ssize_t n = ::read(fd, buffer, sizeof(buffer));
            const unsigned char* data = buffer;
            size_t count = n > 0 ? static_cast<size_t>(n) : 0;
            if (count > 0 && !m_tcp)
            {
                // A pty's control byte: data follows, or the host flushed its driver's queues.
                if (buffer[0] != TIOCPKT_DATA)
                {
                    if (buffer[0] & TIOCPKT_FLUSHWRITE)
                    {
                        std::lock_guard<std::mutex> guard(m_lock);
                        m_held.clear();
                    }
                    count = 0;
                }
                else
                {
                    ++data;
                    --count;
                }
            }
            if (count > 0 && m_lineHeld)
            {
                std::lock_guard<std::mutex> guard(m_lock);
                m_held.insert(m_held.end(), data, data + count);
            }
            else if (count > 0)
                arrived(fd, cable, data, count);
            else if (n == 0 && m_tcp)
            {
                std::lock_guard<std::mutex> guard(m_lock);
                ::close(m_peer);
                m_peer = -1;
            }
        }
        else if (ready > 0)
        {
            // The far end is closed (a pty whose port is shut): nothing to read until it opens again.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (m_pendingRate > 0 && m_out.empty())
        {
            // The new rate takes effect once "OK" has left at the old one.
            m_baudRate = m_pendingRate.exchange(0);
        }
        const auto now = Clock::now();
        if (now - lastTick >= std::chrono::milliseconds(15))
        {
            lastTick = now;
            // Bytes still on their way are no quiet line: a lone "S" among them is not the options query.
            if (!m_faults.silent && !m_lineHeld && m_in.empty())
                send(tick());
        }
        if (m_wheelTurning && m_triggerLogOn && m_out.empty() && !m_faults.silent)
        {
            // The wheel's next turns, once the last have left the line.
            std::vector<unsigned char> turns;
            {
                std::lock_guard<std::mutex> guard(m_triggerLogLock);
                turns = m_triggerLogStream;
            }
            send(std::move(turns));
        }
    }
}

void SimK7Ecu::pauseItself()
{
    const int ms = m_faults.pauseMs;
    m_pauseEnds = ms > 0 ? std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)
                         : std::chrono::steady_clock::time_point{};
    m_faults.paused = true;
}

bool SimK7Ecu::dropsWrite(size_t index, size_t offset) const
{
    const int first = m_faults.dropWriteOffset;
    return static_cast<int>(index) == m_faults.dropWritePage && m_faults.dropWrites != 0 && first >= 0 &&
           offset >= static_cast<size_t>(first) &&
           offset <
               static_cast<size_t>(first) + static_cast<size_t>(std::max(1, m_faults.dropWriteBytes.load()));
}

void SimK7Ecu::countWriteApplied()
{
    m_writesByUnit[m_serial].push_back("w");
    if (++m_writesApplied == m_faults.freezeAtWrites)
        m_faults.frozen = true;
    if (m_writesApplied == m_faults.pauseAtWrites)
    {
        m_faults.pauseAtWrites = -1;
        pauseItself();
    }
    noteMemoryOp(MemoryOp::WRITE, 0);
    if (m_writesApplied == m_faults.holdLineAtWrites)
    {
        m_faults.holdLineAtWrites = -1;
        m_held.clear();
        m_lineHeld = true;
    }
    if (m_writesApplied == m_faults.pullAtWrites)
    {
        m_faults.pullAtWrites = -1;
        pullCableLocked();
    }
}

void SimK7Ecu::pullAtBurn()
{
    if (m_burns != m_faults.pullAtBurns)
        return;
    m_faults.pullAtBurns = -1;
    pullCableLocked();
}

void SimK7Ecu::noteMemoryOp(MemoryOp::Kind kind, int code)
{
    m_memoryOps.push_back(MemoryOp{kind, code, m_cable.load(), unburntBytesLocked()});
}

size_t SimK7Ecu::unburntBytesLocked() const
{
    size_t unburnt = 0;
    for (const Page& page : m_pages)
        for (size_t i = 0; i < page.ram.size() && i < page.flash.size(); ++i)
            unburnt += page.ram[i] != page.flash[i] ? 1 : 0;
    return unburnt;
}

size_t SimK7Ecu::unburntBytes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return unburntBytesLocked();
}

std::vector<unsigned char> SimK7Ecu::receivedOn(unsigned connection) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto line = m_received.find(connection);
    return line == m_received.end() ? std::vector<unsigned char>() : line->second;
}

std::vector<SimK7Ecu::MemoryOp> SimK7Ecu::memoryOps() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_memoryOps;
}

bool SimK7Ecu::plugAnotherEcu(const std::string& serial)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (Page& page : m_pages)
            page.ram = page.flash;
    }
    return plugCable(serial);
}

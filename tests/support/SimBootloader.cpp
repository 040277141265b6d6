/*
 * Plays the device's side of a bootloader dialogue against a flash held in memory, page by page.
 * Bytes gather in m_pending, parseOne takes one whole command off the front, and the result is a
 * Step: the answer, the delay before it and what happens after it. With a SimPty a thread of its
 * own reads the line and carries the steps out; without one the caller feeds bytes and takes the
 * steps itself. m_lock guards the state that both the parser and the observers touch.
 */
#include "tests/support/SimBootloader.h"

#include <chrono>
#include <cstdio>

#include <poll.h>
#include <unistd.h>

// The delegated constructor has set up the members before this body runs, so the thread starts
// only once the options and m_pty are in place.
SimBootloader::SimBootloader(SimPty& pty, const Options& options) : SimBootloader(options)
{
    m_pty = &pty;
    m_thread = std::thread([this] { run(); });
}

SimBootloader::SimBootloader(const Options& options)
    : m_options(options), m_markerRefusalsLeft(options.markerEraseRefusals)
{
}

SimBootloader::~SimBootloader()
{
    // The thread polls for at most 20 ms at a time, so it sees the flag soon on a quiet line.
    // Without a pty there is no thread to join.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void SimBootloader::feed(const unsigned char* data, size_t length)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_pending.insert(m_pending.end(), data, data + length);
}

// Call it until it gives false, which means that no whole command is waiting; the start of an
// unfinished one stays pending for the next feed. A step with an empty answer still counts as a
// step.
bool SimBootloader::nextStep(Step& step)
{
    step = Step();
    std::lock_guard<std::mutex> guard(m_lock);
    return parseOne(step);
}

void SimBootloader::setPage(unsigned page, const std::vector<unsigned char>& bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A short page is filled up with 0xFF, a long one is cut to the page size.
    std::vector<unsigned char> flash(m_options.pageSize, 0xFF);
    std::copy(bytes.begin(), bytes.begin() + std::min(bytes.size(), flash.size()), flash.begin());
    m_flash[page] = flash;
}

std::vector<unsigned char> SimBootloader::page(unsigned page) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_flash.find(page);
    // A page without an entry in m_flash counts as erased, all 0xFF. The erase commands rely on
    // this and just remove entries.
    return found == m_flash.end() ? std::vector<unsigned char>(m_options.pageSize, 0xFF) : found->second;
}

uint32_t SimBootloader::checksum(unsigned page) const
{
    // No lock is taken here, because page() takes it and a std::mutex must not be locked twice by
    // one thread.
    return checksumOf(page, this->page(page));
}

std::vector<unsigned> SimBootloader::writtenPages() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_written;
}

std::vector<std::string> SimBootloader::commands() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_commands;
}

std::vector<unsigned char> SimBootloader::takeUnread()
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<unsigned char> rest;
    rest.swap(m_pending);
    return rest;
}

// With 256-byte pages and the seed on, page 2 starts at 0x0100. The bytes 01 02 form the word
// 0x0201, so sum and xor both become 0x0301; the same word again makes them 0x0502 and 0x0100,
// giving 0x05020100. The seed makes equal bytes on different pages differ in checksum.
uint32_t SimBootloader::checksumOf(unsigned page, const std::vector<unsigned char>& bytes) const
{
    // Seeded with the page's word address (or 0); a 16-bit sum and a 16-bit xor of the little-endian words.
    const uint16_t seed =
        m_options.seedWithWordAddress ? static_cast<uint16_t>(page * m_options.pageSize / 2) : uint16_t(0);
    uint16_t sum = seed;
    uint16_t exor = seed;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    {
        const uint16_t word = static_cast<uint16_t>(bytes[i] + 256 * bytes[i + 1]);
        sum = static_cast<uint16_t>(sum + word);
        exor ^= word;
    }
    return uint32_t(sum) << 16 | exor;
}

unsigned SimBootloader::addressedPage() const
{
    // The address counts 16-bit words: 0x0100 is byte 512, which is page 2 with 256-byte pages.
    return m_address * 2 / m_options.pageSize;
}

// The silence starts with the matching command itself, which gets no answer. The match is by
// prefix, so "A" fits "A 0100" and "D" fits every D command. Silenced commands are still noted and
// still change the flash.
void SimBootloader::answer(Step& step, const std::vector<unsigned char>& bytes)
{
    // Every command is noted before it is answered: the last one noted is the one answered now.
    if (!m_silentFrom.empty() && !m_commands.empty() && m_commands.back().rfind(m_silentFrom, 0) == 0)
    {
        m_silentFrom.clear();
        m_silent = true;
    }
    if (!m_silent)
        step.answer.insert(step.answer.end(), bytes.begin(), bytes.end());
}

void SimBootloader::run()
{
    while (!m_stop)
    {
        const int fd = m_pty->masterFd();
        if (fd < 0)
            return;
        struct pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        unsigned char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        feed(buffer, static_cast<size_t>(n));
        // The lock is not held while waiting or writing: a pty that nobody reads blocks the write,
        // and the test's observers must still get in.
        Step step;
        // One read can hold several commands, so the steps are taken until none is whole. A pulled
        // cable ends the loop, and then the thread.
        while (!m_stop && m_pty->masterFd() >= 0 && nextStep(step))
        {
            if (step.delayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(step.delayMs));
            if (!step.answer.empty())
                m_pty->write(step.answer);
            // The pull comes after the write, so the last page's answer is sent first.
            if (step.pullCable)
                m_pty->closeMaster();
        }
    }
}

void SimBootloader::setBootState(char state)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_options.bootStateChar = state;
}

// Takes effect at the next answered command that begins with this text; an empty text cancels a
// trigger that has not fired yet.
void SimBootloader::setSilentFrom(const std::string& command)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_silentFrom = command;
}

// The caller holds m_lock, so the flash is looked up directly here and not through page(), which
// would lock again. A command that is still short returns false before anything is noted or
// removed, and is parsed from its start next time.
bool SimBootloader::parseOne(Step& step)
{
    const Options& o = m_options;
    while (!m_pending.empty())
    {
        const unsigned char c = m_pending[0];
        size_t used = 1;
        if (c == 'S')
        {
            m_commands.push_back("S");
            // Only the first query is delayed.
            if (!m_queried)
                step.delayMs = o.firstQueryDelayMs;
            m_queried = true;
            std::string text = "AVR";
            text += o.deviceChar;
            // Device 'E' answers "AVREFI1"; the others give their boot state and serial after the
            // device letter.
            text += o.deviceChar == 'E' ? std::string("FI1") : o.bootStateChar + o.serial;
            answer(step, std::vector<unsigned char>(text.begin(), text.end()));
        }
        else if (c == 'A')
        {
            if (m_pending.size() < 3)
                return false;
            // The high byte comes first: 01 00 is address 0x0100, noted as "A 0100".
            m_address = unsigned(m_pending[1]) << 8 | m_pending[2];
            char text[16];
            std::snprintf(text, sizeof text, "A %04X", m_address);
            m_commands.push_back(text);
            used = 3;
            answer(step, {0x0D});
        }
        else if (c == 'e')
        {
            m_commands.push_back("e");
            step.delayMs = o.eraseDelayMs;
            m_flash.clear();
            answer(step, {0x0D});
        }
        else if (c == 'E')
        {
            m_commands.push_back("E");
            m_left = true;
            // Leaving has no answer; the step carries only the flag.
            step.left = true;
        }
        else if (c == 'D')
        {
            if (m_pending.size() < 3)
                return false;
            const unsigned char c1 = m_pending[1];
            const unsigned char c2 = m_pending[2];
            // The two bytes after 'D' choose the form: "ll", "CC" and "kk" are commands, anything
            // else is the start of a four-byte guard word.
            if (c1 == 'l' && c2 == 'l')
            {
                m_commands.push_back("Dll");
                used = 3;
                step.delayMs = m_checksumDelayMs;
                const uint32_t sum =
                    o.deviceChar == 'E' && addressedPage() == 503
                        ? o.oldMarkerChecksum
                        : checksumOf(addressedPage(), m_flash.count(addressedPage())
                                                          ? m_flash[addressedPage()]
                                                          : std::vector<unsigned char>(o.pageSize, 0xFF));
                answer(step, {static_cast<unsigned char>(sum >> 24), static_cast<unsigned char>(sum >> 16),
                              static_cast<unsigned char>(sum >> 8), static_cast<unsigned char>(sum)});
            }
            else if (c1 == 'C' && c2 == 'C')
            {
                // Patch pages are addressed by page number, not by word address.
                m_commands.push_back("DCC");
                used = 3;
                const unsigned pageNumber = m_address;
                const std::vector<unsigned char> bytes = m_flash.count(pageNumber)
                                                             ? m_flash[pageNumber]
                                                             : std::vector<unsigned char>(o.pageSize, 0xFF);
                const uint32_t sum = checksumOf(pageNumber, bytes);
                answer(step, {static_cast<unsigned char>(sum >> 24), static_cast<unsigned char>(sum >> 16),
                              static_cast<unsigned char>(sum >> 8), static_cast<unsigned char>(sum)});
            }
            else if (c1 == 'k' && c2 == 'k')
            {
                // Three command bytes, the page and a four-byte checksum, high byte first: 263
                // bytes with 256-byte pages. They are taken off as one block, so data bytes that
                // look like commands are not parsed.
                const size_t total = 3 + o.pageSize + 4;
                if (m_pending.size() < total)
                    return false;
                m_commands.push_back("Dkk");
                used = total;
                const unsigned pageNumber = addressedPage();
                std::vector<unsigned char> data(m_pending.begin() + 3, m_pending.begin() + 3 + o.pageSize);
                const unsigned char* s = &m_pending[3 + o.pageSize];
                const uint32_t sent =
                    uint32_t(s[0]) << 24 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 8 | s[3];
                // A negative limit leaves that side open.
                const bool outside = (o.firstWritablePage >= 0 && int(pageNumber) < o.firstWritablePage) ||
                                     (o.lastWritablePage >= 0 && int(pageNumber) > o.lastWritablePage);
                // The page refusal comes before the checksum test. Either refusal leaves the flash
                // and the list of written pages as they were.
                if (int(pageNumber) == o.failPage || outside)
                    answer(step, {o.failAnswer});
                else if (sent != checksumOf(pageNumber, data))
                    answer(step, {'N'});
                else
                {
                    m_flash[pageNumber] = data;
                    // The write is answered as good, but the first byte is stored inverted (0x12
                    // becomes 0xED), so a later checksum of the page shows the difference.
                    if (int(pageNumber) == o.decayPage)
                        m_flash[pageNumber][0] ^= 0xFF;
                    m_written.push_back(pageNumber);
                    step.delayMs = o.pageWriteDelayMs;
                    answer(step, {0x0D});
                    // Counts writes, not distinct pages: a page written twice counts twice. The
                    // page that reaches the silence limit has already been answered.
                    const int count = int(m_written.size());
                    if (count == o.silentAfterPages)
                        m_silent = true;
                    if (count == o.disconnectAfterPages)
                    {
                        step.pullCable = true;
                        m_pending.clear();
                        // Returns before the common erase below, which would run past the end of
                        // the emptied buffer.
                        return true;
                    }
                }
            }
            else
            {
                if (m_pending.size() < 5)
                    return false;
                used = 5;
                const std::vector<unsigned char> guardWord(m_pending.begin() + 1, m_pending.begin() + 5);
                m_commands.push_back("Dguard");
                if (guardWord != o.eraseGuard)
                    answer(step, {'n'});
                else if (m_markerRefusalsLeft > 0)
                {
                    // Only a right guard word uses up a refusal; a wrong one is turned down
                    // without counting.
                    --m_markerRefusalsLeft;
                    answer(step, {'n'});
                }
                else
                {
                    // Here the address is the page number itself, not a word address.
                    m_flash.erase(m_address);
                    answer(step, {0x0D});
                }
            }
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + used);
        // A byte that is no command is dropped silently; anything else is one step.
        if (c == 'S' || c == 'A' || c == 'e' || c == 'E' || c == 'D')
            return true;
    }
    return false;
}

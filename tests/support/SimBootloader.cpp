#include "tests/support/SimBootloader.h"

#include <chrono>
#include <cstdio>

#include <poll.h>
#include <unistd.h>

SimBootloader::SimBootloader(SimPty& pty, const Options& options)
    : m_pty(pty), m_options(options), m_markerRefusalsLeft(options.markerEraseRefusals)
{
    m_thread = std::thread([this] { run(); });
}

SimBootloader::~SimBootloader()
{
    m_stop = true;
    m_thread.join();
}

void SimBootloader::setPage(unsigned page, const std::vector<unsigned char>& bytes)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<unsigned char> flash(m_options.pageSize, 0xFF);
    std::copy(bytes.begin(), bytes.begin() + std::min(bytes.size(), flash.size()), flash.begin());
    m_flash[page] = flash;
}

std::vector<unsigned char> SimBootloader::page(unsigned page) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_flash.find(page);
    return found == m_flash.end() ? std::vector<unsigned char>(m_options.pageSize, 0xFF) : found->second;
}

uint32_t SimBootloader::checksum(unsigned page) const
{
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

uint32_t SimBootloader::checksumOf(unsigned page, const std::vector<unsigned char>& bytes) const
{
    // Seeded with the page's word address; a 16-bit sum and a 16-bit xor of the little-endian words.
    const uint16_t seed = static_cast<uint16_t>(page * m_options.pageSize / 2);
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
    return m_address * 2 / m_options.pageSize;
}

void SimBootloader::answer(const std::vector<unsigned char>& bytes)
{
    if (!m_silent)
        m_pty.write(bytes);
}

void SimBootloader::run()
{
    while (!m_stop)
    {
        const int fd = m_pty.masterFd();
        if (fd < 0)
            return;
        struct pollfd p = {fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        unsigned char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        std::lock_guard<std::mutex> guard(m_lock);
        m_pending.insert(m_pending.end(), buffer, buffer + n);
        parse();
    }
}

void SimBootloader::parse()
{
    const Options& o = m_options;
    while (!m_pending.empty() && m_pty.masterFd() >= 0)
    {
        const unsigned char c = m_pending[0];
        size_t used = 1;
        if (c == 'S')
        {
            m_commands.push_back("S");
            std::string text = "AVR";
            text += o.deviceChar;
            text += o.deviceChar == 'E' ? std::string("FI1") : o.bootStateChar + o.serial;
            answer(std::vector<unsigned char>(text.begin(), text.end()));
        }
        else if (c == 'A')
        {
            if (m_pending.size() < 3)
                return;
            m_address = unsigned(m_pending[1]) << 8 | m_pending[2];
            char text[16];
            std::snprintf(text, sizeof text, "A %04X", m_address);
            m_commands.push_back(text);
            used = 3;
            answer({0x0D});
        }
        else if (c == 'e')
        {
            m_commands.push_back("e");
            std::this_thread::sleep_for(std::chrono::milliseconds(o.eraseDelayMs));
            m_flash.clear();
            answer({0x0D});
        }
        else if (c == 'E')
        {
            m_commands.push_back("E");
            m_left = true;
        }
        else if (c == 'D')
        {
            if (m_pending.size() < 3)
                return;
            const unsigned char c1 = m_pending[1];
            const unsigned char c2 = m_pending[2];
            if (c1 == 'l' && c2 == 'l')
            {
                m_commands.push_back("Dll");
                used = 3;
                const uint32_t sum =
                    o.deviceChar == 'E' && addressedPage() == 503
                        ? o.oldMarkerChecksum
                        : checksumOf(addressedPage(), m_flash.count(addressedPage())
                                                          ? m_flash[addressedPage()]
                                                          : std::vector<unsigned char>(o.pageSize, 0xFF));
                answer({static_cast<unsigned char>(sum >> 24), static_cast<unsigned char>(sum >> 16),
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
                answer({static_cast<unsigned char>(sum >> 24), static_cast<unsigned char>(sum >> 16),
                        static_cast<unsigned char>(sum >> 8), static_cast<unsigned char>(sum)});
            }
            else if (c1 == 'k' && c2 == 'k')
            {
                const size_t total = 3 + o.pageSize + 4;
                if (m_pending.size() < total)
                    return;
                m_commands.push_back("Dkk");
                used = total;
                const unsigned pageNumber = addressedPage();
                std::vector<unsigned char> data(m_pending.begin() + 3, m_pending.begin() + 3 + o.pageSize);
                const unsigned char* s = &m_pending[3 + o.pageSize];
                const uint32_t sent =
                    uint32_t(s[0]) << 24 | uint32_t(s[1]) << 16 | uint32_t(s[2]) << 8 | s[3];
                if (int(pageNumber) == o.failPage)
                    answer({o.failAnswer});
                else if (sent != checksumOf(pageNumber, data))
                    answer({'N'});
                else
                {
                    m_flash[pageNumber] = data;
                    m_written.push_back(pageNumber);
                    answer({0x0D});
                    const int count = int(m_written.size());
                    if (count == o.silentAfterPages)
                        m_silent = true;
                    if (count == o.disconnectAfterPages)
                    {
                        m_pty.closeMaster();
                        m_pending.clear();
                        return;
                    }
                }
            }
            else
            {
                if (m_pending.size() < 5)
                    return;
                used = 5;
                const std::vector<unsigned char> guardWord(m_pending.begin() + 1, m_pending.begin() + 5);
                m_commands.push_back("Dguard");
                if (guardWord != o.eraseGuard)
                    answer({'n'});
                else if (m_markerRefusalsLeft > 0)
                {
                    --m_markerRefusalsLeft;
                    answer({'n'});
                }
                else
                {
                    m_flash.erase(m_address);
                    answer({0x0D});
                }
            }
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + used);
    }
}

#include "comm/packets/VEZAFileLogger.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "common/Logger.h"

namespace {
constexpr unsigned int kLargestFrame = VEZAPacket::VEZA_MAX_DATA_SIZE + VEZAPacket::VEZA_FRAME_SIZE;
}

wxString QuorlogHeaderFields::toText(int logVersion, bool triggerLog, const wxDateTime& now) const
{
    wxString text = triggerLog ? "# Quor Trigger Log Header, 512 byte\n" : "# Quor Log Header, 512 byte\n";
    text << "BlockSize=" << VEZAFileLogger::DEFAULT_BLOCK_SIZE << "\n";
    text << "LogVersion=" << logVersion << "\n";
    text << "CurrentTime: " << now.Format("%Y-%m-%d") << " " << now.Format("%H:%M:%S") << "\n";
    text << "Creator=" << creator << "\n";
    text << "Version=" << version << "\n";
    text << "SerialNumber=" << serialNumber << "\n";
    text << "CompilationTime=" << compilationTime << "\n";
    text << "Signature=" << signature << "\n";
    if (!compileOptions.empty())
        text << "CompileOptions=" << compileOptions << "\n";
    return text;
}

VEZAFileLogger::VEZAFileLogger(int blockSize)
    : m_blockSize(0), m_fill(0), m_fd(-1), m_written(0), m_logging(false), m_newFile(true),
      m_saveSDCard(false)
{
    setBlockSize(blockSize);
}

VEZAFileLogger::~VEZAFileLogger()
{
    enableLog(false);
    closeFile();
}

void VEZAFileLogger::setBlockSize(int blockSize)
{
    m_blockSize = blockSize < static_cast<int>(kLargestFrame) ? kLargestFrame : blockSize;
    m_buffer.assign(m_blockSize, 0);
    fillBuffer();
}

void VEZAFileLogger::fillBuffer()
{
    std::memset(m_buffer.data(), 0, m_blockSize);
    m_buffer[m_blockSize - 1] = VEZAPacket::VEZA_SIGN;
    m_fill = 0;
    m_blockFrames = 0;
}

void VEZAFileLogger::setFile(const wxString& name)
{
    m_fileName = name;
}

void VEZAFileLogger::setHeader(const wxString& text)
{
    m_header = text;
}

void VEZAFileLogger::enableLog(bool on)
{
    if (on)
    {
        m_logging = true;
        m_newFile = true;
        return;
    }
    if (m_logging && m_fd >= 0)
    {
        if (m_fill > 0)
            Flush();
        closeFile();
    }
    m_logging = false;
}

void VEZAFileLogger::setSaveSDCard(bool on)
{
    m_heldPages.clear();
    m_saveSDCard = on;
}

bool VEZAFileLogger::process(const VEZAPacket& packet)
{
    const int type = packet.getType();
    if (m_saveSDCard &&
        (type == VezaTypesHelper::VEZA_GET_TABLEDATA || type == VezaTypesHelper::VEZA_GET_CONFIG_1 ||
         type == VezaTypesHelper::VEZA_GET_CONFIG_2))
    {
        m_heldPages.push_back(packet);
        return true;
    }
    if (!m_logging)
        return true;
    if (m_newFile)
    {
        m_newFile = false;
        if (!writeHeader())
            return false;
        if (m_saveSDCard)
        {
            for (const VEZAPacket& page : m_heldPages)
                if (!place(page))
                    return false;
        }
    }
    if (m_fd < 0)
        return false;
    return place(packet);
}

bool VEZAFileLogger::place(const VEZAPacket& packet)
{
    const unsigned int n = static_cast<unsigned int>(packet.frameSize());
    if (m_fill + n > m_blockSize && !Flush())
        return false;
    std::memcpy(m_buffer.data() + m_fill, packet.frame(), n);
    m_fill += n;
    ++m_blockFrames;
    return true;
}

bool VEZAFileLogger::flushFilled()
{
    if (!m_logging || m_fd < 0)
        return false;
    return m_fill == 0 || Flush();
}

bool VEZAFileLogger::writeHeader()
{
    if (m_fd >= 0)
    {
        if (m_fill > 0)
            Flush();
        closeFile();
    }
    m_error.clear();
    fillBuffer();
    m_fd = ::open(m_fileName.fn_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0)
    {
        fail("cannot create", errno);
        return false;
    }
    m_openName = m_fileName;
    m_written = 0;
    const wxCharBuffer bytes = m_header.mb_str(wxConvISO8859_1);
    writeHeader(bytes.data(), static_cast<unsigned int>(bytes.length()));
    return Flush();
}

void VEZAFileLogger::writeHeader(const char* bytes, unsigned int length)
{
    if (length > m_blockSize)
    {
        Logger::log(LOG_MESSAGE, "VEZAFileLogger::writeHeader() - header data too long!!");
        // Keep the whole lines that fit: BlockSize and LogVersion come first, so the log stays
        // readable instead of getting an empty header block that every reader rejects.
        unsigned int keep = m_blockSize;
        while (keep > 0 && bytes[keep - 1] != '\n')
            --keep;
        length = keep;
    }
    std::memcpy(m_buffer.data(), bytes, length);
    m_fill = length;
}

bool VEZAFileLogger::Flush()
{
    if (m_fd < 0)
        return false;
    // One write per block straight to the system (no user-space buffer): a crash of the program loses
    // at most the block being filled.
    size_t done = 0;
    while (done < m_blockSize)
    {
        const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_blockSize - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            const int error = n < 0 ? errno : ENOSPC;
            // A partly written block would shift every later read; cut the file back to whole blocks.
            if (done > 0 && ::ftruncate(m_fd, m_written) != 0)
                Logger::log(LOG_ERROR, "VEZAFileLogger: cannot cut back " + m_openName);
            fail("cannot write", error);
            closeFile();
            fillBuffer();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    m_written += m_blockSize;
    fillBuffer();
    return true;
}

void VEZAFileLogger::closeFile()
{
    if (m_fd >= 0)
    {
        ::close(m_fd);
        m_fd = -1;
    }
}

void VEZAFileLogger::fail(const wxString& what, int error)
{
    m_error = wxString::Format("VEZAFileLogger: %s %s: %s", what, m_fileName, wxString(std::strerror(error)));
    Logger::log(LOG_ERROR, m_error);
}

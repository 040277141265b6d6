#include "comm/device/boot/FirmwareData.h"

#include "comm/device/boot/BootloaderProtocol.h"
#include "common/Logger.h"

FirmwareData::FirmwareData(ECUInfo::Device device) : m_device(device)
{
    m_pageSize = device == ECUInfo::DEVICE_ZELTA ? 128 : 256;
    if (device == ECUInfo::DEVICE_K7)
    {
        m_firstValidPage = 0;
        m_lastValidPage = 503;
    }
}

void FirmwareData::setPageData(unsigned int page, unsigned int offset, const unsigned char* bytes,
                               unsigned int length)
{
    auto found = m_pageData.find(page);
    if (found == m_pageData.end())
    {
        found = m_pageData.emplace(page, std::vector<unsigned char>(m_pageSize, 0xFF)).first;
        m_pages.push_back(static_cast<int>(page));
        m_presentPages.insert(page);
    }
    if (offset >= m_pageSize)
        return;
    if (offset + length > m_pageSize)
    {
        Logger::log(LOG_MESSAGE,
                    wxString::Format(
                        "FirmwareData::setPageData() Warning: using len= %i Out of Bounds (%i < %i + %i)!",
                        int(m_pageSize - offset), int(m_pageSize), int(offset), int(length)));
        length = m_pageSize - offset;
    }
    std::copy(bytes, bytes + length, found->second.begin() + offset);
    m_fileCheckSums.erase(page);
}

const unsigned char* FirmwareData::getPageData(unsigned int page, bool& valid) const
{
    const auto found = m_pageData.find(page);
    valid = found != m_pageData.end();
    return valid ? found->second.data() : nullptr;
}

uint32_t FirmwareData::getPageCheckSum(unsigned int page) const
{
    const auto supplied = m_fileCheckSums.find(page);
    return supplied != m_fileCheckSums.end() ? supplied->second : computePageCheckSum(page);
}

uint32_t FirmwareData::computePageCheckSum(unsigned int page) const
{
    uint16_t seed = 0;
    if (m_device == ECUInfo::DEVICE_K7)
        seed = static_cast<uint16_t>((uint64_t(page) * m_pageSize) / 2);
    else if (m_device == ECUInfo::DEVICE_ARM)
        seed = static_cast<uint16_t>(page);
    else
        Logger::log(LOG_ERROR, "FirmwareData::getPageCheckSum() INVALID DEVICE");
    uint16_t sum = seed;
    uint16_t exor = seed;
    const auto found = m_pageData.find(page);
    if (found != m_pageData.end())
    {
        const std::vector<unsigned char>& bytes = found->second;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        {
            const uint16_t word = static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8));
            sum = static_cast<uint16_t>(sum + word);
            exor = static_cast<uint16_t>(exor ^ word);
        }
    }
    return (uint32_t(sum) << 16) | exor;
}

void FirmwareData::setPageCheckSum(unsigned int page, uint32_t checksum)
{
    m_fileCheckSums[page] = checksum;
}

bool FirmwareData::checkPageCheckSum(unsigned int page, uint32_t reported) const
{
    const uint32_t own = getPageCheckSum(page);
    if (m_device == ECUInfo::DEVICE_ZELTA)
        return (own >> 16) == (reported >> 16);
    return own == reported;
}

bool FirmwareData::isPageValid(int page)
{
    if (m_firstValidPage == -1 && m_lastValidPage == -1)
        return true;
    if (page < m_firstValidPage || page > m_lastValidPage)
    {
        m_lastError = wxString::Format("Page out of bounds error(%i,%i), idx:%i", m_firstValidPage,
                                       m_lastValidPage, page);
        return false;
    }
    return true;
}

bool FirmwareData::validateForUpload(wxString& error)
{
    if (m_pages.empty())
    {
        m_lastError = "The firmware image holds no pages";
        error = m_lastError;
        return false;
    }
    for (int page : m_pages)
    {
        if (!isPageValid(page))
        {
            error = m_lastError;
            return false;
        }
        if (page < 0 || !BootloaderProtocol::hasWordAddress(unsigned(page), m_pageSize))
        {
            m_lastError = wxString::Format("Page %i lies beyond what the bootloader can address", page);
            error = m_lastError;
            return false;
        }
    }
    return true;
}

void FirmwareData::addPatch(const FirmwareData* patch)
{
    for (int page : patch->m_pages)
    {
        Logger::log(LOG_MESSAGE, wxString::Format("FirmwareData::addPatch(): patch page No: %d", page));
        bool valid = false;
        const unsigned char* bytes = patch->getPageData(page, valid);
        if (valid)
            setPageData(page, 0, bytes, patch->m_pageSize);
    }
}

void FirmwareData::printFirmwareData() const
{
    for (int page : m_pages)
    {
        const std::vector<unsigned char>& bytes = m_pageData.at(page);
        for (unsigned int i = 0; i < bytes.size(); i += 16)
        {
            wxString line = wxString::Format("%i 0x%04X ", page, unsigned(page * m_pageSize + i));
            for (unsigned int k = i; k < i + 16 && k < bytes.size(); ++k)
                line += wxString::Format("%02X ", bytes[k]);
            Logger::log(LOG_MESSAGE, line);
        }
    }
}

#include "comm/packets/TriggerFrameFactory.h"

#include "comm/packets/VEZADescriptor.h"

int TriggerFrameFactory::createSramAddress(int page) const
{
    const int id = m_descriptor ? m_descriptor->getEcuPageId(page) : -1;
    if (id < 0 || id > 255)
        return 0;
    return 0xFF00 | id;
}

TriggerFrameExPtr TriggerFrameFactory::createReadPageTF(int page) const
{
    const int address = createSramAddress(page);
    if (address == 0)
        return nullptr;
    return std::make_shared<TriggerFrameEx>(TriggerFrameEx::SRAM_READ_REQUEST, address);
}

TriggerFrameExPtr TriggerFrameFactory::createWriteTF(int page, int offset, unsigned int value) const
{
    int address = createSramAddress(page);
    if (address == 0 || offset < 0)
        return nullptr;
    if (offset >= 256)
    {
        address &= 0x7FFF;
        offset -= 256;
    }
    if (offset > 255)
        return nullptr;
    const unsigned char payload[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(offset)};
    return std::make_shared<TriggerFrameEx>(TriggerFrameEx::SRAM_WRITE_REQUEST, address, payload, 2);
}

TriggerFrameExPtr TriggerFrameFactory::createReadEEPROM(int address)
{
    return std::make_shared<TriggerFrameEx>(TriggerFrameEx::EEPROM_READ_REQUEST, address);
}

TriggerFrameExPtr TriggerFrameFactory::createWriteEEPROM(int base, unsigned int offset, unsigned char value)
{
    if (offset > 63 || base < 0 || base + static_cast<int>(offset) + 1 > 4096)
        return nullptr;
    return std::make_shared<TriggerFrameEx>(TriggerFrameEx::EEPROM_WRITE_REQUEST,
                                            base + static_cast<int>(offset), &value, 1);
}

TriggerFrameList TriggerFrameFactory::createBurn()
{
    const unsigned char burn = 4;
    return {std::make_shared<TriggerFrameEx>(TriggerFrameEx::EEPROM_CONTROL_REQUEST, &burn, 1)};
}

TriggerFrameList TriggerFrameFactory::createReadPage(int page) const
{
    TriggerFrameExPtr frame =
        page == EEPROM_PAGE ? createReadEEPROM(EEPROM_PAGE_READ_ADDRESS) : createReadPageTF(page);
    if (!frame)
        return {};
    return {frame};
}

std::vector<int> TriggerFrameFactory::readAllPageIds() const
{
    std::vector<int> ids;
    if (!m_descriptor)
        return ids;
    // Every memory page in declaration order, then the EEPROM page once more for a description that
    // declares EEPROM pages.
    for (int i = 0; i < m_descriptor->getPageCount(0); ++i)
    {
        const int page = m_descriptor->getPageNumber(i);
        if (page != -1 && createSramAddress(page) != 0)
            ids.push_back(page);
    }
    if (m_descriptor->getPageCount(1) != 0)
        ids.push_back(EEPROM_PAGE);
    return ids;
}

TriggerFrameList TriggerFrameFactory::createReadAllPage() const
{
    TriggerFrameList frames;
    const std::vector<int> ids = readAllPageIds();
    const size_t memoryPages = ids.size() - (m_descriptor && m_descriptor->getPageCount(1) != 0 ? 1 : 0);
    // Each page is read where it is written: page 30 from the EEPROM, not from its SRAM page, which an
    // ECU need not bring in step with its EEPROM writes. Read there, a byte that landed would look as if
    // it had not, and be written again; a file differing from the EEPROM would verify against the SRAM.
    for (size_t i = 0; i < memoryPages; ++i)
        frames.push_back(ids[i] == EEPROM_PAGE ? createReadEEPROM(EEPROM_PAGE_READ_ADDRESS)
                                               : createReadPageTF(ids[i]));
    if (memoryPages < ids.size())
        frames.push_back(createReadEEPROM(EEPROM_PAGE_READ_ADDRESS));
    return frames;
}

TriggerFrameList TriggerFrameFactory::createWrite(int page, int offset, unsigned int value) const
{
    TriggerFrameExPtr frame = page == EEPROM_PAGE
                                  ? createWriteEEPROM(EEPROM_PAGE_WRITE_BASE, static_cast<unsigned>(offset),
                                                      static_cast<unsigned char>(value))
                                  : createWriteTF(page, offset, value);
    if (!frame)
        return {};
    return {frame};
}

// Configuration IO over the device controller's request sink.
#include "data/STDataIO.h"

void STDataIOSIPR::readAllData()
{
    m_sink->request(std::make_unique<ReadAllPageCommand>());
}

void STDataIOSIPR::burnData()
{
    m_sink->request(std::make_unique<BurnCommand>());
}

void STDataIOSIPR::write(unsigned int page, unsigned int offset, unsigned char value)
{
    m_sink->request(std::make_unique<WritePageCommand>(page, offset, value));
}

void STDataIOSIPR::read(int page)
{
    m_sink->request(std::make_unique<ReadPageCommand>(page));
}

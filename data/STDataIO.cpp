// Configuration IO over the device controller's request sink.
#include "data/STDataIO.h"

// Turns each call into one command and passes its ownership to the sink through send, which first
// stamps it with the unit reported at that moment, if a source for it is set.
void STDataIOSIPR::send(std::unique_ptr<QuorCommand> command, const char* givenBy)
{
    if (m_pagesUnit)
        OperationUnit{m_pagesUnit(), givenBy}.stamp(*command);
    m_sink->request(std::move(command));
}

void STDataIOSIPR::readAllData()
{
    send(std::make_unique<ReadAllPageCommand>(), "The read of the ECU's pages");
}

void STDataIOSIPR::burnData()
{
    send(std::make_unique<BurnCommand>(), "The burn of the ECU's pages");
}

void STDataIOSIPR::write(unsigned int page, unsigned int offset, unsigned char value)
{
    send(std::make_unique<WritePageCommand>(page, offset, value), "The change of the ECU's pages");
}

void STDataIOSIPR::read(int page)
{
    send(std::make_unique<ReadPageCommand>(page), "The read of the ECU's pages");
}

void STDataIOSIPR::readBack(int page)
{
    auto command = std::make_unique<ReadPageCommand>(page);
    // The mark must be set before send, because the move leaves this pointer empty.
    command->programsOwn = true;
    send(std::move(command), "The read-back of written values");
}

// Request frames for the application's page commands (read one or all pages, write a byte, burn), over
// the frame builders of the trigger-frame format; the expected answers come from the same page lists.
#pragma once

#include "comm/packets/TriggerFrameFactory.h"
#include "data/QuorCommand.h"

class TriggerFrameFactoryI
{
public:
    virtual ~TriggerFrameFactoryI() = default;
    /// The frames of a command, in sending order; empty for a null or unknown command.
    virtual TriggerFrameList create(const QuorCommand* command) = 0;
    /// The program page ids whose answers the frames of a read command bring, in the same order.
    virtual std::vector<int> pagesRead(const QuorCommand* command) = 0;
};

class TriggerFrameCommandFactory : public TriggerFrameFactoryI, public TriggerFrameFactory
{
public:
    using TriggerFrameFactory::TriggerFrameFactory;
    TriggerFrameList create(const QuorCommand* command) override;
    std::vector<int> pagesRead(const QuorCommand* command) override;
};

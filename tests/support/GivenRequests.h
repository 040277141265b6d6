// Requests as the program's makers hand them to the link: the link's own (its read of the pages as it
// connects), or given by a user's command for the ECU the test's simulated one plays. The link sends no
// request that carries neither.
#pragma once
#include "data/QuorCommand.h"
#include "tests/support/SimK7Ecu.h"

#include <memory>
#include <utility>

/// A request the link makes of its own, to whichever ECU answers.
template <class Command, class... Args> std::unique_ptr<Command> linksOwnRequest(Args&&... args)
{
    auto command = std::make_unique<Command>(std::forward<Args>(args)...);
    command->linksOwn = true;
    return command;
}

/// A request a user's command gave for the simulated ECU (its default serial text).
template <class Command, class... Args> std::unique_ptr<Command> givenForTheSimEcu(Args&&... args)
{
    return OperationUnit{SimK7Ecu::SerialText, "The test's command"}.make<Command>(
        std::forward<Args>(args)...);
}

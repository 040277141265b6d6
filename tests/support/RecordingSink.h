// A request sink that keeps every command it is handed, in order, for the tests that drive a real
// configuration-data manager.
#pragma once
#include "data/QuorCommand.h"

#include <memory>
#include <vector>

class RecordingSink : public CommandRequestBase
{
public:
    void request(std::unique_ptr<QuorCommand> command) override { commands.push_back(std::move(command)); }

    template <class T> std::vector<const T*> all() const
    {
        std::vector<const T*> out;
        for (const auto& c : commands)
            if (auto* typed = dynamic_cast<const T*>(c.get()))
                out.push_back(typed);
        return out;
    }

    std::vector<std::unique_ptr<QuorCommand>> commands;
};

/*
 * Turns a page command into its request frames by testing its dynamic type, and lists the pages
 * whose answers a read command brings.
 */
#include "comm/device/tframe/TriggerFrameCommandFactory.h"

TriggerFrameList TriggerFrameCommandFactory::create(const QuorCommand* command)
{
    if (!command)
        return {};
    if (auto* read = dynamic_cast<const ReadPageCommand*>(command))
        return createReadPage(read->page);
    if (dynamic_cast<const ReadAllPageCommand*>(command))
        return createReadAllPage();
    if (auto* write = dynamic_cast<const WritePageCommand*>(command))
        return createWrite(static_cast<int>(write->page), static_cast<int>(write->offset), write->value);
    if (dynamic_cast<const BurnCommand*>(command))
        return createBurn();
    return {};
}

std::vector<int> TriggerFrameCommandFactory::pagesRead(const QuorCommand* command)
{
    if (auto* read = dynamic_cast<const ReadPageCommand*>(command))
        return createReadPage(read->page).empty() ? std::vector<int>{} : std::vector<int>{read->page};
    // The page is listed only if a frame can be built for it, so nobody waits for an answer never
    // requested. Writes and burns list none.
    if (dynamic_cast<const ReadAllPageCommand*>(command))
        return readAllPageIds();
    return {};
}

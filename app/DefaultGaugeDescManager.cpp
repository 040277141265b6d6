/*
 * Builds the SQLite gauge descriptor manager, initialises it and gives the caller ownership.
 */
#include "app/DefaultGaugeDescManager.h"

#include "descriptors/GaugeDescManagerSQL.h"

std::unique_ptr<GaugeDescManager> createDefaultGaugeDescManager(MTConfigData* description)
{
    auto manager = std::make_unique<GaugeDescManagerSQL>(description);
    manager->Init();
    return manager;
}

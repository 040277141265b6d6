// The gauge descriptor manager the central controller builds when no other is installed. Its own file:
// the SQLite store's headers clash with the device link's in one translation unit.
#pragma once
#include <memory>

class GaugeDescManager;
class MTConfigData;

/// The SQLite gauge descriptor manager over the description, initialised.
std::unique_ptr<GaugeDescManager> createDefaultGaugeDescManager(MTConfigData* description);

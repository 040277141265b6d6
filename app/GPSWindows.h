// The GPS windows in the running program: the compass gauge of gauge type 11, the preferences' GPS page
// ("GPSCommunicationDialog") over the application controller's GPS link, and the map-cache download
// ("MapCacheDialog", given the area as "x", "y", "width", "height" in degrees and "server", the id of the
// map server to check).
#pragma once

/// Registers the gauge, the page maker and the window (at start-up).
void RegisterGPSWindows();

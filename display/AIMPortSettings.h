// The settings of the AIM port of the Zelta display settings: the "/aimsettings" group of the main settings
// file, and the ports to choose from.
#pragma once

#include "comm/device/AIMDetector.h"
#include "config/SerialConfig.h"

#include <wx/arrstr.h>

/// The "/aimsettings" group of the main settings file.
namespace AIMPortSettings {
/// Port, rate and enabled flag; without a stored port the first port of the system (empty when none).
SerialConfig load();
/// Writes the three keys and the settings file at once; false when that failed.
bool save(SerialConfig& config);
/// The port texts to choose from: the system's ports, plus the configured one when it is not among them.
wxArrayString portTexts(const wxString& configured);
/// Whether a port name names a serial device present on this system (a listed port or a device path
/// that exists, such as a pseudo-terminal); empty and Windows names never do.
bool isPresent(const wxString& port);
/// The link settings of an AIM port: its name and rate, the detector's time-out 40 and a write pause of 20.
AIMLinkConfig linkConfig(const SerialConfig& config);
} // namespace AIMPortSettings

// The main window's decisions on device events that need no window: which ECU names are allowed, the
// realtime rate of an update-frequency packet, whether the firmware is newer than the program and the
// text of the password-lock box.
#pragma once

#include <wx/string.h>

class VEZAPacket;

namespace DeviceEventRules {

/// Letters, digits, '_', '.' and '-', at least one: the name becomes part of a folder name.
bool IsValidEcuName(const wxString& name);

/// The rate an update-frequency packet carries (its first 4 payload bytes, big-endian); false when the
/// packet holds fewer than 4 payload bytes.
bool RtFlowOf(const VEZAPacket& packet, unsigned& hertz);

/// The date ("YYYY-MM-DD") of a firmware's compilation text, empty when it holds no date or no blank
/// before the time of day.
wxString FirmwareBuildDate(const wxString& compilationText);

/// Whether a firmware compiled as the text says is newer than a program released on `releaseDate`.
bool FirmwareNewerThan(const wxString& compilationText, const wxString& releaseDate);

/// The program's release date, "YYYY-MM-DD".
wxString ProgramReleaseDate();

/// The text of the box shown when the ECU asks for a communication password that is not stored.
wxString ProtectedEcuText(long serial, const wxString& passwordFile);

} // namespace DeviceEventRules

// What the program knows of an ECU's flash where it differs from the RAM, kept over a close of the
// program: the flash byte of every position written since the last burn. The ECU cannot be asked what its
// flash holds, so without this record a start would take every RAM byte for a burnt one.
#pragma once

#include <wx/string.h>

#include <map>
#include <utility>

class FirmwareInfo;

namespace UnburntRecord {

using FlashBytes = std::map<std::pair<int, int>, unsigned char>;

/// The record's file for the ECU (by serial number, in the settings folder); empty without a readable
/// serial number.
wxString fileFor(const FirmwareInfo& ecu);
/// Writes the record (an empty one removes the file); false, with the reason, when it cannot be written.
bool save(const FirmwareInfo& ecu, const FlashBytes& flash, wxString* error = nullptr);
/// The record kept for the ECU: none when there is none, when it was kept for other firmware, or when
/// it cannot be read (a broken line drops the whole record).
FlashBytes load(const FirmwareInfo& ecu);

} // namespace UnburntRecord

// Gauge sets: the stored records of some dashboard items as UTF-8 XML text (root "GaugeSet", one "Gauge"
// element per item), written for files and the clipboard and read back into a group.
#pragma once

#include "descriptors/GaugeRecords.h"

#include <wx/string.h>

class GaugeCarrierBase;
class GaugeGroupManager;

class GaugeSetHelper
{
public:
    GaugeSetHelper() = delete;

    /// The document for the records; the last record comes first.
    static wxString ExportGauges(GaugePropertiesArray& records);
    /// Writes the document atomically (a failed write leaves the old file); false when it was not written.
    static bool ExportGauges(GaugePropertiesArray& records, const wxString& fileName);
    /// True when the text is an XML document whose root element is "GaugeSet".
    static bool CheckXmlContentHeader(const wxString& text);
    /// The clipboard's text from the bytes the desktop hands over (UTF-8, a closing zero left out), codes
    /// that are no character as U+FFFD.
    static wxString ClipboardText(const char* bytes, size_t size);
    /// Whether a page's Paste takes the text: a gauge set, at least as long as the shortest one's header.
    static bool IsPasteableGaugeSet(const wxString& text);
    /// Stores the gauge set into the group the carrier shows and makes its items. All or nothing: a text
    /// that is no gauge set, holds a number beyond the integer range, or a store that fails stores no
    /// row. Elements other than "Gauge" are passed over; a gauge of an unknown type is skipped and
    /// reported. `source` names where the text came from in the messages to the user.
    static bool ImportGaugesFromStr(const wxString& text, GaugeGroupManager* manager,
                                    GaugeCarrierBase* carrier, const wxString& source = "clipboard");
    /// Reads the file (UTF-8, or the encoding its byte-order mark names) and imports it.
    static bool ImportGauges(const wxString& fileName, GaugeGroupManager* manager, GaugeCarrierBase* carrier);

    /// Reads the number at the start of an attribute text as strtol does with base 10 (blanks, sign,
    /// digits up to the first other character; 0 without digits). False when it does not fit an int.
    static bool ReadNumber(const wxString& text, int& value);

    /// Build date and version of the program as the "program" and "ver_*" attributes carry them.
    static const char* const PROGRAM_DATE;
    static const int VERSION_MAJOR = 1;
    static const int VERSION_MINOR = 5;
    static const int VERSION_BUILD = 24;
    /// Gauge sets larger than this are not ours.
    static const size_t MAX_TEXT_BYTES = 8 * 1024 * 1024;
};

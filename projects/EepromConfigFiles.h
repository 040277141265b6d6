// The EEPROM image outside the ECU: its layout named after the firmware's structure members (from
// "global.h", "my_make" and "quor.map"), the symbolic ".quorcfg2" text written from an image, and the raw
// ".raweeprom" dump read back into one.
#pragma once

#include "common/InsertionOrderHash.h"
#include "parsers/StructDescriptor.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

class FirmwareInfo;
class HeaderParser;

namespace EepromImage {
constexpr unsigned Bytes = 4096;
using Buffer = std::array<unsigned char, Bytes>;
} // namespace EepromImage

/// One basic member of an EEPROM variable: its name (V@M@F and the other shapes), offset in the image,
/// element size (1, 2 or 4 bytes, big-endian) and element count (1 for a scalar).
struct EepromField
{
    wxString name;
    long offset = 0;
    int size = 1;
    int count = 1;
    bool isArray = false;

    long end() const { return offset + long(size) * count; }
};

/// The firmware's build files read for the EEPROM: the structure variables of the header and the EEPROM
/// offsets of the map, with the fields they give.
class EepromLayout
{
public:
    /// Most fields one layout holds; a header that would give more is cut there.
    static constexpr size_t MaxFields = 20000;

    EepromLayout();
    ~EepromLayout();

    /// The three files of a firmware folder: "global.h", "my_make" (+ ".16x14") and "quor.map".
    static void FileNames(const wxString& folder, bool use16x14, wxString& header, wxString& myMake,
                          wxString& map);
    /// The firmware folder of a version, with its separator: "firmware_<version>" of the projects or the
    /// firmware descriptions folder, else the program folder's "teszt/<version>"; when neither is there,
    /// the firmware descriptions folder's, as the place to put the files.
    static wxString FirmwareFolder(const wxString& version);
    /// Those of the three files that are missing, by name; empty when all are there.
    static wxArrayString MissingFiles(const wxString& folder, bool use16x14);

    /// Reads the header with its make options and the map; false, with the reason, when a file is
    /// missing or gives nothing.
    bool read(const wxString& folder, bool use16x14, wxString* error = nullptr);
    void readHeader(const wxString& headerPath, const wxString& myMakePath);
    void readMap(const wxString& mapPath);
    /// The same from text already in memory (no make options).
    void readText(const std::string& header, const std::string& map);

    /// Every field of every variable the map lists, in map order and declaration order.
    const std::vector<EepromField>& fields() const;
    /// The field of that name, or null.
    const EepromField* find(const wxString& name) const;

    String2StructVarHash m_structVars;
    InsertionOrderHash<wxString, int> m_offsets;

private:
    void buildFields() const;

    std::unique_ptr<HeaderParser> m_header;
    mutable std::vector<EepromField> m_fields;
    mutable std::map<wxString, size_t> m_byName;
    mutable bool m_built = false;
};

namespace QuorCfg2 {
/// "eepromcfg_" + "%Y.%m.%d_%H.%M.%S" + ".quorcfg2" in `folder` (with its separator).
wxString FileName(const wxString& folder, const wxDateTime& now);
/// The header text: "# CurrentTime: ", "# ConfigVersion: 2.0" and, with an identity (read from the ECU),
/// its version, serial number, compilation time, signature and compile options; LF-separated, ending LF.
wxString Header(const wxDateTime& now, const FirmwareInfo* identity);
/// One field's value text: each element big-endian at its size, "%02x", elements joined by ",".
wxString FormatValue(const EepromField& field, const unsigned char* image);
/// The whole file: the header line, then one line per field lying inside the `valid` bytes, by offset;
/// every line ends CR LF.
std::string Format(const wxString& header, const std::vector<EepromField>& fields, const unsigned char* image,
                   unsigned valid);
} // namespace QuorCfg2

namespace RawEepromDump {
/// The ".raweeprom" text: the header lines (may be empty), then 16 bytes a line as "%08x: " and "%02X ",
/// lines ending CR LF.
std::string Format(const wxString& header, const unsigned char* image, unsigned length);
/// Reads a dump's data lines into `image`: "#" lines are skipped, every other non-empty line must hold
/// the address field and 16 hexadecimal bytes; false with the line and reason in `error` otherwise, or
/// when the dump does not give exactly 4096 bytes.
bool Parse(const std::string& text, EepromImage::Buffer& image, wxString& error);
/// Reads a dump file; false with the reason when it is missing, unreadable or not a whole dump.
bool Load(const wxString& path, EepromImage::Buffer& image, wxString& error);
} // namespace RawEepromDump

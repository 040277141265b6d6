// QuorCfg2Loader: reads a symbolic EEPROM configuration (".quorcfg2") against the firmware's build files
// and applies its values onto an EEPROM image: every name the saver writes is understood, each value is
// stored big-endian at its field's size, and a line that cannot be applied is listed with its number.
#pragma once

#include "projects/EepromConfigFiles.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <map>
#include <vector>

class QuorCfg2Loader
{
public:
    /// Longest file read; no configuration comes near it.
    static constexpr size_t MaxFileBytes = 8 * 1024 * 1024;

    struct Refusal
    {
        int line;
        wxString message;
    };

    /// `firmwareFolder` holds "global.h", "my_make" (".16x14" with `use16x14`) and "quor.map".
    QuorCfg2Loader(const wxString& cfgPath, const wxString& firmwareFolder, bool use16x14);

    /// Reads the file and the firmware files and applies every accepted line onto the image (all zero
    /// unless `setBaseImage` gave the ECU's own); true when at least one variable was applied.
    bool load();
    /// The same over text already in memory (`layout` given: the firmware files are not read).
    bool loadText(const std::string& text, const EepromLayout* layout = nullptr);

    /// Starts the image from these bytes (read from the ECU) so that what the file does not name stays.
    void setBaseImage(const EepromImage::Buffer& image) { m_image = image; }
    const EepromImage::Buffer& getEepromBuffer() const { return m_image; }
    /// Which bytes a line of the file set.
    const std::vector<bool>& writtenBytes() const { return m_written; }

    /// Lines refused, in file order; a file-level failure is line 0.
    const std::vector<Refusal>& refusals() const { return m_refusals; }
    int variablesRead() const { return m_variablesRead; }
    /// The names of the lines applied onto the image, in file order.
    const wxArrayString& appliedNames() const { return m_applied; }
    const std::map<wxString, wxString>& headerValues() const { return m_header; }
    /// The firmware folder with its separator.
    const wxString& firmwareFolder() const { return m_folder; }
    void getFileNames(wxString& header, wxString& myMake, wxString& map) const;

private:
    void parseCfgHeader(const std::vector<wxString>& lines);
    void parseCfgLine(const wxString& line);
    void error(const wxString& message);

    wxString m_folder;
    bool m_use16x14;
    wxString m_path;
    EepromLayout m_ownLayout;
    const EepromLayout* m_layout = nullptr;
    std::map<wxString, wxString> m_header;
    EepromImage::Buffer m_image{};
    std::vector<bool> m_written;
    int m_lineNumber = 0;
    int m_variablesRead = 0;
    wxArrayString m_applied;
    std::vector<Refusal> m_refusals;
};

// Intel HEX images of whole 256-byte pages for the firmware window tests.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

/// One record line with its checksum and newline; the address is cut to its low 16 bits.
inline std::string intelHexRecord(unsigned type, unsigned address, const std::vector<unsigned char>& data)
{
    unsigned sum = unsigned(data.size()) + (address >> 8) + (address & 0xFF) + type;
    wxString line = wxString::Format(":%02X%04X%02X", unsigned(data.size()), address & 0xFFFF, type);
    for (unsigned char b : data)
    {
        line += wxString::Format("%02X", b);
        sum += b;
    }
    line += wxString::Format("%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return std::string(line.utf8_str());
}

/// The pages in 16-byte records, each page filled with its number's low byte and led by its extended
/// linear address; the end-of-file record last.
inline std::string intelHexPages(const std::vector<unsigned>& pages)
{
    std::string text;
    for (unsigned page : pages)
    {
        const unsigned base = page * 256;
        text += intelHexRecord(4, 0, {0, static_cast<unsigned char>(base >> 16)});
        for (unsigned offset = 0; offset < 256; offset += 16)
            text += intelHexRecord(0, (base + offset) & 0xFFFF, std::vector<unsigned char>(16, page & 0xFF));
    }
    return text + ":00000001FF\n";
}

/// A k7 firmware image of `version`: the pages of intelHexPages, then the page after the last one carrying
/// the banner the firmware answers with ("QUOR Tarvel k7 v" and the version), as a release holds it.
inline std::string intelHexFirmware(const std::vector<unsigned>& pages, const std::string& version)
{
    std::string text = intelHexPages(pages);
    text.erase(text.rfind(":00000001FF"));
    const unsigned base = ((pages.empty() ? 0 : pages.back()) + 1) * 256;
    std::string banner = "QUOR Tarvel k7 v" + version;
    banner.resize(32, '\0');
    text += intelHexRecord(4, 0, {0, static_cast<unsigned char>(base >> 16)});
    for (unsigned offset = 0; offset < banner.size(); offset += 16)
        text +=
            intelHexRecord(0, (base + offset) & 0xFFFF,
                           std::vector<unsigned char>(banner.begin() + offset, banner.begin() + offset + 16));
    return text + ":00000001FF\n";
}

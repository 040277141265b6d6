// The developer's trigger-frame builder: hexadecimal bytes typed as text become a complete trigger frame
// (escaped bytes, CRC, closing 0x7E), written as "$XX" texts for the console.
#pragma once

#include <wx/string.h>

#include <vector>

class TriggerFrameText
{
public:
    TriggerFrameText() = delete;

    /// Tokens of at most two hexadecimal digits, ended by a blank or a comma; other characters are
    /// skipped and their zero-based columns added to `skipped`.
    static std::vector<unsigned char> ParseBytes(const wxString& text, std::vector<int>* skipped);
    /// The frame of the bytes: each escaped, then the CRC's low and high byte escaped, then 0x7E.
    static std::vector<unsigned char> Frame(const std::vector<unsigned char>& bytes);
    /// "$%02X" for every byte, without separators.
    static wxString Format(const std::vector<unsigned char>& frame);
};

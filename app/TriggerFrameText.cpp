/*
 * Converts typed hexadecimal text to bytes, builds one escaped and checksummed frame from them,
 * and prints a frame as text. The functions keep no state; the result of each has the type the
 * next one takes.
 */
#include "app/TriggerFrameText.h"

#include "comm/packets/TriggerFrame.h"
#include "common/Math.h"

std::vector<unsigned char> TriggerFrameText::ParseBytes(const wxString& text, std::vector<int>* skipped)
{
    std::vector<unsigned char> bytes;
    wxString token;
    auto flush = [&] {
        // A lone digit still makes a byte and an empty token makes none: "1 A2,,3" gives 01, A2,
        // 03.
        if (!token.empty())
            bytes.push_back(static_cast<unsigned char>(Math::hex2int(token)));
        token.clear();
    };
    int column = 0;
    for (wxUniChar c : text)
    {
        if (wxIsxdigit(c))
        {
            token += c;
            if (token.length() == 2)
                flush();
        }
        else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',')
            flush();
        else if (skipped)
            skipped->push_back(column);
        ++column;
    }
    flush();
    return bytes;
}

std::vector<unsigned char> TriggerFrameText::Frame(const std::vector<unsigned char>& bytes)
{
    std::vector<unsigned char> frame;
    unsigned short crc = 0xFFFF;
    for (unsigned char byte : bytes)
    {
        TriggerFrame::escape(byte, frame);
        // The CRC runs over the plain byte, not over its escaped form.
        crc = Math::crc16_veza(crc, byte);
    }
    TriggerFrame::escape(crc & 0xFF, frame);
    TriggerFrame::escape(crc >> 8, frame);
    frame.push_back(0x7E);
    return frame;
}

wxString TriggerFrameText::Format(const std::vector<unsigned char>& frame)
{
    wxString text;
    for (unsigned char byte : frame)
        text += wxString::Format("$%02X", byte);
    return text;
}

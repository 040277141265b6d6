/*
 * Turns output codes into choice texts and back. A code packs the type in its low four bits and
 * the channel in the high four. The build step fills the record cache first, since labels are made
 * from it, and the two lookups read the maps it leaves.
 */
#include "dialogs/outputs/OutputLabels.h"

#include "common/Logger.h"

wxString outputLabel(const OutputType& record, int code)
{
    const int type = code & 15;
    const int channel = code >> 4;
    if (type == 14)
        return wxString::Format("%s %d, channel = %s", record.m_title, channel, record.m_pin);
    // Channels 8 to 15 are the inverted forms of 0 to 7, so 0xA3 and 0x23 both give channel 2.
    // Type 14 returned above with its channel unfolded.
    const int n = channel > 7 ? channel - 8 : channel;
    wxString label = record.m_title + " ";
    // 62 + n gives "A" for channel 3.
    if (type == 6)
        label += wxString(static_cast<wxChar>(62 + n));
    else
        label += wxString::Format("%d", n);
    label += " (" + record.m_current + "A) " + record.m_type;
    if (type == 0)
        label += ", InjGroup";
    else
        label += wxString::Format(", EC%d pin %s", record.m_connectorType, record.m_pin);
    return label;
}

void OutputLabels::build()
{
    for (int code = 0; code < 256; ++code)
        typeCache[code] = OutputChannelSQL::getOutputType(static_cast<unsigned char>(code));
    allChoices.Clear();
    labelToCode.clear();
    codeToLabel.clear();
    allChoices.Add(str_disabled_value);
    labelToCode[str_disabled_value] = 255;
    codeToLabel[255] = str_disabled_value;
    channelCodes = OutputChannelSQL::getChannels();
    for (int code : channelCodes)
    {
        // The range test must come first, because the code indexes the 256-entry cache.
        if (code < 0 || code > 255 || !typeCache[code])
        {
            Logger::log(
                LOG_WARNING,
                wxString::Format("Output channels: code %02x has no output type; left out", code & 0xFF));
            continue;
        }
        const wxString label = outputLabel(*typeCache[code], code);
        allChoices.Add(label);
        labelToCode[label] = code;
        codeToLabel[code] = label;
        // Code 0x23 also labels 0xA3, while labelToCode keeps only the listed code.
        if ((code & 15) != 14 && code + 128 <= 255)
            codeToLabel[code + 128] = label;
    }
    // Negative codes cannot collide with a byte.
    allChoices.Add(str_invalid_value);
    labelToCode[str_invalid_value] = -1;
    codeToLabel[-1] = str_invalid_value;
    allChoices.Add(str_conflict_value);
    labelToCode[str_conflict_value] = -2;
    codeToLabel[-2] = str_conflict_value;
}

wxString OutputLabels::label(int code) const
{
    auto found = codeToLabel.find(code);
    return found == codeToLabel.end() ? wxString() : found->second;
}

int OutputLabels::code(const wxString& text) const
{
    auto found = labelToCode.find(text);
    return found == labelToCode.end() ? -3 : found->second;
}

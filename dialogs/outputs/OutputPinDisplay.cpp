/*
 * Resolves output codes to connector pins through the cached label records and colours them on the
 * drawings. Single, dual and group requests all end in one marking step, which also keeps the list
 * of marked pins. Marks add up until they are cleared.
 */
#include "dialogs/outputs/OutputPinDisplay.h"

#include "dialogs/outputs/EconosealPanel.h"

#include <wx/tokenzr.h>

namespace {

// Null for a code outside 0 to 255 as well as for one without a record.
const OutputType* recordOf(const OutputLabels& labels, int code)
{
    if (code < 0 || code > 255)
        return nullptr;
    return labels.typeCache[static_cast<size_t>(code)].get();
}

} // namespace

void OutputPinDisplay::clear()
{
    if (m_pins36)
        m_pins36->ClearAllPin();
    if (m_pins18)
        m_pins18->ClearAllPin();
    m_marked.clear();
}

void OutputPinDisplay::markPin(int connectorPins, long pin)
{
    EconosealPanel* panel = connectorPins == 36 ? m_pins36 : connectorPins == 18 ? m_pins18 : nullptr;
    if (pin <= 0)
        return;
    // Recorded before the panel test, so the list is complete even when a drawing is null.
    m_marked.emplace_back(connectorPins, static_cast<int>(pin));
    if (panel)
        panel->SetPinColor(static_cast<unsigned int>(pin), wxColour(255, 0, 0), true);
}

void OutputPinDisplay::mark(const OutputType& record)
{
    long pin = 0;
    // A pin text that is not wholly a number becomes 0, which markPin drops.
    if (!record.m_pin.ToLong(&pin, 10))
        pin = 0;
    if (record.m_connectorType == 18 || record.m_connectorType == 36)
        markPin(record.m_connectorType, pin);
}

void OutputPinDisplay::showPins(int code)
{
    if (code == 255)
        return;
    if (const OutputType* record = recordOf(m_labels, code > 127 ? code - 128 : code))
        mark(*record);
}

void OutputPinDisplay::showPinsDual(int code)
{
    if (code == 255)
        return;
    const int stripped = code > 127 ? code - 128 : code;
    const OutputType* record = recordOf(m_labels, stripped);
    if (!record)
        return;
    mark(*record);
    const int type = stripped & 15;
    int channel = stripped >> 4;
    if (channel > 7 && type != 14)
        channel -= 8;
    // Code 0x23 is type 3, channel 2, so its partner is 3 * 16 + 3 = 0x33. Channel 7 has none
    // above it; 8 would run into the inversion bit.
    if (channel <= 6)
        if (const OutputType* above = recordOf(m_labels, (channel + 1) * 16 + type))
            mark(*above);
}

void OutputPinDisplay::showPinList(int connectorPins, const wxString& pinList)
{
    // This mode skips empty entries, so the trailing "|" that injGroupPins writes does no harm.
    const wxArrayString entries = wxStringTokenize(pinList, "|", wxTOKEN_STRTOK);
    for (const wxString& entry : entries)
    {
        long pin = 0;
        if (entry.ToLong(&pin, 10))
            markPin(connectorPins == 36 ? 36 : 18, pin);
    }
}

void OutputPinDisplay::showRow(int code, bool dual, const std::vector<wxString>& injGroupPins)
{
    const int type = code & 15;
    if (type == 15)
        return;
    if (type == 0)
    {
        // The mask drops the inversion: 0xA0 and 0x20 both pick group 2.
        int channel = (code & 0x7F) >> 4;
        if (channel > 7)
            channel -= 8;
        // A description with fewer groups than channels shows nothing for the missing ones.
        if (channel < static_cast<int>(injGroupPins.size()))
            showPinList(36, injGroupPins[static_cast<size_t>(channel)]);
        return;
    }
    if (dual)
        showPinsDual(code);
    else
        showPins(code);
}

std::vector<wxString> OutputPinDisplay::injGroupPins(const wxString& pinText,
                                                     const std::array<int, 8>& groupMasks)
{
    // Empty fields are kept here, unlike in showPinList, because a field's position is its bit
    // number. With "10|11|12", mask 5 gives "12|10|".
    const wxArrayString byBit = wxSplit(pinText, '|', '\0');
    std::vector<wxString> groups;
    for (int mask : groupMasks)
    {
        wxString pins;
        for (int bit = 7; bit >= 0; --bit)
            if ((mask >> bit) & 1)
                if (static_cast<size_t>(bit) < byBit.size() && !byBit[static_cast<size_t>(bit)].empty())
                    pins += byBit[static_cast<size_t>(bit)] + "|";
        groups.push_back(pins);
    }
    return groups;
}

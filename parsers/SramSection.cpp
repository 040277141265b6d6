#include "parsers/SramSection.h"

wxString SramSectionPrinter::print(const SramSection& section)
{
    wxString text = "[SRAM]\n";
    text += wxString::Format("\treadRealtimeEnabled = %d\n", int(section.readRealtimeEnabled));
    text += wxString::Format("\tmaxVezaPacketLength = %d\n", section.maxVezaPacketLength);
    text += wxString::Format("\tmaxReadSramLength = %d\n", section.maxReadSramLength);
    text += wxString::Format("\tmaxReadSramTryCunt = %d\n", section.maxReadSramTryCunt);
    text += wxString::Format("\tSramRealtimeStructCount = %d\n", int(section.realtimeStructs.size()));
    for (const SramRealtimeStruct& s : section.realtimeStructs)
    {
        text += wxString::Format("\trtStruct %s refreshRate = %d address = %04X size = %d\n", s.name,
                                 s.refreshRate, s.address, s.size);
        for (size_t p = 0; p < s.vezaPacketParts.size(); ++p)
            for (const SramReadPart& part : s.vezaPacketParts[p])
                text += wxString::Format("\t\tpacket %d: address = %04X size = %d\n", int(p), part.address,
                                         part.size);
    }
    return text;
}

// The SRAM section of the ECU description: read limits, the realtime structs with their addresses, sizes
// and read plan (reads grouped into packets), and its text dump for the log.
#pragma once

#include <wx/string.h>

#include <vector>

class SramReadPart
{
public:
    unsigned address = 0;
    int size = 0;
};

class SramRealtimeStruct
{
public:
    wxString name;
    int refreshRate = 0;
    int address = 0;
    int size = 0;
    std::vector<std::vector<SramReadPart>> vezaPacketParts;
};

class SramSection
{
public:
    void reset() { *this = SramSection(); }

    bool readRealtimeEnabled = false;
    int maxVezaPacketLength = 128;
    int maxReadSramLength = 16;
    int maxReadSramTryCunt = 4;
    std::vector<SramRealtimeStruct> realtimeStructs;
};

class SramSectionPrinter
{
public:
    static wxString print(const SramSection& section);
};

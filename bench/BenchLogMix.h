// The block-log benchmarks' shared pieces: a realistic packet mix, generated without holding it, and a
// scratch folder removed with everything in it.
#pragma once

#include "comm/packets/VEZAPacket.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

namespace benchlog {

/// Hands `bytes` worth of packets of a realistic mix (mostly realtime blocks with a seconds counter, some
/// RT_TIME, markers and pages) to `sink` one at a time: a log can be written without the heap ever holding
/// it.
template <class Sink> void makePackets(size_t bytes, Sink&& sink)
{
    std::mt19937 rng(1);
    size_t total = 0;
    unsigned counter = 0;
    unsigned ms = 0;
    unsigned char payload[255];
    while (total < bytes)
    {
        const unsigned pick = rng() % 16;
        unsigned char type = 7;
        int length = 0;
        if (pick < 12)
        {
            length = 60 + static_cast<int>(rng() % 100);
            for (int i = 0; i < length; ++i)
                payload[i] = static_cast<unsigned char>(rng());
            payload[0] = 0;
            payload[1] = 0;
            payload[2] = 1;
            payload[3] = static_cast<unsigned char>(++counter / 20);
        }
        else if (pick < 14)
        {
            type = 147;
            length = 4;
            ms += 50;
            payload[0] = static_cast<unsigned char>(ms >> 24);
            payload[1] = static_cast<unsigned char>(ms >> 16);
            payload[2] = static_cast<unsigned char>(ms >> 8);
            payload[3] = static_cast<unsigned char>(ms);
        }
        else if (pick == 14)
        {
            type = 5;
            length = 200;
            std::fill(payload, payload + length, 0x0A);
            payload[0] = static_cast<unsigned char>(1 + rng() % 20);
        }
        else
        {
            type = 146;
            length = 1;
            payload[0] = 2;
        }
        sink(VEZAPacket(0, type, static_cast<unsigned char>(length), payload, 0));
        total += static_cast<size_t>(length) + VEZAPacket::VEZA_FRAME_SIZE;
    }
}

struct TempFolder
{
    TempFolder()
    {
        std::string pattern = (wxFileName::GetTempDir() + "/quorbench-XXXXXX").ToStdString();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~TempFolder() { wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE); }
    wxString path;
};

} // namespace benchlog

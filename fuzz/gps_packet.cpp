// Fuzzes the GPS packets of logs: frames of any type, subtype and payload length (the first two bytes
// choose type and length) decoded and turned into a track with bounds and distances.
#include "comm/packets/VEZA2GPSConverter.h"
#include "comm/packets/VEZAPacket.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VEZA2GPSConverter track;
    size_t at = 0;
    while (at + 2 <= size)
    {
        const unsigned char type = data[at] & 1 ? 7 : data[at];
        size_t length = data[at + 1] % 32;
        at += 2;
        if (length > size - at)
            length = size - at;
        VEZAPacket packet(1, type, static_cast<unsigned char>(length), data + at, 0);
        at += length;
        track.processVEZA(&packet);
    }
    for (const GPSData& fix : track.getData())
        if (!std::isfinite(fix.distance) || fix.distance < 0 || std::fabs(fix.latitude) > 1e4)
            std::abort();
    double minLat, maxLat, minLon, maxLon;
    track.getBounds(minLat, maxLat, minLon, maxLon);
    return 0;
}

// Fuzzes the GPS receiver's serial bytes: the NMEA reader fed byte by byte through the receiver client,
// with every completed sentence packed into a GPS packet and decoded back.
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZA2GPSConverter.h"
#include "gps/GpsCommClient.h"

#include <wx/event.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
class Sink : public wxEvtHandler
{
public:
    Sink()
    {
        Bind(wxEVT_INPUT, [this](InputEvent& e) {
            GPSData fix;
            if (!VEZA2GPSConverter::decode(e.GetPacket(), fix) || e.GetPacket().size() != 21)
                std::abort();
            track.processVEZA(const_cast<VEZAPacket*>(&e.GetPacket()));
        });
    }
    VEZA2GPSConverter track;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The client's pauses for idle reads cost no time here.
    CommunicationClock::install([] { return int64_t{0}; }, [](unsigned) {});
    Sink sink;
    {
        GpsCommClient client(&sink);
        for (size_t i = 0; i < size; ++i)
        {
            unsigned char byte = data[i];
            client.read(&byte, 1);
        }
        const gpsdata& d = client.parser().gpsdata;
        if (d.latitude < 0 || d.longnitude < 0 || d.latitude > NMEAParse::MaxNumber)
            std::abort();
    }
    sink.ProcessPendingEvents();
    return 0;
}

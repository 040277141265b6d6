// Fuzzes the GPS receiver's serial bytes: the NMEA reader fed byte by byte through the receiver client,
// with every completed sentence packed into a GPS packet and decoded back; and the port search's detector
// on the same bytes in the link's chunks, whose verdict on a full buffer names a receiver only for an
// undamaged sentence among them.
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZA2GPSConverter.h"
#include "fuzz/FuzzFiles.h"
#include "gps/GPSDetectorClient.h"
#include "gps/GpsCommClient.h"

#include <wx/event.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
bool inRange(const gpsdata& d)
{
    return d.latitude >= 0 && d.longnitude >= 0 && d.latitude <= NMEAParse::MaxNumber;
}

// Handles every event where it is posted, on this thread: the clients' reports are checked as they come.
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
            ++packets;
        });
        Bind(wxEVT_GPS_COMMEVT, [this](GPSCommunicationEvent& e) {
            if (e.code != GPSCommunicationEvent::NO_DATA && e.code != GPSCommunicationEvent::FOUND)
                std::abort();
            if (e.code == GPSCommunicationEvent::FOUND && (e.fix.errorbyte || !inRange(e.fix)))
                std::abort();
            ++verdicts;
        });
    }
    void QueueEvent(wxEvent* event) override
    {
        std::unique_ptr<wxEvent> owned(event);
        ProcessEvent(*event);
    }
    void AddPendingEvent(const wxEvent& event) override { QueueEvent(event.Clone()); }

    VEZA2GPSConverter track;
    int packets = 0;
    int verdicts = 0;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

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
        if (!inRange(client.parser().gpsdata))
            std::abort();
    }

    // The search reads what the port gives, up to 16 bytes at a time, until its buffer is full.
    GPSDetectorClient detector(&sink);
    unsigned char chunk[16];
    for (size_t at = 0; at < size && !detector.isFinished();)
    {
        const size_t n = std::min(sizeof chunk, size - at);
        std::memcpy(chunk, data + at, n);
        detector.read(chunk, static_cast<int>(n));
        at += n;
    }
    if (detector.isFinished())
    {
        detector.finish();
        if (sink.verdicts != 1)
            std::abort();
    }
    gpsdata fix;
    const int whole = GPSDetectorClient::judge(data, static_cast<int>(std::min<size_t>(size, 4096)), fix);
    if (whole == GPSCommunicationEvent::FOUND && (fix.errorbyte || !inRange(fix)))
        std::abort();
    return 0;
}

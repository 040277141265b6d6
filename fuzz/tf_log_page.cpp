// Feeds the input to the terminal's trigger-frame view as traffic of both directions (the first byte of
// each chunk picks direction and length): any bytes must decode into bounded entries that split into tag,
// time and text, and never crash.
#include "dialogs/device/TerminalTraffic.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TriggerFrameTraffic traffic;
    CombinedTraffic combined;
    size_t at = 0;
    int64_t now = 0;
    while (at < size)
    {
        const uint8_t control = data[at++];
        const bool written = control & 0x80;
        const size_t length = std::min<size_t>(control & 0x7F, size - at);
        traffic.addBlock(written, data + at, unsigned(length), "00:00:00.000");
        combined.addBlock(written, data + at, unsigned(length), "00:00:00.000", now);
        at += length;
        now += control & 0x0F ? 100 : 2000;
        combined.flushIfQuiet(now, "00:00:00.001");
        if (control & 0x40)
            traffic.flushReadRun();
        if (control == 0x7F)
            traffic.addText("[INFO] with @ and blanks");
    }
    traffic.flushReadRun();
    for (TrafficEntries* entries : {&traffic.entries(), &combined.entries()})
    {
        if (entries->size() > TrafficEntries::DefaultCapacity)
            abort();
        for (const wxString& entry : entries->take())
        {
            char tag = 0;
            wxString time, text;
            if (!TrafficEntries::split(entry, tag, time, text) || (tag != 'I' && tag != 'R' && tag != 'W'))
                abort();
        }
    }
    return 0;
}

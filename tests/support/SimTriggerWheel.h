// A simulated trigger wheel: the ECU's trigger-log frames of a missing-tooth wheel at a given rpm, in wire
// form (big-endian 16-bit tick stamps, 4 us ticks wrapping at 16 bits; event frames carry their stamp
// before the type; escaped, CRC-16/MODBUS low byte first, closed by 0x7E). It frames with
// SimTriggerFrameEcu's own encoder, never the program's, and keeps the times it sent so that a test can
// compare what the program decodes.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct SimTriggerWheel
{
    using Bytes = std::vector<uint8_t>;

    int rpm = 6000;
    int teeth = 60;  // tooth positions per revolution
    int missing = 2; // missing positions per revolution
    int stampsPerFrame = 4;
    bool secondary = true;       // one type-2 frame per cycle (two revolutions)
    bool spark = false;          // one type-8 frame per revolution
    bool ignition = false;       // one type-80 frame per revolution
    bool dataEvent = false;      // one type-64 frame (data byte, stamp) per revolution
    bool realtime = false;       // one realtime answer (type 32) per cycle
    bool badCrcOnce = false;     // the first tooth frame goes out with a wrong CRC
    uint32_t startTick = 0x7D00; // first tooth's tick: stamps soon hold 0x7D and 0x7E bytes

    /// The wire bytes of `cycles` engine cycles.
    Bytes stream(int cycles);

    // What went out with a good CRC, in ms from tick 0 of the first stamp's 16-bit epoch.
    std::vector<double> teethMs;
    std::map<int, std::vector<double>> eventsMs;
    std::map<int, int> frameCounts; // type (259 for the bad CRC) to frames sent
    int escapes = 0;

    /// The unescaped body of a frame and its wire form through the simulator's own framing.
    static Bytes wire(const Bytes& body, bool badCrc = false);
    static void put16(Bytes& body, uint32_t value);
};

/*
 * Builds the byte stream of a turning toothed wheel and records in the same pass the times a
 * decoder should get back from it. Tooth stamps collect in one pending frame, which goes out when
 * it is full, before any other frame and at the end, so frames leave in time order. The recorded
 * times, counts and escapes add up over calls.
 */
#include "tests/support/SimTriggerWheel.h"

#include "tests/support/SimTriggerFrameEcu.h"

void SimTriggerWheel::put16(Bytes& body, uint32_t value)
{
    body.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
    body.push_back(static_cast<uint8_t>(value & 0xFF));
}

SimTriggerWheel::Bytes SimTriggerWheel::wire(const Bytes& body, bool badCrc)
{
    const uint16_t crc = SimTriggerFrameEcu::crc(body);
    return SimTriggerFrameEcu::wire(body, badCrc ? static_cast<uint16_t>(crc + 1) : crc);
}

SimTriggerWheel::Bytes SimTriggerWheel::stream(int cycles)
{
    Bytes out;
    // ticks of 4 us per tooth position: one revolution takes 60 / rpm s
    const double revTicks = 60.0 / rpm * 1e6 / 4.0;
    const double toothTicks = revTicks / teeth;
    Bytes body;
    int inFrame = 0;
    bool crcPending = badCrcOnce;
    std::vector<double> frameTimes;
    const auto append = [&](const Bytes& b, bool bad) {
        const Bytes w = wire(b, bad);
        // The last byte is left out because it is the frame's end mark.
        for (size_t i = 0; i + 1 < w.size(); ++i)
            if (w[i] == 0x7D)
                ++escapes;
        out.insert(out.end(), w.begin(), w.end());
    };
    const auto flushTeeth = [&] {
        if (inFrame == 0)
            return;
        body.push_back(1);
        // Only the first tooth frame can be spoilt; its stamps stay out of teethMs and it counts
        // under 259.
        const bool bad = crcPending;
        crcPending = false;
        append(body, bad);
        ++frameCounts[bad ? 259 : 1];
        if (!bad)
            teethMs.insert(teethMs.end(), frameTimes.begin(), frameTimes.end());
        body.clear();
        frameTimes.clear();
        inFrame = 0;
    };
    const auto event = [&](int type, double tick, bool withData) {
        flushTeeth();
        Bytes e;
        if (withData)
            e.push_back(0x5A);
        put16(e, static_cast<uint32_t>(tick));
        e.push_back(static_cast<uint8_t>(type));
        append(e, false);
        ++frameCounts[type];
        // The wire holds the low 16 bits, but this time comes from the whole tick and keeps rising
        // past a wrap.
        eventsMs[type].push_back(static_cast<uint64_t>(tick) * 4 / 1000.0);
    };
    for (int rev = 0; rev < 2 * cycles; ++rev)
    {
        const double revStart = startTick + rev * revTicks;
        if (realtime && rev % 2 == 0)
        {
            flushTeeth();
            append(Bytes{0x10, 0x20, 0x30, 32}, false);
            ++frameCounts[32];
        }
        // The gap ends each revolution: with 60 - 2 teeth at 6000 rpm, 125 ticks instead of about
        // 41.7.
        for (int tooth = 0; tooth < teeth - missing; ++tooth)
        {
            const uint64_t tick = static_cast<uint64_t>(revStart + tooth * toothTicks);
            put16(body, static_cast<uint32_t>(tick & 0xFFFF));
            frameTimes.push_back(tick * 4 / 1000.0);
            if (++inFrame == stampsPerFrame)
                flushTeeth();
            if (tooth == 0 && secondary && rev % 2 == 0)
                event(2, revStart + toothTicks / 2, false);
            // Half a tooth after stamp 10; a wheel with ten or fewer teeth present never sends it.
            if (tooth == 10 && spark)
                event(8, revStart + 10.5 * toothTicks, false);
            if (tooth == 20 && ignition)
                event(80, revStart + 20.5 * toothTicks, false);
            if (tooth == 30 && dataEvent)
                event(64, revStart + 30.5 * toothTicks, true);
        }
    }
    flushTeeth();
    return out;
}

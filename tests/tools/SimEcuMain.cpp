// A simulated ECU behind a pseudo-terminal, for trying the program online by hand: it prints the port,
// which `make run PORT=...` takes, and runs until interrupted. It runs the k7's firmware 1.2.23 with that
// firmware's pages, the one the first start's description is for (the program switches it to trigger-frame
// mode once it has read the version); "quordesk_sim_ecu 1.1.90" runs the older sample firmware with the
// sample description's pages instead, which stays on the MegaTune side; "quordesk_sim_ecu 1.1.89" runs the
// pages of the description a user places in the settings folder (tests/support/data/quorDesk-k7-1.1.89.ini,
// to be copied into the config folder by hand), with no firmware header for it. Its
// engine runs a slow rev cycle over the sample description's channels (speed, pressure, throttle, the two
// temperatures, the battery, the current VE, the wide-band lambda about its target and the boost target with
// the valve's duty), so the gauges move as on a car and the live VE analyzer has samples to tune from.
// For trying the link's patience by hand: SIGUSR1 makes the next realtime record 400 ms late (a busy
// moment), SIGUSR2 makes the ECU fall silent, or speak again (a pulled cable, plugged back).
#include "tests/support/SampleEcu.h"
#include "tests/support/UserPlacedEcu.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t lateAsked = 0;
volatile std::sig_atomic_t silenceToggles = 0;
void onSignal(int)
{
    stopRequested = 1;
}
void onLate(int)
{
    lateAsked = 1;
}
void onSilence(int)
{
    silenceToggles = silenceToggles + 1;
}
} // namespace

int main(int argc, char** argv)
{
    SimK7Ecu ecu;
    const std::string firmware = argc > 1 ? argv[1] : "1.2.23";
    if (firmware == "1.1.90")
        loadSamplePages(ecu);
    else if (firmware == "1.2.23")
        loadK7Pages1223(ecu);
    else if (firmware == userplaced::Version)
        userplaced::loadPages(ecu);
    else
    {
        std::fprintf(stderr, "quordesk_sim_ecu: firmware 1.2.23 (the default), 1.1.90 or 1.1.89, not %s\n",
                     firmware.c_str());
        return 2;
    }
    if (!ecu.startPty())
    {
        std::fprintf(stderr, "quordesk_sim_ecu: no pseudo-terminal could be opened\n");
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGUSR1, onLate);
    std::signal(SIGUSR2, onSilence);
    std::printf("%s\n", ecu.slavePath().c_str());
    std::fflush(stdout);
    // Big-endian words, as the description reads them; temperatures are sent as degrees Celsius + 100.
    auto word = [&ecu](size_t offset, int value) {
        ecu.setRealtimeByte(offset, (value >> 8) & 0xFF);
        ecu.setRealtimeByte(offset + 1, value & 0xFF);
    };
    ecu.setRealtimeByte(6, 100 + 35);      // intake air
    ecu.setRealtimeByte(7, 100 + 86);      // coolant
    ecu.setRealtimeByte(9, 14 * 255 / 30); // 14 V
    ecu.setRealtimeByte(2, 1); // the engine runs (bit 0 of its status byte), as on the sample drive
    const auto start = std::chrono::steady_clock::now();
    int silenceSeen = 0;
    while (!stopRequested)
    {
        if (lateAsked)
        {
            lateAsked = 0;
            ecu.faults().lateRecordMs = 400;
            ecu.faults().lateRecords = 1;
        }
        if (silenceToggles != silenceSeen)
        {
            silenceSeen = silenceToggles;
            ecu.faults().silent = silenceSeen % 2 == 1;
        }
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Twenty seconds from idle to 6000 rpm and back; the throttle and the pressure lead the speed.
        const double load = 0.5 - 0.5 * std::cos(t * 2 * M_PI / 20);
        word(14, static_cast<int>(850 + 5150 * load));
        word(4, static_cast<int>((30 + 70 * load) * 4));
        ecu.setRealtimeByte(8, static_cast<int>(255 * load));
        // VE and lambda as the sample log has them: stoichiometric target, the sensor a little off it.
        const double kpa = 30 + 70 * load;
        ecu.setRealtimeByte(20, static_cast<int>(35 + 0.3 * kpa));
        ecu.setRealtimeByte(40, 56);
        ecu.setRealtimeByte(10, static_cast<int>((1 + 0.03 * std::sin(t * 2 * M_PI / 1.7)) * 470 - 306));
        // Near the top of the cycle the ECU sets a boost target of 100 kPa (in 4 kPa steps) and drives the
        // valve at about half duty; below that it sets none and the valve rests open.
        const bool boosting = load > 0.8;
        ecu.setRealtimeByte(48, boosting ? 25 : 0);
        ecu.setRealtimeByte(49, boosting ? static_cast<int>(255 * (0.55 - 0.1 * load)) : 0);
        ::usleep(50000);
    }
    return 0;
}

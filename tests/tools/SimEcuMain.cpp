// A simulated ECU with the sample description's pages behind a pseudo-terminal, for trying the program
// online by hand: it prints the port, which `make run PORT=...` takes, and runs until interrupted.
#include "tests/support/SampleEcu.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int)
{
    stopRequested = 1;
}
} // namespace

int main()
{
    SimK7Ecu ecu;
    loadSamplePages(ecu);
    if (!ecu.startPty())
    {
        std::fprintf(stderr, "quordesk_sim_ecu: no pseudo-terminal could be opened\n");
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("%s\n", ecu.slavePath().c_str());
    std::fflush(stdout);
    while (!stopRequested)
        ::sleep(1);
    return 0;
}

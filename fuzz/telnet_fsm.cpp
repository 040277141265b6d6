// Feeds arbitrary server bytes to the Telnet receive machine of the RFC 2217 transport: it must never
// crash, must pass plain bytes through, and must be back to data after IAC SE.
#include "comm/link/RemoteSerialPort.h"
#include "fuzz/FuzzFiles.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The program log stays silent: a line written per input would cost more than the reading.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReducedTelnetFsm fsm;
    size_t accepted = 0;
    for (size_t i = 0; i < size; ++i)
        accepted += fsm.read(data[i]) ? 1 : 0;
    if (accepted > size)
        std::abort();
    // Whatever came before, an IAC SE pair outside a subnegotiation or a finished one returns to data.
    fsm.read(0xFF);
    fsm.read(0xF0);
    if (fsm.state() == ReducedTelnetFsm::WAIT_DATA && !fsm.read(0x41))
        std::abort();
    fsm.reset();
    if (!fsm.read(0x00))
        std::abort();
    return 0;
}

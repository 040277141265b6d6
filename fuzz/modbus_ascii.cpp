// Feeds arbitrary line bytes to the Modbus ASCII receiver of both link sides and arbitrary message
// bytes to both parsers: no crash, no frame longer than the protocol allows, every parsed message
// encodes again.
#include "common/GeneralEvent.h"
#include "fuzz/FuzzFiles.h"
#include "modbus/ModbusClient.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
// The client data carries no type, so the event's string picks which class to delete; the sink
// owns each message it is handed.
class Sink : public IModbusEventHandler
{
public:
    void onModbusEvent(GeneralEvent& event) override
    {
        if (event.GetString() == "MODBUS_RESPONSE")
            delete static_cast<ModbusResponse*>(event.GetClientData());
        else if (event.GetString() == "MODBUS_REQUEST")
            delete static_cast<ModbusRequest*>(event.GetClientData());
    }
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    // Time stands at 0 and sleeping does nothing, so by this clock the master's timeout of 1000
    // never runs out and a run depends on its input alone.
    CommunicationClock::install([] { return int64_t(0); }, [](unsigned) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Declared before both clients, so it outlives them.
    Sink sink;
    ModbusClient master(&sink, ModbusClient::SERVER);
    ModbusClient slave(&sink, ModbusClient::CLIENT);
    master.setTimeout(1000);
    // Requested and written before the first byte is read, so the master reads the input with a
    // request already made.
    master.request(std::make_shared<ReadHoldingRegistersRequest>(1, 0x2100, 11));
    unsigned char buffer[CommunicationControllerClient::MaxWriteLength];
    int length = 0;
    master.write(buffer, length);
    Modbus_ASCII_FSM fsm;
    for (size_t i = 0; i < size; ++i)
    {
        unsigned char b = data[i];
        master.read(&b, 1);
        slave.read(&b, 1);
        fsm.parse(b);
        if (fsm.buffer().size() + 3 > ModbusLimits::MaxFrameChars)
            std::abort();
    }
    const ByteArray bytes(data, data + size);
    std::unique_ptr<ModbusResponse> response(ModbusResponseFactory().create(bytes));
    if (response && response->getAsciiFrame().size < 5)
        std::abort();
    std::unique_ptr<ModbusRequest> request(ModbusRequestFactory().create(bytes));
    // Six bytes (address, function, two 16-bit fields) and the LRC make 14 hex digits; with the
    // colon, CR and LF that is 17.
    if (request && request->getAsciiFrame().size != 17)
        std::abort();
    return 0;
}

// The Modbus device in place of the ECU, and the bench's simulated drives: the input is two parts cut at a
// "=====" line. The first is "virtual_devices.cfg": every drive it lists is read, and its current gives
// a register. The second is what the device answers the page and realtime reads: records of a length byte
// and that many bytes, each sent as one ASCII frame with its LRC (a length byte with bit 7 set sends its
// bytes as they are, line noise). Nothing may crash; every page the client hands on as a VEZA packet holds
// exactly the page's registers, and every packet is a Modbus read's.
#include "comm/packets/PacketEvents.h"
#include "comm/packets/VEZAPacket.h"
#include "common/GeneralEvent.h"
#include "data/QuorCommand.h"
#include "fuzz/FuzzFiles.h"
#include "modbus/ModbusMessages.h"
#include "modbus/QuorModbusClient.h"
#include "modbus/VirtualDevicesConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
int64_t s_now = 0;
Int2IntHashBase s_pageSizes;

/// Takes every report of the client on this thread and checks the packets.
class Sink : public wxEvtHandler
{
public:
    void QueueEvent(wxEvent* event) override
    {
        std::unique_ptr<wxEvent> owned(event);
        if (auto* input = dynamic_cast<InputEvent*>(event))
        {
            const VEZAPacket& packet = input->GetPacket();
            const unsigned char* bytes = packet.data();
            const std::vector<unsigned char> payload(bytes, bytes + (bytes ? packet.size() : 0));
            if (packet.getType() != QuorModbusClient::VezaModbusRead)
                abort();
            if (payload.size() >= 2 && payload[1] == 0)
            {
                const auto page = s_pageSizes.find(payload[0]);
                if (page != s_pageSizes.end() && payload.size() != 2 + 2 * size_t((page->second + 2) / 2))
                    abort();
            }
        }
        else if (auto* general = dynamic_cast<GeneralEvent*>(event))
        {
            if (general->GetString() == "MODBUS_RESPONSE")
                delete static_cast<ModbusResponse*>(general->GetClientData());
        }
    }
    void AddPendingEvent(const wxEvent& event) override { QueueEvent(event.Clone()); }
};

const char Hex[] = "0123456789ABCDEF";

/// The answers of the input as the line carries them.
std::vector<unsigned char> lineBytes(const std::string& part)
{
    std::vector<unsigned char> line;
    for (size_t at = 0; at < part.size();)
    {
        const unsigned char header = static_cast<unsigned char>(part[at++]);
        const size_t n = std::min<size_t>(header & 0x7F, part.size() - at);
        const auto* bytes = reinterpret_cast<const unsigned char*>(part.data() + at);
        at += n;
        if (header & 0x80)
        {
            line.insert(line.end(), bytes, bytes + n);
            continue;
        }
        line.push_back(':');
        unsigned char sum = 0;
        for (size_t i = 0; i < n; ++i)
        {
            sum = static_cast<unsigned char>(sum + bytes[i]);
            line.push_back(Hex[bytes[i] >> 4]);
            line.push_back(Hex[bytes[i] & 15]);
        }
        const auto lrc = static_cast<unsigned char>(-sum);
        line.push_back(Hex[lrc >> 4]);
        line.push_back(Hex[lrc & 15]);
        line.push_back('\r');
        line.push_back('\n');
    }
    return line;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzfiles::quietStart();
    CommunicationClock::install([] { return s_now; }, [](unsigned ms) { s_now += ms; });
    s_pageSizes[1] = 7;
    s_pageSizes[2] = 40;
    s_pageSizes[5] = 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const wxString folder = fuzzfiles::folder("modbus");
    const std::vector<std::string> parts = fuzzfiles::split(data, size, 2);

    const wxString path = folder + "/" + VirtualDevicesConfigLoader::FileName;
    fuzzfiles::put(path, parts[0]);
    VirtualDevicesConfig devices;
    if (!VirtualDevicesConfigLoader::load(path, devices))
        abort();
    for (const PLC_Properties& plc : devices.plcs)
        VirtualCurrentRegister(plc.current);

    Sink sink;
    QuorModbusConfig config;
    config.pageSizes = &s_pageSizes;
    QuorModbusClient client(&sink, config);
    client.setRealtimeEnabled(size > 0 && (data[0] & 1));
    client.request(std::make_unique<ReadAllPageCommand>());
    client.request(std::make_unique<WritePageCommand>(2, 5, 0x42));
    client.setSleepTime(0);
    const std::vector<unsigned char> line = lineBytes(parts[1]);
    size_t at = 0;
    for (int pass = 0; pass < 4000 && (at < line.size() || pass < 200); ++pass)
    {
        client.startProcess();
        unsigned char buffer[CommunicationControllerClient::MaxWriteLength];
        int length = 0;
        client.write(buffer, length);
        if (length < 0 || length > CommunicationControllerClient::MaxWriteLength)
            abort();
        // A frame's worth at most a pass, as a slow line delivers it.
        const size_t end = std::min(line.size(), at + 24);
        if (at == end)
        {
            unsigned char none = 0;
            client.read(&none, 0);
            s_now += 50;
        }
        for (; at < end; ++at)
        {
            unsigned char byte = line[at];
            client.read(&byte, 1);
        }
        s_now += 1;
    }
    return 0;
}
